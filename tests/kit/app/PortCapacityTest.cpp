// A looper's port: it holds at most its capacity while the looper's thread
// is busy; posting to a full port fails, sending waits for room up to its
// timeout, and the window server's messages wait beside it without being
// lost. Every case makes the port full the same way: the looper's thread
// is held inside a handler while the port is filled.

#include <Looper.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>

#include "LooperRegistry.h"
#include "MessageLog.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using qmtest::MessageLog;

enum
{
	kHold = 'hold',
	kFill = 'fill',
	kLate = 'late',
	kSendToSelf = 'self'
};

// Holds its thread inside the handler of kHold until Release(); logs every
// other message. kSendToSelf fills its own port from its own thread, then
// sends itself a message and records the result.
class GateLooper : public BLooper
{
public:
	explicit GateLooper(int32 capacity = B_LOOPER_PORT_DEFAULT_CAPACITY)
	    : BLooper("gate", B_NORMAL_PRIORITY, capacity), fCapacity(capacity)
	{
		Run();
	}

	// Posts kHold and waits until the thread is inside its handler.
	void Hold()
	{
		ASSERT_EQ(PostMessage(kHold), B_OK);
		QM_WAIT_UNTIL(fHeld);
	}

	void Release()
	{
		{
			std::lock_guard<std::mutex> guard(fMutex);
			fOpen = true;
		}
		fOpened.notify_all();
	}

	// Fills the port to its capacity with kFill messages.
	void Fill(int32 count)
	{
		for (int32 i = 0; i < count; i++)
			ASSERT_EQ(PostMessage(kFill), B_OK) << "message " << i;
	}

	const MessageLog& Log() const { return fLog; }
	std::atomic<status_t> selfResult{B_ERROR};
	bigtime_t selfTimeout = B_INFINITE_TIMEOUT;

	// BHandler hooks
	void MessageReceived(BMessage* message) override
	{
		if (message->what == kHold) {
			fHeld = true;
			std::unique_lock<std::mutex> guard(fMutex);
			fOpened.wait(guard, [this] { return fOpen; });
			fOpen = false;
			fHeld = false;
			return;
		}
		if (message->what == kSendToSelf) {
			Fill(fCapacity);
			BMessage late(kLate);
			selfResult = BMessenger(this).SendMessage(&late, (BHandler*)NULL, selfTimeout);
			return;
		}
		fLog.Record(message);
	}

private:
	const int32 fCapacity;
	std::mutex fMutex;
	std::condition_variable fOpened;
	bool fOpen = false;
	std::atomic<bool> fHeld{false};
	MessageLog fLog;
};

void Quit(BLooper* looper)
{
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}

size_t CountOf(const MessageLog& log, uint32 what)
{
	size_t count = 0;
	for (size_t i = 0; i < log.Count(); i++)
		count += log.At(i).what == what;
	return count;
}

TEST(PortCapacity, TheDefaultIsThePlatformsAndAGivenOneHolds)
{
	struct Case
	{
		const char* name;
		int32 requested;
		int32 holds;
	};
	const Case cases[] = {
	    {"the default", B_LOOPER_PORT_DEFAULT_CAPACITY, 100},
	    {"a given capacity", 3, 3},
	    {"a capacity of 1", 1, 1},
	    {"no capacity is taken as the default", 0, B_LOOPER_PORT_DEFAULT_CAPACITY},
	};
	for (const Case& c : cases) {
		GateLooper* looper = new GateLooper(c.requested);
		looper->Hold();
		looper->Fill(c.holds);
		EXPECT_EQ(looper->PostMessage(kLate), B_WOULD_BLOCK) << c.name;
		looper->Release();
		QM_EXPECT_WAIT_UNTIL(looper->Log().Count() == size_t(c.holds));
		// Room again once the looper has taken its port.
		EXPECT_EQ(looper->PostMessage(kLate), B_OK) << c.name;
		QM_EXPECT_WAIT_UNTIL(looper->Log().Count() == size_t(c.holds) + 1);
		Quit(looper);
	}
}

TEST(PortCapacity, ASenderToAFullPortWaitsUpToItsTimeout)
{
	struct Case
	{
		const char* name;
		bigtime_t timeout;
		status_t expected;
	};
	const Case cases[] = {
	    {"no timeout", 0, B_WOULD_BLOCK},
	    {"a short timeout", 20000, B_TIMED_OUT},
	};
	for (const Case& c : cases) {
		GateLooper* looper = new GateLooper(1);
		looper->Hold();
		looper->Fill(1);
		BMessage late(kLate);
		const bigtime_t start = system_time();
		EXPECT_EQ(BMessenger(looper).SendMessage(&late, (BHandler*)NULL, c.timeout), c.expected)
		    << c.name;
		EXPECT_GE(system_time() - start, c.timeout) << c.name;
		// A synchronous send waits for delivery the same way.
		BMessage reply;
		EXPECT_EQ(BMessenger(looper).SendMessage(&late, &reply, c.timeout, 0), c.expected)
		    << c.name;
		looper->Release();
		QM_EXPECT_WAIT_UNTIL(looper->Log().Count() == 1);
		EXPECT_EQ(CountOf(looper->Log(), kLate), 0u) << c.name;
		Quit(looper);
	}
}

TEST(PortCapacity, ASenderWithoutATimeoutIsDeliveredOnceThereIsRoom)
{
	GateLooper* looper = new GateLooper(1);
	looper->Hold();
	looper->Fill(1);
	std::atomic<bool> returned{false};
	std::atomic<status_t> result{B_ERROR};
	std::thread sender([&] {
		BMessage late(kLate);
		result = BMessenger(looper).SendMessage(&late);
		returned = true;
	});
	// Still waiting while the looper is busy.
	snooze(20000);
	EXPECT_FALSE(returned);
	looper->Release();
	sender.join();
	EXPECT_EQ(result, B_OK);
	QM_EXPECT_WAIT_UNTIL(looper->Log().Count() == 2);
	EXPECT_EQ(looper->Log().At(0).what, uint32(kFill));
	EXPECT_EQ(looper->Log().At(1).what, uint32(kLate));
	Quit(looper);
}

// Waiting could never end for these senders: the looper takes its port
// only on its own thread, between messages it handles with its lock held.
// The platform would wait for ever; here a sender without a timeout has its
// message delivered after the port's, and one with a timeout is told at
// once.
TEST(PortCapacity, SendersThatCouldNeverSeeRoomDoNotWait)
{
	struct Case
	{
		const char* name;
		bigtime_t timeout;
		status_t expected;
		size_t delivered;
	};
	const Case cases[] = {
	    {"no timeout", B_INFINITE_TIMEOUT, B_OK, 1},
	    {"a timeout", 10 * 1000 * 1000, B_WOULD_BLOCK, 0},
	};
	for (const Case& c : cases) {
		// The looper's own thread, sending to itself with its port full.
		GateLooper* looper = new GateLooper(1);
		looper->selfTimeout = c.timeout;
		ASSERT_EQ(looper->PostMessage(kSendToSelf), B_OK);
		QM_EXPECT_WAIT_UNTIL(looper->selfResult != B_ERROR);
		EXPECT_EQ(looper->selfResult, c.expected) << c.name;

		// A thread that holds the lock, which the looper needs before it
		// takes its port again: the first post is taken into the looper's
		// queue (it then waits for the lock), the second fills the port.
		ASSERT_TRUE(looper->Lock());
		ASSERT_EQ(looper->PostMessage(kFill), B_OK);
		QM_EXPECT_WAIT_UNTIL(!looper->IsMessageWaiting());
		ASSERT_EQ(looper->PostMessage(kFill), B_OK);
		BMessage late(kLate);
		const bigtime_t start = system_time();
		EXPECT_EQ(BMessenger(looper).SendMessage(&late, (BHandler*)NULL, c.timeout), c.expected)
		    << c.name;
		EXPECT_LT(system_time() - start, c.timeout) << c.name;
		looper->Unlock();
		QM_EXPECT_WAIT_UNTIL(CountOf(looper->Log(), kFill) == 3);
		QM_EXPECT_WAIT_UNTIL(CountOf(looper->Log(), kLate) == 2 * c.delivered);
		// The late messages come after those that were in the port.
		if (c.delivered > 0) {
			EXPECT_EQ(looper->Log().At(looper->Log().Count() - 1).what, uint32(kLate)) << c.name;
		}
		Quit(looper);
	}
}

// Input, moves, resizes, activation and updates come from the window
// server's side, which holds them while the window's port is full: none is
// refused, none is lost, and they keep their order.
TEST(PortCapacity, TheServersMessagesWaitBesideAFullPort)
{
	GateLooper* looper = new GateLooper(2);
	looper->Hold();
	looper->Fill(2);
	const BMessenger target(looper);
	for (int32 i = 0; i < 5; i++) {
		BMessage input('inpt');
		input.AddInt32("index", i);
		EXPECT_EQ(kit::LooperRegistry::Default().DeliverFromServer(target, input), B_OK);
	}
	EXPECT_TRUE(looper->IsMessageWaiting());
	// Other senders still find the port full.
	EXPECT_EQ(looper->PostMessage(kLate), B_WOULD_BLOCK);
	looper->Release();
	QM_EXPECT_WAIT_UNTIL(looper->Log().Count() == 7);
	for (int32 i = 0; i < 5; i++)
		EXPECT_EQ(looper->Log().At(2 + i).GetInt32("index", -1), i);
	Quit(looper);
}

// The one timer thread serves every runner, so it never waits for a full
// port: the tick is skipped, and a runner with a count does not count it.
TEST(PortCapacity, ARunnerSkipsTicksToAFullPortWithoutCountingThem)
{
	GateLooper* looper = new GateLooper(1);
	looper->Hold();
	looper->Fill(1);
	BMessage tick('tick');
	BMessageRunner runner(BMessenger(looper), &tick, 2000, 3);
	ASSERT_EQ(runner.InitCheck(), B_OK);
	// Several ticks fall due while the port is full.
	snooze(20000);
	looper->Release();
	QM_EXPECT_WAIT_UNTIL(CountOf(looper->Log(), 'tick') == 3);
	snooze(20000);
	EXPECT_EQ(CountOf(looper->Log(), 'tick'), 3u);
	Quit(looper);
}

// Ticks that fall due while the looper is busy take their place in its
// port at their times, as messages sent then would: each one arrives while
// there is room, and before a message sent after them.
TEST(PortCapacity, TicksDueWhileTheLooperIsBusyComeBeforeLaterMessages)
{
	GateLooper* looper = new GateLooper;
	looper->Hold();
	BMessage tick('tick');
	BMessageRunner runner(BMessenger(looper), &tick, 2000, 4);
	snooze(30000);
	ASSERT_EQ(looper->PostMessage(kLate), B_OK);
	looper->Release();
	QM_EXPECT_WAIT_UNTIL(looper->Log().Count() == 5);
	snooze(10000);
	const std::vector<uint32> expected = {'tick', 'tick', 'tick', 'tick', kLate};
	EXPECT_EQ(looper->Log().Codes(), expected);
	Quit(looper);
}

// A runner deleted while ticks of it are due and not yet taken sends
// nothing after its destructor returns, and no tick twice.
TEST(PortCapacity, ARunnerDeletedWhileItsTicksAreDueSendsNoMore)
{
	GateLooper* looper = new GateLooper;
	looper->Hold();
	BMessage tick('tick');
	const bigtime_t start = system_time();
	auto* runner = new BMessageRunner(BMessenger(looper), &tick, 2000);
	snooze(10000);
	delete runner;
	const bigtime_t deleted = system_time();
	ASSERT_EQ(looper->PostMessage(kLate), B_OK);
	looper->Release();
	QM_EXPECT_WAIT_UNTIL(CountOf(looper->Log(), kLate) == 1);
	snooze(10000);
	const std::vector<uint32> codes = looper->Log().Codes();
	ASSERT_FALSE(codes.empty());
	EXPECT_EQ(codes.back(), uint32(kLate));
	EXPECT_GE(codes.size(), 2u);
	EXPECT_LE(bigtime_t(codes.size() - 1), (deleted - start) / 2000);
	Quit(looper);
}

} // namespace
