#include <Locker.h>

#include "LockState.h"

#include <memory>

struct BLocker::Data
{
	std::shared_ptr<kit::LockState> state = std::make_shared<kit::LockState>();
};

BLocker::BLocker() : fData(new Data)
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
	fData->state->MarkDead();
	delete fData;
}

status_t BLocker::InitCheck() const
{
	return B_OK;
}

bool BLocker::Lock()
{
	std::shared_ptr<kit::LockState> state = fData->state;
	return state->Lock() == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
	std::shared_ptr<kit::LockState> state = fData->state;
	return state->Lock(timeout);
}

void BLocker::Unlock()
{
	fData->state->Unlock();
}

thread_id BLocker::LockingThread() const
{
	return fData->state->Owner();
}

bool BLocker::IsLocked() const
{
	return fData->state->IsLockedByCaller();
}

int32 BLocker::CountLocks() const
{
	return fData->state->Count();
}

int32 BLocker::CountLockRequests() const
{
	return fData->state->Requests();
}

sem_id BLocker::Sem() const
{
	return B_ERROR;
}
