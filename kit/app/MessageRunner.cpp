#include <MessageRunner.h>

#include <Application.h>
#include <Message.h>

#include "LooperRegistry.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

using kit::kRunnerStagger;
using kit::LooperRegistry;
using kit::LooperState;
using kit::RunnerSchedule;

namespace {

// Every runner of the process by token. A runner's schedule is kept by the
// port of the looper it aims at, whose own thread takes its ticks (see
// LooperState): no thread of the kit sends them, and the book is used only
// when a runner starts, changes or stops. Every target is a looper of this
// process; a runner whose target is already gone is kept by a port closed
// from the start, which drops its ticks.
//
// A runner that starts takes up the schedule of one with the same
// interval, so that windows opened one after another tick together: a
// runner aimed at the same looper at the same moments, so that one wake-up
// of its thread serves both; runners aimed at other loopers each
// kRunnerStagger after the last. Loopers' threads that all woke at the same
// moment would run at once and slow one another (ten idle windows cost
// about a quarter more that way), while threads that share a processor
// still find it awake.
class RunnerBook
{
public:
	static RunnerBook& Default()
	{
		// Never destroyed: loopers may still stop their runners while the
		// process exits.
		static RunnerBook* sBook = new RunnerBook;
		return *sBook;
	}

	int32 Add(const BMessenger& target, const BMessage& message, bigtime_t interval, int32 count,
	          const BMessenger& replyTo)
	{
		auto schedule = std::make_unique<RunnerSchedule>();
		schedule->message = message;
		// A reply target that is gone already is none.
		if (replyTo.IsValid())
			schedule->replyTo = std::make_unique<BMessenger>(replyTo);
		schedule->interval = interval;
		schedule->count = count;
		std::shared_ptr<LooperState> port =
		    LooperRegistry::Default().PortOf(target, &schedule->handlerToken);
		if (!port) {
			port = std::make_shared<LooperState>();
			port->Close();
		}

		std::lock_guard<std::mutex> guard(fMutex);
		schedule->next = _FirstTime(interval, port.get());
		const int32 token = fNextToken++;
		schedule->token = token;
		Entry& entry = fRunners[token];
		entry.interval = interval;
		entry.phase = schedule->next % interval;
		entry.port = std::move(port);
		entry.schedule = std::move(schedule);
		entry.port->AddRunner(entry.schedule.get());
		return token;
	}

	void Remove(int32 token)
	{
		std::lock_guard<std::mutex> guard(fMutex);
		auto found = fRunners.find(token);
		if (found == fRunners.end())
			return;
		found->second.port->RemoveRunner(found->second.schedule.get());
		fRunners.erase(found);
	}

	status_t SetInterval(int32 token, bigtime_t interval)
	{
		return _ChangeLive(token, [&](Entry& entry, RunnerSchedule& schedule) {
			schedule.interval = interval;
			schedule.next = _FirstTime(interval, entry.port.get(), &entry);
			entry.interval = interval;
			entry.phase = schedule.next % interval;
		});
	}

	status_t SetCount(int32 token, int32 count)
	{
		return _ChangeLive(token,
		                   [&](Entry&, RunnerSchedule& schedule) { schedule.count = count; });
	}

	status_t GetInfo(int32 token, bigtime_t* interval, int32* count)
	{
		return _ChangeLive(token, [&](Entry&, RunnerSchedule& schedule) {
			if (interval != NULL)
				*interval = schedule.interval;
			if (count != NULL)
				*count = schedule.count;
		});
	}

private:
	struct Entry
	{
		std::unique_ptr<RunnerSchedule> schedule;
		// The target's port, which keeps the schedule and guards it.
		std::shared_ptr<LooperState> port;
		// The runner's interval and the time of its ticks modulo it; the
		// schedule's own fields belong to the port's mutex.
		bigtime_t interval = 0;
		bigtime_t phase = 0;
	};

	Entry* _Find(int32 token)
	{
		auto found = fRunners.find(token);
		return found != fRunners.end() ? &found->second : NULL;
	}

	// Runs change(entry, schedule) on the runner's schedule, brought up to
	// now, while the runner still has messages to send; B_BAD_VALUE for a
	// runner that is gone, or that sent its last message.
	template <typename Change> status_t _ChangeLive(int32 token, Change change)
	{
		std::lock_guard<std::mutex> guard(fMutex);
		Entry* entry = _Find(token);
		if (entry == NULL)
			return B_BAD_VALUE;
		status_t status = B_OK;
		entry->port->ChangeRunners([&] {
			if (entry->schedule->count == 0)
				status = B_BAD_VALUE;
			else
				change(*entry, *entry->schedule);
		});
		return status;
	}

	// The longest a first message waits past its interval to share the
	// schedule of another runner.
	static constexpr bigtime_t kMaxAlignment = 100000;

	// When a runner of this interval aimed at `port` starting now sends its
	// first message: one interval from now, or, when another runner (other
	// than `self`) of the same interval falls due a little after that, at
	// that runner's time, so that from then on both tick at the same
	// moments; or, when a runner of another looper ticks then, at the first
	// moment kRunnerStagger apart from there that no runner of another
	// looper takes. The wait added is less than one interval; the first
	// message never comes sooner than one interval.
	bigtime_t _FirstTime(bigtime_t interval, const LooperState* port,
	                     const Entry* self = NULL) const
	{
		const bigtime_t earliest = system_time() + interval;
		const bigtime_t limit = std::min(interval - 1, kMaxAlignment);
		bigtime_t best = 0;
		bool aligned = false;
		for (const auto& [token, entry] : fRunners) {
			if (&entry == self || entry.interval != interval)
				continue;
			// How long after `earliest` the runner's schedule next comes.
			const bigtime_t wait = _After(entry.phase, earliest, interval);
			if (wait <= limit && (!aligned || wait < best)) {
				best = wait;
				aligned = true;
			}
		}
		if (!aligned)
			return earliest;
		while (best + kRunnerStagger < interval &&
		       _TakenByOtherLooper(earliest + best, interval, port, self))
			best += kRunnerStagger;
		return earliest + best;
	}

	// How long after `time` the schedule of this phase next comes.
	static bigtime_t _After(bigtime_t phase, bigtime_t time, bigtime_t interval)
	{
		const bigtime_t wait = (phase - time) % interval;
		return wait < 0 ? wait + interval : wait;
	}

	// Whether a runner of this interval aimed at a looper other than
	// `port` ticks less than kRunnerStagger before or after `time`.
	bool _TakenByOtherLooper(bigtime_t time, bigtime_t interval, const LooperState* port,
	                         const Entry* self) const
	{
		for (const auto& [token, entry] : fRunners) {
			if (&entry == self || entry.interval != interval || entry.port.get() == port)
				continue;
			const bigtime_t after = _After(entry.phase, time, interval);
			if (std::min(after, interval - after) < kRunnerStagger)
				return true;
		}
		return false;
	}

	std::mutex fMutex;
	std::unordered_map<int32, Entry> fRunners;
	int32 fNextToken = 1;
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
	fToken = RunnerBook::Default().Add(target, *message, interval, count, replyTo);
	fInitStatus = B_OK;
}

BMessageRunner::~BMessageRunner()
{
	if (fToken >= 0)
		RunnerBook::Default().Remove(fToken);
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
	return RunnerBook::Default().SetInterval(fToken, interval);
}

status_t BMessageRunner::SetCount(int32 count)
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (count < -1)
		return B_BAD_VALUE;
	return RunnerBook::Default().SetCount(fToken, count);
}

status_t BMessageRunner::GetInfo(bigtime_t* interval, int32* count) const
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	return RunnerBook::Default().GetInfo(fToken, interval, count);
}
