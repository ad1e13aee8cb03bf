#include "LockState.h"

#include <chrono>

namespace kit {

status_t LockState::Lock(bigtime_t timeout, bool abortable)
{
	thread_id self = find_thread(NULL);
	std::unique_lock<std::mutex> guard(fMutex);
	if (fDead)
		return B_BAD_VALUE;
	if (abortable && fAborted)
		return B_CANCELED;
	if (fOwner == self) {
		fCount++;
		return B_OK;
	}
	auto available = [this, abortable] { return fDead || fOwner < 0 || (abortable && fAborted); };
	bool taken = true;
	fWaiting++;
	if (timeout == B_INFINITE_TIMEOUT)
		fReleased.wait(guard, available);
	else
		taken = fReleased.wait_for(guard, std::chrono::microseconds(max_c(timeout, 0)), available);
	fWaiting--;
	if (fDead)
		return B_BAD_VALUE;
	if (abortable && fAborted)
		return B_CANCELED;
	if (!taken)
		return B_TIMED_OUT;
	fOwner = self;
	fCount = 1;
	return B_OK;
}

bool LockState::Unlock()
{
	return UnlockFor(find_thread(NULL));
}

bool LockState::UnlockFor(thread_id thread)
{
	std::lock_guard<std::mutex> guard(fMutex);
	if (fOwner != thread || fCount <= 0)
		return false;
	if (--fCount == 0) {
		fOwner = -1;
		// Waiters count themselves under the mutex before they wait.
		if (fWaiting > 0)
			fReleased.notify_one();
	}
	return true;
}

int32 LockState::UnlockAll()
{
	std::lock_guard<std::mutex> guard(fMutex);
	if (fOwner != find_thread(NULL))
		return 0;
	int32 count = fCount;
	fCount = 0;
	fOwner = -1;
	if (fWaiting > 0)
		fReleased.notify_one();
	return count;
}

void LockState::AbortWaiters()
{
	std::lock_guard<std::mutex> guard(fMutex);
	fAborted = true;
	fReleased.notify_all();
}

bool LockState::MarkDead()
{
	std::lock_guard<std::mutex> guard(fMutex);
	if (fDead)
		return false;
	fDead = true;
	fOwner = -1;
	fCount = 0;
	fReleased.notify_all();
	return true;
}

bool LockState::IsDead() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fDead;
}

bool LockState::IsLockedByCaller() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return !fDead && fOwner == find_thread(NULL);
}

thread_id LockState::Owner() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fOwner;
}

int32 LockState::Count() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fCount;
}

int32 LockState::Requests() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fWaiting + (fOwner >= 0 ? 1 : 0);
}

} // namespace kit
