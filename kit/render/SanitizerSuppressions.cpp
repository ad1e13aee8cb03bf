// The leak checker's default suppressions for the system libraries behind
// drawing and the desktop, defined in the kit so that the player, the
// add-on's tests and the kit's tests all get them. The entries, each with
// its reason, are the project's one list, scripts/sanitizers/lsan.supp, which
// the build turns into LeakSuppressions.inc. (The thread sanitizer only reads
// such a function from the executable, so its suppressions are a file,
// scripts/sanitizers/tsan.supp, that the tests name in TSAN_OPTIONS.)

#if defined(__SANITIZE_ADDRESS__)

extern "C" const char* __lsan_default_suppressions()
{
	return
#include "LeakSuppressions.inc"
	    "";
}

#endif
