// Under the address sanitizer, the leak checker's default suppressions for
// the system libraries behind drawing and the desktop. They keep
// process-wide caches (fontconfig's patterns and language sets, pango's and
// glib's type system, SDL's and X11's per-display state) that live as long
// as the process and are freed, if ever, in ways the checker cannot follow.
// The kit's own allocations stay checked. Defined in the kit, so the player,
// the add-on's tests and the kit's tests all get them.

#if defined(__SANITIZE_ADDRESS__)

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
