#include <MessageRunner.h>

#include <Application.h>
#include <Message.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

struct Runner
{
	BMessenger target;
	BMessage message;
	BMessenger replyTo;
	bigtime_t interval;
	int32 count; // still to send; -1 for ever
	bigtime_t next;
};

// The timer thread serving every runner. Each message is sent with the
// timer's mutex held, so that a runner removed under that mutex never sends
// again. Runners that fall due close together are served by one wake-up of
// the thread, and a runner that starts takes up the schedule of one with
// the same interval, so that windows opened one after another tick
// together instead of each waking the timer at a time of its own.
class Timer
{
public:
	static Timer& Default()
	{
		// Never destroyed: the thread runs until the process exits.
		static Timer* sTimer = new Timer;
		return *sTimer;
	}

	int32 Add(Runner runner)
	{
		std::lock_guard<std::mutex> guard(fMutex);
		runner.next = _FirstTime(runner.interval);
		if (!fStarted) {
			std::thread([this] { _Serve(); }).detach();
			fStarted = true;
		}
		int32 token = fNextToken++;
		fRunners.emplace(token, std::move(runner));
		fChanged.notify_one();
		return token;
	}

	void Remove(int32 token)
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fRunners.erase(token);
	}

	status_t SetInterval(int32 token, bigtime_t interval)
	{
		std::lock_guard<std::mutex> guard(fMutex);
		auto found = fRunners.find(token);
		if (found == fRunners.end())
			return B_BAD_VALUE;
		found->second.interval = interval;
		found->second.next = _FirstTime(interval, &found->second);
		fChanged.notify_one();
		return B_OK;
	}

	status_t SetCount(int32 token, int32 count)
	{
		std::lock_guard<std::mutex> guard(fMutex);
		auto found = fRunners.find(token);
		if (found == fRunners.end())
			return B_BAD_VALUE;
		if (count == 0)
			fRunners.erase(found);
		else
			found->second.count = count;
		return B_OK;
	}

	status_t GetInfo(int32 token, bigtime_t* interval, int32* count)
	{
		std::lock_guard<std::mutex> guard(fMutex);
		auto found = fRunners.find(token);
		if (found == fRunners.end())
			return B_BAD_VALUE;
		if (interval != NULL)
			*interval = found->second.interval;
		if (count != NULL)
			*count = found->second.count;
		return B_OK;
	}

private:
	// The longest a first message waits past its interval to share the
	// schedule of another runner.
	static constexpr bigtime_t kMaxAlignment = 100000;

	// When a runner of this interval starting now sends its first message:
	// one interval from now, or, when another runner (other than `self`)
	// of the same interval falls due a little after that, at that runner's
	// time, so that from then on both fire in one wake-up. The wait added
	// is less than one interval and at most kMaxAlignment; the first
	// message never comes sooner than one interval.
	bigtime_t _FirstTime(bigtime_t interval, const Runner* self = NULL) const
	{
		const bigtime_t earliest = system_time() + interval;
		const bigtime_t limit = std::min(interval - 1, kMaxAlignment);
		bigtime_t best = 0;
		bool aligned = false;
		for (const auto& [token, runner] : fRunners) {
			if (&runner == self || runner.interval != interval)
				continue;
			// How long after `earliest` the runner's schedule next comes.
			bigtime_t wait = (runner.next - earliest) % interval;
			if (wait < 0)
				wait += interval;
			if (wait <= limit && (!aligned || wait < best)) {
				best = wait;
				aligned = true;
			}
		}
		return earliest + best;
	}

	// How much later than its time a runner may fire, to go with another
	// one that falls due a little after it: a tenth of its interval, at
	// most 10 ms.
	static bigtime_t _Slack(const Runner& runner)
	{
		return std::min<bigtime_t>(runner.interval / 10, 10000);
	}

	// When the next wake-up is: the time of the runner due first, or, when
	// others fall due within its slack after it, the last of their times,
	// so that one wake-up serves them all. No runner fires before its time.
	bigtime_t _NextWakeUp() const
	{
		const Runner* first = NULL;
		for (const auto& [token, runner] : fRunners) {
			if (first == NULL || runner.next < first->next)
				first = &runner;
		}
		if (first == NULL)
			return B_INFINITE_TIMEOUT;
		const bigtime_t latest = first->next + _Slack(*first);
		bigtime_t wakeUp = first->next;
		for (const auto& [token, runner] : fRunners) {
			if (runner.next <= latest)
				wakeUp = std::max(wakeUp, runner.next);
		}
		return wakeUp;
	}

	void _Serve()
	{
		std::unique_lock<std::mutex> guard(fMutex);
		std::vector<int32> due;
		for (;;) {
			const bigtime_t wakeUp = _NextWakeUp();
			if (wakeUp == B_INFINITE_TIMEOUT) {
				fChanged.wait(guard);
				continue;
			}
			const bigtime_t now = system_time();
			if (wakeUp > now) {
				fChanged.wait_for(guard, std::chrono::microseconds(wakeUp - now));
				continue;
			}
			due.clear();
			for (const auto& [token, runner] : fRunners) {
				if (runner.next <= now)
					due.push_back(token);
			}
			for (int32 token : due)
				_Fire(fRunners.find(token), now);
		}
	}

	void _Fire(std::unordered_map<int32, Runner>::iterator entry, bigtime_t now)
	{
		Runner& runner = entry->second;
		// A target that is gone simply drops the tick. The one timer thread
		// serves every runner, so it never waits for room in a port: a
		// tick that finds its target's port full is skipped, and a runner
		// with a count does not count it, so that it still sends as many
		// messages as it was asked to.
		BMessage copy(runner.message);
		const bool skipped = runner.target.SendMessage(&copy, runner.replyTo, 0) == B_WOULD_BLOCK;
		if (!skipped && runner.count > 0 && --runner.count == 0) {
			fRunners.erase(entry);
			return;
		}
		// The next tick keeps to the original schedule; ticks missed while
		// the timer was held up are skipped rather than sent in a burst.
		runner.next += runner.interval;
		if (runner.next <= now)
			runner.next += ((now - runner.next) / runner.interval + 1) * runner.interval;
	}

	std::mutex fMutex;
	std::condition_variable fChanged;
	std::unordered_map<int32, Runner> fRunners;
	int32 fNextToken = 1;
	bool fStarted = false;
};

} // namespace

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
                               int32 count)
    : fToken(-1), fInitStatus(B_NO_INIT)
{
	_Init(target, message, interval, count, be_app_messenger);
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
                               int32 count, BMessenger replyTo)
    : fToken(-1), fInitStatus(B_NO_INIT)
{
	_Init(target, message, interval, count, replyTo);
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
                               int32 count)
    : fToken(-1), fInitStatus(B_NO_INIT)
{
	_Init(target, &message, interval, count, be_app_messenger);
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
                               int32 count, BMessenger replyTo)
    : fToken(-1), fInitStatus(B_NO_INIT)
{
	_Init(target, &message, interval, count, replyTo);
}

void BMessageRunner::_Init(BMessenger target, const BMessage* message, bigtime_t interval,
                           int32 count, BMessenger replyTo)
{
	if (message == NULL || interval <= 0 || count == 0 || count < -1) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	fToken = Timer::Default().Add(Runner{target, *message, replyTo, interval, count, 0});
	fInitStatus = B_OK;
}

BMessageRunner::~BMessageRunner()
{
	if (fToken >= 0)
		Timer::Default().Remove(fToken);
}

status_t BMessageRunner::InitCheck() const
{
	return fInitStatus;
}

status_t BMessageRunner::SetInterval(bigtime_t interval)
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (interval <= 0)
		return B_BAD_VALUE;
	return Timer::Default().SetInterval(fToken, interval);
}

status_t BMessageRunner::SetCount(int32 count)
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (count < -1)
		return B_BAD_VALUE;
	return Timer::Default().SetCount(fToken, count);
}

status_t BMessageRunner::GetInfo(bigtime_t* interval, int32* count) const
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	return Timer::Default().GetInfo(fToken, interval, count);
}
