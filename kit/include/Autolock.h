#ifndef _AUTOLOCK_H
#define _AUTOLOCK_H

// Locks a BLocker or a BLooper for the lifetime of the object and unlocks it
// on destruction if the lock was taken. IsLocked() says whether it was.

#include <Locker.h>
#include <Looper.h>

class BAutolock
{
public:
	BAutolock(BLocker* locker) : fLocker(locker), fLooper(NULL), fIsLocked(locker && locker->Lock())
	{
	}
	BAutolock(BLocker& locker) : fLocker(&locker), fLooper(NULL), fIsLocked(locker.Lock()) {}
	BAutolock(BLooper* looper) : fLocker(NULL), fLooper(looper), fIsLocked(looper && looper->Lock())
	{
	}
	~BAutolock() { Unlock(); }

	bool IsLocked() const { return fIsLocked; }

	bool Lock()
	{
		if (fIsLocked)
			return true;
		if (fLooper)
			fIsLocked = fLooper->Lock();
		else if (fLocker)
			fIsLocked = fLocker->Lock();
		return fIsLocked;
	}

	void Unlock()
	{
		if (!fIsLocked)
			return;
		fIsLocked = false;
		if (fLooper)
			fLooper->Unlock();
		else
			fLocker->Unlock();
	}

private:
	// Not copyable: declared and never defined.
	BAutolock(const BAutolock&);
	BAutolock& operator=(const BAutolock&);

	BLocker* fLocker;
	BLooper* fLooper;
	bool fIsLocked;
};

#endif
