// BMessageRunner: a copy of its message every interval, exactly count times,
// on an absolute schedule, never after its deletion.

#include <Looper.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>

#include "LooperRegistry.h"
#include "MessageLog.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <OS.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using qmtest::LogLooper;

void QuitLooper(BLooper* looper)
{
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}

// Remembers when the first message of each code arrived.
class ArrivalLooper : public BLooper
{
public:
	ArrivalLooper() : BLooper("arrivals") { Run(); }

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fFirst.emplace(message->what, system_time());
	}

	// -1 until a message of the code has arrived.
	bigtime_t FirstArrival(uint32 what)
	{
		std::lock_guard<std::mutex> guard(fMutex);
		auto found = fFirst.find(what);
		return found != fFirst.end() ? found->second : -1;
	}

private:
	std::mutex fMutex;
	std::map<uint32, bigtime_t> fFirst;
};

// Records every message's code and arrival time, and the kernel's id of
// the thread that handles them.
class TimedLooper : public BLooper
{
public:
	TimedLooper() : BLooper("timed") { Run(); }

	void MessageReceived(BMessage* message) override
	{
		fKernelThread = static_cast<pid_t>(syscall(SYS_gettid));
		std::lock_guard<std::mutex> guard(fMutex);
		fArrivals.emplace_back(message->what, system_time());
		fCount++;
	}

	// How many messages have arrived, read without the mutex the looper's
	// thread takes for each.
	size_t Count() const { return fCount; }

	std::vector<std::pair<uint32, bigtime_t>> Arrivals()
	{
		std::lock_guard<std::mutex> guard(fMutex);
		return fArrivals;
	}

	size_t CountOf(uint32 what)
	{
		size_t count = 0;
		for (const auto& arrival : Arrivals())
			count += arrival.first == what;
		return count;
	}

	pid_t KernelThread() const { return fKernelThread; }

private:
	std::atomic<pid_t> fKernelThread{-1};
	std::atomic<size_t> fCount{0};
	std::mutex fMutex;
	std::vector<std::pair<uint32, bigtime_t>> fArrivals;
};

// How many times each thread of the process has waited and been woken
// (its voluntary context switches), by the kernel's thread id.
std::map<pid_t, long> WakeUps()
{
	std::map<pid_t, long> wakeUps;
	DIR* tasks = opendir("/proc/self/task");
	if (tasks == NULL)
		return wakeUps;
	while (dirent* task = readdir(tasks)) {
		if (task->d_name[0] == '.')
			continue;
		std::ifstream status(std::string("/proc/self/task/") + task->d_name + "/status");
		std::string line;
		while (std::getline(status, line)) {
			if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
				wakeUps[std::stoi(task->d_name)] = std::stol(line.substr(line.find(':') + 1));
		}
	}
	closedir(tasks);
	return wakeUps;
}

TEST(BMessageRunner, InitCheckRejectsBadArguments)
{
	LogLooper* looper = new LogLooper;
	BMessenger target(looper);
	BMessage tick('runr');
	struct Case
	{
		const char* name;
		const BMessage* message;
		bigtime_t interval;
		int32 count;
		status_t expected;
	};
	const Case cases[] = {
	    {"valid, for ever", &tick, 100000, -1, B_OK},
	    {"valid, counted", &tick, 100000, 3, B_OK},
	    {"no message", NULL, 100000, -1, B_BAD_VALUE},
	    {"zero interval", &tick, 0, -1, B_BAD_VALUE},
	    {"negative interval", &tick, -5, -1, B_BAD_VALUE},
	    {"zero count", &tick, 100000, 0, B_BAD_VALUE},
	};
	for (const Case& c : cases) {
		BMessageRunner runner(target, c.message, c.interval, c.count);
		EXPECT_EQ(runner.InitCheck(), c.expected) << c.name;
	}
	QuitLooper(looper);
}

TEST(BMessageRunner, DeliversExactlyItsCount)
{
	LogLooper* looper = new LogLooper;
	BMessage tick('runr');
	tick.AddInt32("n", 9);
	BMessageRunner runner(BMessenger(looper), &tick, 2000, 5);
	ASSERT_EQ(runner.InitCheck(), B_OK);
	ASSERT_TRUE(looper->Log().WaitForCount(5));
	// After the last one, GetInfo reports the runner as finished.
	QM_WAIT_UNTIL(runner.GetInfo(NULL, NULL) == B_BAD_VALUE);
	// Let a sixth tick arrive if the runner were wrong: the looper handles a
	// marker posted after ten more intervals' worth of ticks would be due.
	snooze(20000);
	looper->PostMessage('mark');
	ASSERT_TRUE(looper->Log().WaitForCount(6));
	std::vector<uint32> expected(5, 'runr');
	expected.push_back('mark');
	EXPECT_EQ(looper->Log().Codes(), expected);
	EXPECT_EQ(looper->Log().At(0).GetInt32("n", 0), 9);
	QuitLooper(looper);
}

TEST(BMessageRunner, StopsWhenDeleted)
{
	LogLooper* looper = new LogLooper;
	BMessage tick('runr');
	BMessageRunner* runner = new BMessageRunner(BMessenger(looper), &tick, 1000);
	ASSERT_TRUE(looper->Log().WaitForCount(3));
	delete runner;
	// Nothing is sent after the destructor returns: a marker posted now is
	// the last message the looper ever sees.
	looper->PostMessage('mark');
	snooze(20000);
	ASSERT_TRUE(looper->Log().WaitForCount(1));
	std::vector<uint32> codes = looper->Log().Codes();
	ASSERT_FALSE(codes.empty());
	EXPECT_EQ(codes.back(), uint32('mark'));
	QuitLooper(looper);
}

TEST(BMessageRunner, ACountedRunnerToAGoneTargetStillFinishes)
{
	// Ticks to a target that is gone are dropped, and count.
	LogLooper* looper = new LogLooper;
	BMessenger target(looper);
	QuitLooper(looper);
	BMessage tick('runr');
	BMessageRunner runner(target, &tick, 1000, 3);
	ASSERT_EQ(runner.InitCheck(), B_OK);
	QM_WAIT_UNTIL(runner.GetInfo(NULL, NULL) == B_BAD_VALUE);
}

TEST(BMessageRunner, KeepsRunningHarmlesslyWhenTheTargetQuits)
{
	LogLooper* looper = new LogLooper;
	BMessage tick('runr');
	BMessageRunner runner(BMessenger(looper), &tick, 1000);
	ASSERT_TRUE(looper->Log().WaitForCount(2));
	QuitLooper(looper);
	// Ticks for the gone looper are dropped; the runner itself goes on.
	snooze(10000);
	bigtime_t interval = 0;
	int32 count = 0;
	EXPECT_EQ(runner.GetInfo(&interval, &count), B_OK);
	EXPECT_EQ(interval, 1000);
	EXPECT_EQ(count, -1);
}

TEST(BMessageRunner, SetCountAndSetInterval)
{
	LogLooper* looper = new LogLooper;
	BMessage tick('runr');
	BMessageRunner runner(BMessenger(looper), &tick, 1000000, -1);
	EXPECT_EQ(runner.SetInterval(1000), B_OK);
	EXPECT_EQ(runner.SetCount(2), B_OK);
	bigtime_t interval = 0;
	int32 count = 0;
	ASSERT_EQ(runner.GetInfo(&interval, &count), B_OK);
	EXPECT_EQ(interval, 1000);
	EXPECT_LE(count, 2);
	ASSERT_TRUE(looper->Log().WaitForCount(2));
	QM_WAIT_UNTIL(runner.GetInfo(NULL, NULL) == B_BAD_VALUE);
	EXPECT_EQ(runner.SetInterval(0), B_BAD_VALUE);
	QuitLooper(looper);
}

TEST(BMessageRunner, NoTickComesBeforeItsTime)
{
	// The n-th tick is due n intervals after the runner starts, not sooner.
	LogLooper* looper = new LogLooper;
	BMessage tick('runr');
	bigtime_t start = system_time();
	BMessageRunner runner(BMessenger(looper), &tick, 5000, 20);
	ASSERT_TRUE(looper->Log().WaitForCount(20));
	EXPECT_GE(system_time() - start, 20 * 5000);
	QuitLooper(looper);
}

TEST(BMessageRunner, RunnersDueCloseTogetherFireTogetherNeverEarly)
{
	// A runner that falls due a little (within a tenth of its interval)
	// before another one waits for it, so that one wake-up of the timer
	// serves both; neither tick comes before its time.
	const bigtime_t kInterval = 200000;
	for (int attempt = 0;; attempt++) {
		ArrivalLooper* looper = new ArrivalLooper;
		BMessage first('frst');
		BMessage second('scnd');
		const bigtime_t start = system_time();
		BMessageRunner early(BMessenger(looper), &first, kInterval, 1);
		snooze(4000);
		const bigtime_t secondStart = system_time();
		BMessageRunner late(BMessenger(looper), &second, kInterval, 1);
		// A machine that held this thread up past the slack set the two
		// too far apart: start again.
		if (system_time() - start > 9000 && attempt < 5) {
			QuitLooper(looper);
			continue;
		}
		QM_WAIT_UNTIL(looper->FirstArrival('frst') >= 0 && looper->FirstArrival('scnd') >= 0);
		EXPECT_GE(looper->FirstArrival('frst'), secondStart + kInterval);
		EXPECT_GE(looper->FirstArrival('scnd'), secondStart + kInterval);
		QuitLooper(looper);
		break;
	}
}

const bigtime_t kLateInterval = 50000;

// When a runner, started a third of an interval after another one of the
// same interval, sent its first message (`arrival`), when the first one
// started (`start`, just before) and when the second did (`secondStart`).
struct LateStart
{
	bigtime_t start = 0;
	bigtime_t secondStart = 0;
	bigtime_t arrival = 0;
};

// The second runner aims at the first one's looper, or at another.
void StartLateRunner(bool otherLooper, LateStart* late)
{
	ArrivalLooper* looper = new ArrivalLooper;
	ArrivalLooper* other = otherLooper ? new ArrivalLooper : looper;
	BMessage first('frst');
	BMessage second('scnd');
	late->start = system_time();
	BMessageRunner earlyRunner(BMessenger(looper), &first, kLateInterval);
	snooze(kLateInterval / 3);
	late->secondStart = system_time();
	BMessageRunner lateRunner(BMessenger(other), &second, kLateInterval, 1);
	QM_WAIT_UNTIL(other->FirstArrival('scnd') >= 0);
	late->arrival = other->FirstArrival('scnd');
	QuitLooper(looper);
	if (other != looper)
		QuitLooper(other);
}

TEST(BMessageRunner, ANewRunnerTakesUpTheScheduleOfOneWithTheSameInterval)
{
	// A runner started between two ticks of another of the same interval
	// sends its first message with the other's first tick after one whole
	// interval of its own, so that one wake-up of the timer serves both
	// from then on; it never sends sooner than its interval.
	LateStart late;
	ASSERT_NO_FATAL_FAILURE(StartLateRunner(false, &late));
	EXPECT_GE(late.arrival, late.secondStart + kLateInterval);
	// The other's ticks come at start + n * interval; the first of them a
	// whole interval after the new runner started is the second.
	EXPECT_GE(late.arrival, late.start + 2 * kLateInterval);
}

TEST(BMessageRunner, RunnersOfOtherLoopersTakeUpTheScheduleApart)
{
	// As above with the second runner aimed at another looper: it takes up
	// the other's schedule a little later, so that the two loopers' threads
	// do not wake at the same moment.
	LateStart late;
	ASSERT_NO_FATAL_FAILURE(StartLateRunner(true, &late));
	EXPECT_GE(late.arrival, late.start + 2 * kLateInterval + kit::kRunnerStagger);
}

TEST(BMessageRunner, ATickWakesTheTargetsThreadOnceAndNoOtherThread)
{
	// The looper's thread waits for its runner's next tick itself: each
	// tick is one wake-up of that thread, and no other thread of the kit
	// wakes for it.
	const int32 kTicks = 40;
	TimedLooper* looper = new TimedLooper;
	BMessage tick('runr');
	BMessageRunner runner(BMessenger(looper), &tick, 5000, kTicks);
	QM_WAIT_UNTIL(looper->Count() >= 1);
	const std::map<pid_t, long> before = WakeUps();
	const size_t ticksBefore = looper->Count();
	QM_WAIT_UNTIL(looper->Count() == size_t(kTicks));
	const std::map<pid_t, long> after = WakeUps();
	const long ticks = kTicks - long(ticksBefore);

	const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
	long others = 0;
	for (const auto& [thread, wakeUps] : after) {
		auto then = before.find(thread);
		const long woken = wakeUps - (then != before.end() ? then->second : 0);
		if (thread == looper->KernelThread())
			EXPECT_LE(woken, ticks + 1) << "the looper's thread";
		else if (thread != self)
			others += woken;
	}
	// A thread that woke for each tick would show `ticks`; a sanitizer's
	// own thread may wake now and then.
	EXPECT_LT(others, ticks / 2);
	QuitLooper(looper);
}

TEST(BMessageRunner, AChangeWhileTheLooperWaitsTakesEffectAtOnce)
{
	// The looper's thread waits for the first tick a minute away when the
	// runner is changed from this thread: the new schedule holds from now,
	// with exactly its count.
	TimedLooper* looper = new TimedLooper;
	BMessage tick('runr');
	BMessageRunner runner(BMessenger(looper), &tick, 60000000);
	snooze(5000);
	const bigtime_t changed = system_time();
	ASSERT_EQ(runner.SetCount(3), B_OK);
	ASSERT_EQ(runner.SetInterval(3000), B_OK);
	QM_WAIT_UNTIL(looper->CountOf('runr') == 3);
	snooze(20000);
	looper->PostMessage('mark');
	QM_WAIT_UNTIL(looper->CountOf('mark') == 1);
	const auto arrivals = looper->Arrivals();
	ASSERT_EQ(arrivals.size(), 4u);
	for (size_t i = 0; i < 3; i++) {
		EXPECT_EQ(arrivals[i].first, uint32('runr'));
		EXPECT_GE(arrivals[i].second, changed + bigtime_t(i + 1) * 3000) << "tick " << i;
	}
	EXPECT_EQ(runner.GetInfo(NULL, NULL), B_BAD_VALUE);
	QuitLooper(looper);
}

TEST(BMessageRunner, SeveralRunnersOnOneLooperTickInTheOrderOfTheirTimes)
{
	struct Plan
	{
		uint32 what;
		bigtime_t interval;
		int32 count;
	};
	const Plan plans[] = {{'thre', 30000, 8}, {'five', 50000, 5}, {'seve', 70000, 4}};
	TimedLooper* looper = new TimedLooper;
	std::map<uint32, std::pair<bigtime_t, bigtime_t>> started; // before and after
	std::vector<std::unique_ptr<BMessageRunner>> runners;
	for (const Plan& plan : plans) {
		BMessage tick(plan.what);
		const bigtime_t before = system_time();
		runners.push_back(
		    std::make_unique<BMessageRunner>(BMessenger(looper), &tick, plan.interval, plan.count));
		started[plan.what] = {before, system_time()};
	}
	for (const Plan& plan : plans)
		QM_WAIT_UNTIL(looper->CountOf(plan.what) == size_t(plan.count));
	snooze(20000);

	// The earliest and the latest time each tick may have been due.
	struct Due
	{
		bigtime_t earliest;
		bigtime_t latest;
	};
	std::map<uint32, int32> seen;
	std::vector<Due> dues;
	// A looper whose wake-up the machine held up past a whole interval takes
	// one of the ticks due and skips the rest, so the ticks after it are not
	// the ones counted here: the order is judged up to the first such tick.
	size_t judged = 0;
	bool heldUp = false;
	for (const auto& [what, time] : looper->Arrivals()) {
		const Plan* plan = NULL;
		for (const Plan& candidate : plans) {
			if (candidate.what == what)
				plan = &candidate;
		}
		ASSERT_NE(plan, nullptr);
		const int32 n = ++seen[what];
		const Due due = {started[what].first + n * plan->interval,
		                 started[what].second + n * plan->interval};
		EXPECT_GE(time, due.earliest) << "tick " << n << " of " << plan->interval;
		heldUp = heldUp || time >= due.latest + plan->interval;
		dues.push_back(due);
		if (!heldUp)
			judged = dues.size();
	}
	for (const Plan& plan : plans)
		EXPECT_EQ(seen[plan.what], plan.count) << plan.interval;
	// No tick comes after one that was surely due later than it.
	for (size_t i = 1; i < judged; i++) {
		for (size_t j = 0; j < i; j++)
			EXPECT_LE(dues[j].earliest, dues[i].latest) << "arrivals " << j << " and " << i;
	}
	QuitLooper(looper);
}

TEST(BMessageRunner, RepliesToTheTicksGoToTheReplyTarget)
{
	class Answerer : public BLooper
	{
	public:
		Answerer() : BLooper("answerer") { Run(); }
		void MessageReceived(BMessage* message) override { message->SendReply('answ'); }
	};
	Answerer* answerer = new Answerer;
	LogLooper* replies = new LogLooper;
	BMessage tick('runr');
	BMessageRunner runner(BMessenger(answerer), &tick, 2000, 3, BMessenger(replies));
	ASSERT_TRUE(replies->Log().WaitForCount(3));
	EXPECT_EQ(replies->Log().Codes(), std::vector<uint32>(3, 'answ'));
	QuitLooper(answerer);
	QuitLooper(replies);
}

TEST(BMessageRunner, EveryTickIsTheRunnersMessageWhateverTheHandlerDidWithTheLastOne)
{
	// The first tick is changed in place, the second taken by the handler,
	// the third used to receive a reply; every tick still arrives as the
	// runner's message, and the one taken stays as the handler left it.
	class Answerer : public BLooper
	{
	public:
		Answerer() : BLooper("answerer") { Run(); }
		void MessageReceived(BMessage* message) override { message->SendReply('answ'); }
	};
	struct Seen
	{
		uint32 what;
		int32 n;
		bool extra;
	};
	class Changer : public BLooper
	{
	public:
		explicit Changer(BLooper* answerer) : BLooper("changer"), fAnswerer(answerer) { Run(); }

		void MessageReceived(BMessage* message) override
		{
			std::lock_guard<std::mutex> guard(fMutex);
			fSeen.push_back(
			    Seen{message->what, message->GetInt32("n", -1), message->HasInt32("extra")});
			switch (fSeen.size()) {
			case 1:
				message->what = 'chgd';
				message->ReplaceInt32("n", 1);
				message->AddInt32("extra", 2);
				break;
			case 2:
				fKept.reset(DetachCurrentMessage());
				fKept->AddInt32("extra", 3);
				break;
			case 3: {
				BMessage ping('ping');
				fReplied = BMessenger(fAnswerer).SendMessage(&ping, message) == B_OK &&
				           message->what == 'answ';
				break;
			}
			}
		}

		std::vector<Seen> AllSeen()
		{
			std::lock_guard<std::mutex> guard(fMutex);
			return fSeen;
		}

		bool Replied()
		{
			std::lock_guard<std::mutex> guard(fMutex);
			return fReplied;
		}

		int32 KeptExtra()
		{
			std::lock_guard<std::mutex> guard(fMutex);
			return fKept ? fKept->GetInt32("extra", -1) : -1;
		}

	private:
		BLooper* fAnswerer;
		std::mutex fMutex;
		std::vector<Seen> fSeen;
		std::unique_ptr<BMessage> fKept;
		bool fReplied = false;
	};
	Answerer* answerer = new Answerer;
	Changer* changer = new Changer(answerer);
	BMessage tick('runr');
	tick.AddInt32("n", 9);
	BMessageRunner runner(BMessenger(changer), &tick, 2000, 6);
	QM_WAIT_UNTIL(changer->AllSeen().size() >= 6);
	std::vector<Seen> seen = changer->AllSeen();
	ASSERT_EQ(seen.size(), 6u);
	for (size_t i = 0; i < seen.size(); i++) {
		EXPECT_EQ(seen[i].what, uint32('runr')) << "tick " << i;
		EXPECT_EQ(seen[i].n, 9) << "tick " << i;
		EXPECT_FALSE(seen[i].extra) << "tick " << i;
	}
	EXPECT_TRUE(changer->Replied());
	EXPECT_EQ(changer->KeptExtra(), 3);
	QuitLooper(changer);
	QuitLooper(answerer);
}

} // namespace
