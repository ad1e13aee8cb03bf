// BLooper and BHandler: a queue and a thread, dispatching in arrival order
// with the looper locked, and a lock that fails safely once the looper is
// gone.

#include <Autolock.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include "MessageLog.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using qmtest::LogLooper;
using qmtest::MessageLog;

// Reports on each dispatched message whether the looper was locked by its
// own thread, and counts the batches.
class CheckingLooper : public BLooper
{
public:
	std::atomic<int> dispatched{0};
	std::atomic<int> unlockedDispatches{0};
	std::atomic<int> batches{0};
	std::atomic<int> batchesWithoutLock{0};
	std::atomic<bool>* destroyed = NULL;
	std::atomic<bool>* lockedWhenDestroyed = NULL;
	std::atomic<int>* dispatchedWhenDestroyed = NULL;

	~CheckingLooper() override
	{
		if (dispatchedWhenDestroyed)
			*dispatchedWhenDestroyed = dispatched.load();
		if (lockedWhenDestroyed)
			*lockedWhenDestroyed = IsLocked();
		if (destroyed)
			*destroyed = true;
	}

	// BHandler hooks
	void MessageReceived(BMessage* message) override
	{
		if (!IsLocked() || LockingThread() != Thread())
			unlockedDispatches++;
		if (message->what == 'quit') {
			Quit();
			// The loop ends after this message: the looper is still here.
			dispatched++;
			return;
		}
		dispatched++;
	}

private:
	// BLooper hooks
	void DispatchBatchDone() override
	{
		if (!IsLocked())
			batchesWithoutLock++;
		batches++;
	}
};

TEST(BLooper, IsCreatedLockedAndRunUnlocks)
{
	CheckingLooper* looper = new CheckingLooper;
	EXPECT_TRUE(looper->IsLocked());
	EXPECT_EQ(looper->CountLocks(), 1);
	thread_id thread = looper->Run();
	EXPECT_GT(thread, 0);
	EXPECT_EQ(looper->Thread(), thread);
	EXPECT_FALSE(looper->IsLocked());
	EXPECT_EQ(BLooper::LooperForThread(thread), looper);

	looper->PostMessage('ping');
	QM_WAIT_UNTIL(looper->dispatched == 1);
	QM_WAIT_UNTIL(looper->batches >= 1);
	EXPECT_EQ(looper->unlockedDispatches, 0);
	EXPECT_EQ(looper->batchesWithoutLock, 0);
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}

TEST(BLooper, EverySendersMessagesArriveOnceAndInOrder)
{
	LogLooper* looper = new LogLooper;
	const int kSenders = 6;
	const int kMessages = 500;
	std::vector<std::thread> senders;
	for (int sender = 0; sender < kSenders; sender++) {
		senders.emplace_back([looper, sender] {
			BMessenger messenger(looper);
			for (int i = 0; i < kMessages; i++) {
				BMessage message('seq ');
				message.AddInt32("sender", sender);
				message.AddInt32("index", i);
				// Half by posting, half through a messenger. Six senders
				// fill the port: a post is then refused and made again,
				// a send waits for room.
				if (i % 2) {
					while (looper->PostMessage(&message) == B_WOULD_BLOCK)
						std::this_thread::yield();
				} else
					ASSERT_EQ(messenger.SendMessage(&message), B_OK);
			}
		});
	}
	for (std::thread& sender : senders)
		sender.join();
	ASSERT_TRUE(looper->Log().WaitForCount(kSenders * kMessages));

	std::map<int32, int32> next;
	for (size_t i = 0; i < looper->Log().Count(); i++) {
		BMessage message = looper->Log().At(i);
		int32 sender = message.GetInt32("sender", -1);
		int32 index = message.GetInt32("index", -1);
		ASSERT_EQ(index, next[sender]) << "sender " << sender;
		next[sender]++;
	}
	for (int sender = 0; sender < kSenders; sender++)
		EXPECT_EQ(next[sender], kMessages);
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}

TEST(BLooper, MessagesGoToTheirHandlerOrThePreferredOne)
{
	LogLooper* looper = new LogLooper;
	MessageLog* first = new MessageLog("first");
	MessageLog* second = new MessageLog("second");
	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(first);
	looper->AddHandler(second);
	EXPECT_EQ(first->Looper(), looper);
	EXPECT_EQ(first->NextHandler(), looper);
	EXPECT_EQ(looper->CountHandlers(), 3);
	looper->Unlock();

	EXPECT_EQ(looper->PostMessage('one ', first), B_OK);
	EXPECT_EQ(looper->PostMessage('two ', second), B_OK);
	EXPECT_EQ(looper->PostMessage('loop'), B_OK);
	// The preferred handler is looked up when the message is dispatched.
	ASSERT_TRUE(looper->Log().WaitForCount(1));
	ASSERT_TRUE(looper->Lock());
	looper->SetPreferredHandler(second);
	looper->Unlock();
	EXPECT_EQ(looper->PostMessage('pref'), B_OK);
	ASSERT_TRUE(first->WaitForCount(1));
	ASSERT_TRUE(second->WaitForCount(2));
	EXPECT_EQ(first->Codes(), std::vector<uint32>{'one '});
	EXPECT_EQ(second->Codes(), (std::vector<uint32>{'two ', 'pref'}));
	EXPECT_EQ(looper->Log().Codes(), std::vector<uint32>{'loop'});

	// A handler that is not the looper's own is refused.
	MessageLog stranger;
	EXPECT_EQ(looper->PostMessage('nope', &stranger), B_MISMATCHED_VALUES);

	ASSERT_TRUE(looper->Lock());
	EXPECT_TRUE(looper->RemoveHandler(first));
	EXPECT_FALSE(looper->RemoveHandler(first));
	EXPECT_FALSE(looper->RemoveHandler(looper));
	EXPECT_EQ(first->Looper(), nullptr);
	looper->Unlock();
	EXPECT_EQ(looper->PostMessage('gone', first), B_MISMATCHED_VALUES);
	delete first;
	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(second);
	looper->Quit();
	delete second;
}

TEST(BLooper, AMessageForAHandlerRemovedMeanwhileIsDropped)
{
	LogLooper* looper = new LogLooper;
	MessageLog* handler = new MessageLog;
	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(handler);
	// Queued while the handler belongs to the looper, dispatched after it
	// has left.
	EXPECT_EQ(looper->PostMessage('late', handler), B_OK);
	looper->RemoveHandler(handler);
	looper->Unlock();
	looper->PostMessage('mark');
	ASSERT_TRUE(looper->Log().WaitForCount(1));
	EXPECT_EQ(handler->Count(), 0u);
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	delete handler;
}

TEST(BLooper, QuitOnItsOwnThreadFinishesTheMessageAndDeletes)
{
	std::atomic<bool> destroyed{false};
	std::atomic<bool> locked{false};
	std::atomic<int> dispatched{0};
	CheckingLooper* looper = new CheckingLooper;
	looper->destroyed = &destroyed;
	looper->lockedWhenDestroyed = &locked;
	looper->dispatchedWhenDestroyed = &dispatched;
	looper->Run();
	BMessenger messenger(looper);
	// Both are queued before the looper can handle the first: once it may be
	// quitting, this thread must not call it any more.
	ASSERT_TRUE(looper->Lock());
	looper->PostMessage('quit');
	looper->PostMessage('late');
	looper->Unlock();
	QM_WAIT_UNTIL(destroyed);
	// The destructors run on the looper's thread, with the lock held.
	EXPECT_TRUE(locked);
	// The quitting message was handled to its end; the one after it was not.
	EXPECT_EQ(dispatched, 1);
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(messenger.SendMessage('more'), B_BAD_PORT_ID);
}

TEST(BLooper, QuitFromAnotherThreadStopsWaitsAndDeletes)
{
	struct Case
	{
		const char* name;
		bool run;
		int backlog;
	};
	const Case cases[] = {
	    {"never run", false, 0},
	    {"idle", true, 0},
	    {"with a backlog", true, 200},
	};
	for (const Case& c : cases) {
		std::atomic<bool> destroyed{false};
		std::atomic<bool> locked{false};
		CheckingLooper* looper = new CheckingLooper;
		looper->destroyed = &destroyed;
		looper->lockedWhenDestroyed = &locked;
		if (c.run)
			looper->Run();
		for (int i = 0; i < c.backlog; i++)
			looper->PostMessage('work');
		ASSERT_TRUE(looper->Lock()) << c.name;
		looper->Quit();
		// Quit() returns once the looper is deleted, its destructors run by
		// the caller with the lock still held.
		EXPECT_TRUE(destroyed) << c.name;
		EXPECT_TRUE(locked) << c.name;
		EXPECT_FALSE(looper->Lock()) << c.name;
		EXPECT_EQ(looper->PostMessage('late'), B_BAD_PORT_ID) << c.name;
	}
}

TEST(BLooper, QuitMessagesEndTheLoop)
{
	struct Case
	{
		uint32 what;
		bool agrees;
		bool quits;
	};
	const Case cases[] = {
	    {_QUIT_, true, true},
	    {B_QUIT_REQUESTED, true, true},
	    {B_QUIT_REQUESTED, false, false},
	};
	for (const Case& c : cases) {
		class Looper : public CheckingLooper
		{
		public:
			bool agrees = true;
			bool QuitRequested() override { return agrees; }
		};
		std::atomic<bool> destroyed{false};
		Looper* looper = new Looper;
		looper->agrees = c.agrees;
		looper->destroyed = &destroyed;
		looper->Run();
		looper->PostMessage(c.what);
		looper->PostMessage('last');
		if (c.quits) {
			QM_WAIT_UNTIL(destroyed);
		} else {
			QM_WAIT_UNTIL(looper->dispatched == 1);
			EXPECT_FALSE(destroyed);
			ASSERT_TRUE(looper->Lock());
			looper->Quit();
		}
	}
}

// The platform idiom raced against the looper's deletion: a call through a
// pointer while the looper's destructors may be running, when even the
// object's type is in flux. Only the sanitizer's dynamic type check is
// switched off here; the lock itself reads nothing of the object.
__attribute__((no_sanitize("vptr"))) bool LockRacingDeletion(BLooper* looper)
{
	return looper->Lock();
}

TEST(BLooper, LockThroughAPointerToADeletedLooperFails)
{
	// Threads hammer Lock() on a looper while it quits: each attempt either
	// takes the lock of the live looper or fails cleanly, and attempts after
	// the quit always fail.
	for (int round = 0; round < 20; round++) {
		BLooper* looper = new BLooper("racing");
		looper->Run();
		std::atomic<bool> stop{false};
		std::atomic<int> failures{0};
		std::vector<std::thread> lockers;
		for (int i = 0; i < 4; i++) {
			lockers.emplace_back([&] {
				while (!stop) {
					if (LockRacingDeletion(looper)) {
						EXPECT_TRUE(looper->IsLocked());
						looper->Unlock();
					} else
						failures++;
				}
			});
		}
		if (looper->Lock())
			looper->Quit();
		QM_WAIT_UNTIL(failures >= 4);
		stop = true;
		for (std::thread& locker : lockers)
			locker.join();
		EXPECT_FALSE(looper->Lock());
		EXPECT_FALSE(looper->IsLocked());
		EXPECT_EQ(looper->LockWithTimeout(1000), B_BAD_VALUE);
		BAutolock autolock(looper);
		EXPECT_FALSE(autolock.IsLocked());
	}
}

TEST(BLooper, ThreadsWaitingForTheLockWakeWhenItQuits)
{
	BLooper* looper = new BLooper("waited on");
	looper->Run();
	ASSERT_TRUE(looper->Lock());
	std::atomic<int> failed{0};
	std::vector<std::thread> waiters;
	for (int i = 0; i < 3; i++) {
		waiters.emplace_back([&] {
			if (!looper->Lock())
				failed++;
		});
	}
	QM_WAIT_UNTIL(looper->CountLockRequests() == 4);
	looper->Quit();
	for (std::thread& waiter : waiters)
		waiter.join();
	EXPECT_EQ(failed, 3);
}

TEST(BLooper, LockingNestsAndTimesOutForOthers)
{
	BLooper* looper = new BLooper;
	looper->Run();
	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(looper->CountLocks(), 2);
	status_t other = B_OK;
	std::thread([&] { other = looper->LockWithTimeout(1000); }).join();
	EXPECT_EQ(other, B_TIMED_OUT);
	looper->Unlock();
	EXPECT_TRUE(looper->IsLocked());
	looper->Quit();
}

TEST(BHandler, LockLooperFollowsTheHandler)
{
	MessageLog handler;
	EXPECT_FALSE(handler.LockLooper());
	EXPECT_EQ(handler.LockLooperWithTimeout(1000), B_BAD_VALUE);

	BLooper* looper = new BLooper;
	looper->AddHandler(&handler);
	looper->Run();
	ASSERT_TRUE(handler.LockLooper());
	EXPECT_TRUE(looper->IsLocked());
	handler.UnlockLooper();
	EXPECT_FALSE(looper->IsLocked());

	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(&handler);
	looper->Quit();
}

TEST(BHandler, DefaultMessageReceivedPassesToTheNextHandler)
{
	LogLooper* looper = new LogLooper;
	BHandler* plain = new BHandler("plain");
	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(plain);
	looper->Unlock();
	looper->PostMessage('pass', plain);
	ASSERT_TRUE(looper->Log().WaitForCount(1));
	EXPECT_EQ(looper->Log().Codes(), std::vector<uint32>{'pass'});
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	delete plain;
}

TEST(BHandler, DeletingAHandlerTakesItOutOfItsLooper)
{
	LogLooper* looper = new LogLooper;
	MessageLog* handler = new MessageLog;
	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(handler);
	delete handler;
	EXPECT_EQ(looper->CountHandlers(), 1);
	looper->Quit();
}

} // namespace
