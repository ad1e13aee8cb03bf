// The leak checker's default suppressions for the system libraries behind
// drawing and the desktop, defined in the kit so that the player, the
// add-on's tests and the kit's tests all get them. The kit's own code stays
// checked. (The thread sanitizer only reads such a function from the
// executable, so its suppressions are a file, tests/kit/render/tsan.supp,
// that the tests name in TSAN_OPTIONS.)

#if defined(__SANITIZE_ADDRESS__)

// fontconfig, pango, glib, cairo, SDL and X11 keep process-wide caches
// (patterns and language sets, the type system, per-display state) that live
// as long as the process and are freed, if ever, in ways the leak checker
// cannot follow.
extern "C" const char* __lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n"
	       "leak:libpango-1.0.so\n"
	       "leak:libpangoft2-1.0.so\n"
	       "leak:libpangocairo-1.0.so\n"
	       "leak:libharfbuzz.so\n"
	       "leak:libglib-2.0.so\n"
	       "leak:libgobject-2.0.so\n"
	       "leak:libcairo.so\n"
	       "leak:libSDL2-2.0.so\n"
	       "leak:libX11.so\n"
	       "leak:libxcb.so\n"
	       "leak:libdbus-1.so\n";
}

#endif
