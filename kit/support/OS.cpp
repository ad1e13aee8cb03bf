#include <OS.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <unistd.h>

bigtime_t system_time(void)
{
	using namespace std::chrono;
	return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds > 0)
		std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
	return B_OK;
}

status_t snooze_until(bigtime_t time, int timeBase)
{
	if (timeBase != B_SYSTEM_TIMEBASE)
		return B_BAD_VALUE;
	return snooze(time - system_time());
}

namespace {

// Ids come from a counter rather than the kernel so that they are never
// reused within the process, as the platform's are.
std::atomic<thread_id> sNextID{1};
// The calling thread's id, 0 until it first asks. Set without a constructor
// and kept where the program's own thread storage is, so that reading it
// (the lock checks of every message) takes no call into the loader: this
// library is loaded with the program.
__attribute__((tls_model("initial-exec"))) thread_local thread_id sThreadID = 0;

} // namespace

thread_id find_thread(const char* name)
{
	if (name != NULL)
		return B_NAME_NOT_FOUND;
	if (sThreadID == 0)
		sThreadID = sNextID.fetch_add(1);
	return sThreadID;
}

team_id current_team(void)
{
	return static_cast<team_id>(getpid());
}

int32 atomic_add(int32* value, int32 addValue)
{
	return __atomic_fetch_add(value, addValue, __ATOMIC_SEQ_CST);
}

int32 atomic_and(int32* value, int32 andValue)
{
	return __atomic_fetch_and(value, andValue, __ATOMIC_SEQ_CST);
}

int32 atomic_or(int32* value, int32 orValue)
{
	return __atomic_fetch_or(value, orValue, __ATOMIC_SEQ_CST);
}
