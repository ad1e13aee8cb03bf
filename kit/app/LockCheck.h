#ifndef KIT_APP_LOCK_CHECK_H
#define KIT_APP_LOCK_CHECK_H

// The platform's check that a call which needs its looper's (or window's)
// lock is made with it. A call made without it stops the program in the
// sanitizer and debug builds, with the caller's stack on standard error,
// as the platform drops into its debugger; a release build reports the
// first such call of each kind on standard error and refuses the call.
//
// Threads: any.

class BLooper;

namespace kit {

// Whether the calling thread holds the looper's lock, which `call` (the
// platform's name, "BLooper::AddHandler") needs; false when the call is to
// be refused. A NULL looper passes: there is no lock to hold.
bool CheckLocked(const BLooper* looper, const char* call);

// Whether a call made without the lock stops the program in this build.
bool LockChecksStop();

} // namespace kit

#endif
