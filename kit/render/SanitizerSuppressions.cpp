// The leak checker's default suppressions for the system libraries behind
// drawing and the desktop, defined in the kit so that the player, the
// add-on's tests and the kit's tests all get them. The kit's own code stays
// checked: each entry names a library whose own allocations it hides. (The
// thread sanitizer only reads such a function from the executable, so its
// suppressions are a file, tests/kit/render/tsan.supp, that the tests name
// in TSAN_OPTIONS.)

#if defined(__SANITIZE_ADDRESS__)

// fontconfig: the font list pango's font map holds for the whole process
// (kit::FontEngine::Default() is never destroyed) keeps its element arrays
// as offsets from each pattern (FcPattern.elts_offset) rather than as
// pointers, so the scanner finds no reference to them.
// dbus: SDL's desktop video opens the session bus once and keeps it for the
// process; libdbus frees its connection data only in dbus_shutdown(), which
// nothing calls.
extern "C" const char* __lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n"
	       "leak:libdbus-1.so\n";
}

#endif
