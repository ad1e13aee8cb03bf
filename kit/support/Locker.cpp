#include <Locker.h>

#include "LockState.h"

BLocker::BLocker() : fState(std::make_shared<kit::LockState>())
{
}

BLocker::BLocker(const char* name) : BLocker()
{
}

BLocker::BLocker(bool benaphoreStyle) : BLocker()
{
}

BLocker::BLocker(const char* name, bool benaphoreStyle) : BLocker()
{
}

BLocker::~BLocker()
{
	// Threads still waiting in Lock() hold their own reference to the state
	// and wake up with false.
	fState->MarkDead();
}

status_t BLocker::InitCheck() const
{
	return B_OK;
}

bool BLocker::Lock()
{
	std::shared_ptr<kit::LockState> state = fState;
	return state->Lock() == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
	std::shared_ptr<kit::LockState> state = fState;
	return state->Lock(timeout);
}

void BLocker::Unlock()
{
	fState->Unlock();
}

thread_id BLocker::LockingThread() const
{
	return fState->Owner();
}

bool BLocker::IsLocked() const
{
	return fState->IsLockedByCaller();
}

int32 BLocker::CountLocks() const
{
	return fState->Count();
}

int32 BLocker::CountLockRequests() const
{
	return fState->Requests();
}

sem_id BLocker::Sem() const
{
	return B_ERROR;
}
