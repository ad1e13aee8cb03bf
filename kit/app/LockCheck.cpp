/*
 * Lets a call that needs its looper's lock go on, or else aborts with a backtrace or refuses it,
 * as the build flag selects.
 */
#include "LockCheck.h"

#include "LooperRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>

namespace kit {

namespace {

// The kinds of call already reported in a release build.
struct Reported
{
	std::mutex mutex;
	std::set<std::string> calls;
};

Reported& ReportedCalls()
{
	// Never destroyed, so threads still running while the process exits can use it.
	static Reported* sReported = new Reported;
	return *sReported;
}

} // namespace

bool LockChecksStop()
{
#ifdef QM_LOCK_CHECKS_FATAL
	return true;
#else
	return false;
#endif
}

bool CheckLocked(const BLooper* looper, const char* call)
{
	if (looper == NULL || LooperRegistry::IsLockedByCaller(looper))
		return true;
	if (LockChecksStop()) {
		fprintf(stderr, "%s: the looper must be locked; called from:\n", call);
		void* frames[64];
		const int count = backtrace(frames, 64);
		backtrace_symbols_fd(frames, count, STDERR_FILENO);
		abort();
	}
	Reported& reported = ReportedCalls();
	std::lock_guard<std::mutex> guard(reported.mutex);
	// True only when the name is new to the set: a second "BLooper::AddHandler" is refused without
	// a message.
	if (reported.calls.insert(call).second)
		fprintf(stderr, "%s: the looper must be locked (the call is ignored)\n", call);
	return false;
}

} // namespace kit
