#ifndef _LOCKER_H
#define _LOCKER_H

// A recursive lock owned by one thread at a time. The owner may lock it
// again; each Lock() needs its Unlock(). Lock() returns false when the
// locker is deleted while the caller waits for it.
//
// Threads: any thread may call any method; Unlock() only from the owner.

#include <OS.h>
#include <SupportDefs.h>

class BLocker
{
public:
	BLocker();
	BLocker(const char* name);
	BLocker(bool benaphoreStyle);
	BLocker(const char* name, bool benaphoreStyle);
	virtual ~BLocker();

	status_t InitCheck() const;

	bool Lock();
	// B_OK when taken, B_TIMED_OUT when the timeout passed first, B_BAD_VALUE
	// when the locker was deleted meanwhile.
	status_t LockWithTimeout(bigtime_t timeout);
	void Unlock();

	thread_id LockingThread() const;
	// True when the calling thread holds the lock.
	bool IsLocked() const;
	// The owner's nesting depth (0 when not locked).
	int32 CountLocks() const;
	// Threads holding or waiting for the lock.
	int32 CountLockRequests() const;
	sem_id Sem() const;

private:
	// Not copyable: declared and never defined.
	BLocker(const BLocker&);
	BLocker& operator=(const BLocker&);

	// The lock's state, shared with threads waiting in Lock(), so that
	// deleting the locker wakes them without their touching freed memory
	// (Locker.cpp).
	struct Data;
	Data* fData;
};

#endif
