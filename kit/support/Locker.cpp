#include <Locker.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// The lock's state, in the manner of the platform's benaphore: a lock that
// nobody else holds is taken and given back with one atomic step each, and
// only a thread that must wait goes through the mutex and the condition.
// A waiter holds a reference of its own to the state, so that deleting the
// locker wakes it with a failure and it touches no freed memory.
//
// Threads: the owner alone changes `count` and gives `owner` back; any
// thread takes a free lock by swapping its id into `owner`.
struct LockerState
{
	// The owning thread, or -1 when the lock is free.
	std::atomic<thread_id> owner{-1};
	// The owner's nesting depth.
	std::atomic<int32> count{0};
	// Threads waiting for the lock (counted under `mutex`): an owner that
	// gives the lock back wakes one of them.
	std::atomic<int32> waiting{0};
	std::mutex mutex;
	std::condition_variable released;
	bool dead = false; // guarded by mutex

	bool TakeIfFree(thread_id self)
	{
		thread_id none = -1;
		if (!owner.compare_exchange_strong(none, self))
			return false;
		count.store(1, std::memory_order_relaxed);
		return true;
	}

	// Takes the lock when that needs no wait: it is free, or the caller's.
	bool LockWithoutWaiting(thread_id self)
	{
		// Only this thread ever stores its own id, so reading it back means
		// the caller holds the lock.
		if (owner.load(std::memory_order_relaxed) == self) {
			count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
			return true;
		}
		return TakeIfFree(self);
	}

	// B_OK, B_TIMED_OUT, or B_BAD_VALUE once the locker is deleted.
	status_t Wait(thread_id self, bigtime_t timeout)
	{
		std::unique_lock<std::mutex> guard(mutex);
		waiting.fetch_add(1);
		auto available = [this, self] { return dead || TakeIfFree(self); };
		bool taken = true;
		if (timeout == B_INFINITE_TIMEOUT)
			released.wait(guard, available);
		else
			taken =
			    released.wait_for(guard, std::chrono::microseconds(max_c(timeout, 0)), available);
		waiting.fetch_sub(1);
		if (dead)
			return B_BAD_VALUE;
		return taken ? B_OK : B_TIMED_OUT;
	}

	bool Unlock()
	{
		if (owner.load(std::memory_order_relaxed) != find_thread(NULL))
			return false;
		const int32 levels = count.load(std::memory_order_relaxed) - 1;
		count.store(levels, std::memory_order_relaxed);
		if (levels > 0)
			return true;
		// Sequentially consistent, as is the waiters' count: either a waiter
		// counted itself before this store, and is woken below, or its own
		// attempt after counting itself finds the lock free.
		owner.store(-1);
		if (waiting.load() > 0) {
			std::lock_guard<std::mutex> guard(mutex);
			released.notify_one();
		}
		return true;
	}

	void MarkDead()
	{
		std::lock_guard<std::mutex> guard(mutex);
		dead = true;
		released.notify_all();
	}
};

} // namespace

struct BLocker::Data
{
	std::shared_ptr<LockerState> state = std::make_shared<LockerState>();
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
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
	const thread_id self = find_thread(NULL);
	if (fData->state->LockWithoutWaiting(self))
		return B_OK;
	// The locker may be deleted while this thread waits.
	std::shared_ptr<LockerState> state = fData->state;
	return state->Wait(self, timeout);
}

void BLocker::Unlock()
{
	fData->state->Unlock();
}

thread_id BLocker::LockingThread() const
{
	return fData->state->owner.load();
}

bool BLocker::IsLocked() const
{
	return fData->state->owner.load() == find_thread(NULL);
}

int32 BLocker::CountLocks() const
{
	const LockerState& state = *fData->state;
	return state.owner.load() >= 0 ? state.count.load() : 0;
}

int32 BLocker::CountLockRequests() const
{
	const LockerState& state = *fData->state;
	return state.waiting.load() + (state.owner.load() >= 0 ? 1 : 0);
}

sem_id BLocker::Sem() const
{
	return B_ERROR;
}
