#include "WakeSignal.h"

#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kit {

namespace {

const uint32 kWaiting = 1;
const uint32 kOneNotify = 2;

} // namespace

void WakeSignal::Wait(std::unique_lock<std::mutex>& guard, bigtime_t deadline)
{
	// Marked with the mutex held: a Notify() for a change made after the
	// caller last looked comes after this, finds the mark, and either
	// changes the word before the futex call below compares it, or wakes
	// the thread once it sleeps.
	const uint32 word = fWord.fetch_or(kWaiting) | kWaiting;
	guard.unlock();
	timespec until;
	timespec* timeout = NULL;
	if (deadline != B_INFINITE_TIMEOUT) {
		until.tv_sec = static_cast<time_t>(deadline / 1000000);
		until.tv_nsec = static_cast<long>(deadline % 1000000) * 1000;
		timeout = &until;
	}
	// An absolute time on the monotonic clock, the steady clock's.
	syscall(SYS_futex, &fWord, FUTEX_WAIT_BITSET_PRIVATE, word, timeout, NULL,
	        FUTEX_BITSET_MATCH_ANY);
	// Awake, by a Notify() or not: the next Notify() has nobody to wake.
	fWord.fetch_and(~kWaiting);
	guard.lock();
}

void WakeSignal::Notify()
{
	// One wake for the wait: of the senders of a burst, only the one that
	// takes the mark calls the kernel. A sender that finds the mark of a
	// wait that has ended since, and takes the mark of the next one, wakes
	// that one early, or changes its word before it sleeps: the waiter then
	// looks again, and nobody is left asleep with something to see.
	if ((fWord.fetch_add(kOneNotify) & kWaiting) == 0)
		return;
	if ((fWord.fetch_and(~kWaiting) & kWaiting) != 0)
		syscall(SYS_futex, &fWord, FUTEX_WAKE_PRIVATE, 1, NULL, NULL, 0);
}

} // namespace kit
