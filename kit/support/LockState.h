#ifndef KIT_SUPPORT_LOCK_STATE_H
#define KIT_SUPPORT_LOCK_STATE_H

// The state behind BLooper's lock: recursive, owned by one thread, and able
// to die. Whoever waits for it holds a shared_ptr to it, so marking it dead
// wakes every waiter with a failure and none of them touches the object that
// owned the lock.
//
// Threads: every method may be called from any thread; Unlock() only by the
// owner (others are ignored).

#include <OS.h>
#include <SupportDefs.h>

#include <condition_variable>
#include <mutex>

namespace kit {

class LockState
{
public:
	// B_OK when taken, B_TIMED_OUT, or B_BAD_VALUE when the lock is dead.
	// An abortable attempt (a looper's own thread) also ends, with
	// B_CANCELED, once AbortWaiters() has been called.
	status_t Lock(bigtime_t timeout = B_INFINITE_TIMEOUT, bool abortable = false);
	// Makes every abortable attempt fail from now on: a thread quitting a
	// looper stops the looper's thread this way while it keeps the lock.
	void AbortWaiters();
	// Releases one level; false when the caller is not the owner.
	bool Unlock();
	// Releases every level the caller holds; how many there were.
	int32 UnlockAll();
	// From now on Lock() fails, and threads waiting in it wake up with
	// B_BAD_VALUE; the owner's levels are dropped. false when it already was.
	bool MarkDead();
	bool IsDead() const;

	bool IsLockedByCaller() const;
	thread_id Owner() const;
	int32 Count() const;
	int32 Requests() const;
	// Releases one level held by `thread` (the constructing thread's lock,
	// released by a looper's Run() on another thread).
	bool UnlockFor(thread_id thread);

private:
	mutable std::mutex fMutex;
	std::condition_variable fReleased;
	thread_id fOwner = -1;
	int32 fCount = 0;
	int32 fWaiting = 0;
	bool fDead = false;
	bool fAborted = false;
};

} // namespace kit

#endif
