// BLocker: a recursive lock owned by one thread.

#include <Autolock.h>
#include <Locker.h>
#include <OS.h>

#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(BLocker, NestsForTheOwningThread)
{
	BLocker locker("nested");
	EXPECT_FALSE(locker.IsLocked());
	ASSERT_TRUE(locker.Lock());
	ASSERT_TRUE(locker.Lock());
	EXPECT_TRUE(locker.IsLocked());
	EXPECT_EQ(locker.CountLocks(), 2);
	EXPECT_EQ(locker.LockingThread(), find_thread(NULL));
	locker.Unlock();
	EXPECT_TRUE(locker.IsLocked());
	locker.Unlock();
	EXPECT_FALSE(locker.IsLocked());
	EXPECT_EQ(locker.CountLocks(), 0);
}

TEST(BLocker, OtherThreadsSeeItHeldAndTimeOut)
{
	BLocker locker;
	ASSERT_TRUE(locker.Lock());
	status_t status = B_OK;
	bool seenLocked = true;
	std::thread other([&] {
		seenLocked = locker.IsLocked();
		status = locker.LockWithTimeout(1000);
	});
	other.join();
	EXPECT_FALSE(seenLocked) << "IsLocked() is true only for the owner";
	EXPECT_EQ(status, B_TIMED_OUT);
	locker.Unlock();

	std::thread taker([&] {
		status = locker.LockWithTimeout(1000000);
		locker.Unlock();
	});
	taker.join();
	EXPECT_EQ(status, B_OK);
}

TEST(BLocker, UnlockFromAnotherThreadIsIgnored)
{
	BLocker locker;
	ASSERT_TRUE(locker.Lock());
	std::thread([&] { locker.Unlock(); }).join();
	EXPECT_TRUE(locker.IsLocked());
	locker.Unlock();
}

TEST(BLocker, WaitersGetFalseWhenTheLockerIsDeleted)
{
	BLocker* locker = new BLocker;
	ASSERT_TRUE(locker->Lock());
	std::atomic<int> results{0};
	std::atomic<int> failed{0};
	std::thread waiters[3];
	for (std::thread& waiter : waiters) {
		waiter = std::thread([&] {
			if (!locker->Lock())
				failed++;
			results++;
		});
	}
	QM_WAIT_UNTIL(locker->CountLockRequests() == 4);
	delete locker;
	for (std::thread& waiter : waiters)
		waiter.join();
	EXPECT_EQ(results, 3);
	EXPECT_EQ(failed, 3);
}

// Threads that take the lock at once and threads that wait for it (nested,
// with and without a timeout) never hold it together, and every release
// with waiters left wakes one of them: the work all gets done. A plain
// counter guarded by the lock lets the thread sanitizer check that each
// holder sees what the previous one wrote.
TEST(BLocker, ExcludesEveryOtherThreadUnderContention)
{
	BLocker locker;
	const int kThreads = 8;
	const int kRounds = 20000;
	int counter = 0;
	std::atomic<int> inside{0};
	std::atomic<bool> overlapped{false};
	std::atomic<int> timedOut{0};
	std::thread threads[kThreads];
	for (int t = 0; t < kThreads; t++) {
		threads[t] = std::thread([&, t] {
			for (int round = 0; round < kRounds; round++) {
				if (t % 2 == 0) {
					if (!locker.Lock())
						return;
				} else if (locker.LockWithTimeout(t == 1 ? 1 : 1000000) != B_OK) {
					timedOut++;
					continue;
				}
				const bool nested = round % 3 == 0;
				if (nested) {
					EXPECT_TRUE(locker.Lock());
				}
				if (inside.fetch_add(1) != 0)
					overlapped = true;
				counter++;
				inside.fetch_sub(1);
				if (nested)
					locker.Unlock();
				locker.Unlock();
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_FALSE(overlapped);
	EXPECT_EQ(counter + timedOut, kThreads * kRounds);
	EXPECT_EQ(locker.CountLockRequests(), 0);
	EXPECT_EQ(locker.LockingThread(), -1);
}

TEST(BAutolock, LocksForItsScope)
{
	BLocker locker;
	{
		BAutolock lock(locker);
		EXPECT_TRUE(lock.IsLocked());
		EXPECT_TRUE(locker.IsLocked());
	}
	EXPECT_FALSE(locker.IsLocked());
	BAutolock none(static_cast<BLocker*>(NULL));
	EXPECT_FALSE(none.IsLocked());
}

TEST(SystemTime, IsMonotonicMicroseconds)
{
	bigtime_t before = system_time();
	snooze(2000);
	bigtime_t after = system_time();
	EXPECT_GE(after - before, 2000);
	EXPECT_GT(find_thread(NULL), 0);
	thread_id other = 0;
	std::thread([&] { other = find_thread(NULL); }).join();
	EXPECT_NE(other, find_thread(NULL));
	EXPECT_EQ(find_thread("no such thread"), B_NAME_NOT_FOUND);
}

} // namespace
