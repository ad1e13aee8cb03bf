#include "WakeSignal.h"

#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kit {

void WakeSignal::Wait(std::unique_lock<std::mutex>& guard, bigtime_t deadline)
{
	// Read with the mutex held: a Notify() for a change made after the
	// caller last looked comes after this, so the futex call below either
	// sees the sequence moved on or is woken.
	const uint32 sequence = fSequence.load();
	fWaiting.store(true);
	guard.unlock();
	timespec until;
	timespec* timeout = NULL;
	if (deadline != B_INFINITE_TIMEOUT) {
		until.tv_sec = static_cast<time_t>(deadline / 1000000);
		until.tv_nsec = static_cast<long>(deadline % 1000000) * 1000;
		timeout = &until;
	}
	// An absolute time on the monotonic clock, the steady clock's.
	syscall(SYS_futex, &fSequence, FUTEX_WAIT_BITSET_PRIVATE, sequence, timeout, NULL,
	        FUTEX_BITSET_MATCH_ANY);
	// Without a fence: a Notify() that still finds it set makes one call
	// that wakes nobody, or ends the next wait early, which the caller
	// takes as it takes any early return.
	fWaiting.store(false, std::memory_order_relaxed);
	guard.lock();
}

void WakeSignal::Notify()
{
	fSequence.fetch_add(1);
	// One wake for the wait: the senders of a burst after the first do not
	// each call the kernel while the thread is on its way.
	if (fWaiting.exchange(false))
		syscall(SYS_futex, &fSequence, FUTEX_WAKE_PRIVATE, 1, NULL, NULL, 0);
}

} // namespace kit
