#ifndef KIT_SUPPORT_WAKE_SIGNAL_H
#define KIT_SUPPORT_WAKE_SIGNAL_H

// What a condition variable does for one waiting thread, with a deadline on
// the steady clock (system_time()), made of one futex word. A looper's
// thread waits on it for messages and for the next tick of its runners; a
// wait that ends at its deadline is the futex call and nothing else, where
// the C library's condition variable has to withdraw its waiter.
//
// Threads: Wait() with the mutex that guards what the waiter looks at held,
// from one thread at a time; Notify() from any thread, once the change it
// tells of has been made under that mutex (the mutex may have been let go
// since).

#include <OS.h>
#include <SupportDefs.h>

#include <atomic>
#include <mutex>

namespace kit {

class WakeSignal
{
public:
	// Lets go of the mutex, sleeps until Notify() or the deadline
	// (B_INFINITE_TIMEOUT for none), and takes the mutex again. May return
	// sooner: the caller looks again at what it waits for.
	void Wait(std::unique_lock<std::mutex>& guard, bigtime_t deadline = B_INFINITE_TIMEOUT);
	void Notify();

private:
	// The futex word: the lowest bit is set while a thread waits and no
	// Notify() has taken it on to wake it; the bits above count the
	// Notify() calls. Both live in the one word the kernel compares, so
	// that whatever a Notify() changes, its count or the bit, a wait about
	// to sleep sees and does not sleep through.
	std::atomic<uint32> fWord{0};
};

} // namespace kit

#endif
