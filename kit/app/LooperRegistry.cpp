#include "LooperRegistry.h"

#include "LooperData.h"
#include "LooperHooks.h"
#include "MessageData.h"

#include <Handler.h>
#include <Looper.h>

#include <algorithm>
#include <chrono>
#include <iterator>

namespace kit {

bool ReplySlot::Deliver(const BMessage& message)
{
	std::unique_ptr<BMessage> copy(new BMessage(message));
	std::lock_guard<std::mutex> guard(mutex);
	if (reply)
		return false;
	reply = std::move(copy);
	replied.notify_all();
	return true;
}

status_t LooperState::Push(std::unique_ptr<BMessage>& message, bigtime_t timeout)
{
	{
		std::unique_lock<std::mutex> guard(fMutex);
		if (fClosed)
			return B_BAD_PORT_ID;
		// Ticks due before this message come before it.
		_SettleLocked();
		if (_Full()) {
			fRoomWanted.store(true, std::memory_order_relaxed);
			if (timeout <= 0)
				return B_WOULD_BLOCK;
			auto room = [this] { return fClosed || !_Full(); };
			bool roomMade = true;
			fWaitingSenders++;
			if (timeout == B_INFINITE_TIMEOUT)
				fRoom.wait(guard, room);
			else
				roomMade = fRoom.wait_for(guard, std::chrono::microseconds(timeout), room);
			fWaitingSenders--;
			if (fClosed)
				return B_BAD_PORT_ID;
			if (!roomMade)
				return B_TIMED_OUT;
		}
		fQueue.push_back(std::move(message));
	}
	// Told once the mutex is free, so that the looper's thread, woken,
	// takes it at once instead of going back to sleep until this thread
	// lets go of it (a futex call on each side for every message).
	fArrived.Notify();
	return B_OK;
}

bool LooperState::PushHeld(std::unique_ptr<BMessage>& message)
{
	{
		std::lock_guard<std::mutex> guard(fMutex);
		if (fClosed)
			return false;
		_SettleLocked();
		if (_Full()) {
			fRoomWanted.store(true, std::memory_order_relaxed);
			fHeld.push_back(std::move(message));
		} else
			fQueue.push_back(std::move(message));
	}
	fArrived.Notify();
	return true;
}

bool LooperState::_TakeLocked(MessageQueue& batch)
{
	fRoomWanted.store(false, std::memory_order_relaxed);
	if (batch.empty())
		batch.swap(fQueue);
	else {
		std::move(fQueue.begin(), fQueue.end(), std::back_inserter(batch));
		fQueue.clear();
	}
	if (!fHeld.empty()) {
		std::move(fHeld.begin(), fHeld.end(), std::back_inserter(batch));
		fHeld.clear();
	}
	return fWaitingSenders > 0;
}

void LooperState::_RoomMade(bool sendersWait)
{
	if (sendersWait)
		fRoom.notify_all();
}

void LooperState::_ReturnLocked(SpentTicks& spent)
{
	for (std::unique_ptr<BMessage>& tick : spent) {
		const int32 token = LooperRegistry::RunnerOf(*tick);
		for (RunnerSchedule* runner : fRunners) {
			if (runner->token == token) {
				if (!runner->spare)
					runner->spare = std::move(tick);
				break;
			}
		}
	}
}

bool LooperState::WaitAndSwap(MessageQueue& batch, SpentTicks& spent)
{
	std::unique_lock<std::mutex> guard(fMutex);
	if (!spent.empty())
		_ReturnLocked(spent);
	for (bool first = true;; first = false) {
		if (fClosed)
			return false;
		// Once waiting, the thread takes ticks when it wakes for them (a
		// sender puts those due before its message into the port itself);
		// woken before that, it waits on.
		const bigtime_t now = system_time();
		if (first || now >= fWakeUp)
			_SettleLocked(now);
		if (fWoken || !fQueue.empty() || !fHeld.empty())
			break;
		if (fWaitingSince == B_INFINITE_TIMEOUT)
			fWaitingSince = now;
		// Until a message comes, or the next tick of the looper's runners:
		// the thread wakes for that by itself.
		fArrived.Wait(guard, fWakeUp);
	}
	fWaitingSince = B_INFINITE_TIMEOUT;
	fWoken = false;
	const bool sendersWait = _TakeLocked(batch);
	guard.unlock();
	// Those not taken back, deleted without the mutex.
	spent.clear();
	_RoomMade(sendersWait);
	return true;
}

bool LooperState::TakeQueued(MessageQueue& batch, SpentTicks& spent)
{
	std::unique_lock<std::mutex> guard(fMutex);
	if (!spent.empty())
		_ReturnLocked(spent);
	if (!fClosed)
		_SettleLocked();
	if (fClosed || (fQueue.empty() && fHeld.empty())) {
		guard.unlock();
		spent.clear();
		return false;
	}
	const bool sendersWait = _TakeLocked(batch);
	guard.unlock();
	spent.clear();
	_RoomMade(sendersWait);
	return true;
}

void LooperState::Wake()
{
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fWoken = true;
	}
	fArrived.Notify();
}

void LooperState::Close()
{
	MessageQueue pending;
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fClosed = true;
		pending.swap(fQueue);
		std::move(fHeld.begin(), fHeld.end(), std::back_inserter(pending));
		fHeld.clear();
		fArrived.Notify();
		fRoom.notify_all();
	}
	// Deleted outside the mutex: a message whose sender waits answers it
	// with B_NO_REPLY as it goes.
	pending.clear();
}

bool LooperState::IsMessageWaiting()
{
	bool settled;
	bool waiting;
	{
		std::lock_guard<std::mutex> guard(fMutex);
		settled = _SettleLocked();
		waiting = !fQueue.empty() || !fHeld.empty();
	}
	if (settled)
		fArrived.Notify();
	return waiting;
}

void LooperState::AddRunner(RunnerSchedule* runner)
{
	ChangeRunners([this, runner] { fRunners.push_back(runner); });
}

void LooperState::RemoveRunner(RunnerSchedule* runner)
{
	ChangeRunners([this, runner] {
		fRunners.erase(std::remove(fRunners.begin(), fRunners.end(), runner), fRunners.end());
	});
}

void LooperState::ChangeRunners(const std::function<void()>& change)
{
	bool wake;
	{
		std::lock_guard<std::mutex> guard(fMutex);
		const bigtime_t wakeUp = fWakeUp;
		wake = _SettleLocked(system_time());
		change();
		_RescheduleLocked();
		// A thread waiting for a later time than now needed learns of it;
		// one that wakes too early waits on.
		wake = wake || fWakeUp < wakeUp;
	}
	if (wake)
		fArrived.Notify();
}

bool LooperState::_SettleLocked()
{
	if (fFirstDue == B_INFINITE_TIMEOUT)
		return false;
	return _SettleLocked(system_time());
}

bool LooperState::_SettleLocked(bigtime_t now)
{
	if (now < fFirstDue)
		return false;
	// The ticks due, one at a time in the order of their times.
	auto earliest = [this, now] {
		RunnerSchedule* first = NULL;
		for (RunnerSchedule* runner : fRunners) {
			if (runner->count != 0 && runner->next <= now &&
			    (first == NULL || runner->next < first->next))
				first = runner;
		}
		return first;
	};
	// How many more of the runner's ticks fell due after its next one, up to now.
	auto after = [now](const RunnerSchedule& runner) {
		return (now - runner.next) / runner.interval;
	};
	bool entered = false;
	while (RunnerSchedule* runner = earliest()) {
		if (fClosed) {
			// A target that is gone drops its ticks; they count as sent.
			const int64 ticks = after(*runner) + 1;
			if (runner->count > 0)
				runner->count = int32(std::max<int64>(0, runner->count - ticks));
			runner->next += ticks * runner->interval;
			continue;
		}
		if (_Full()) {
			// Every tick due finds the port full, as nothing takes the
			// port's messages meanwhile: each is skipped and not counted,
			// so that a runner still sends as many messages as it was
			// asked to.
			fRoomWanted.store(true, std::memory_order_relaxed);
			for (RunnerSchedule* skipped : fRunners) {
				if (skipped->count != 0 && skipped->next <= now)
					skipped->next += (after(*skipped) + 1) * skipped->interval;
			}
			break;
		}
		fQueue.push_back(LooperRegistry::Tick(*runner));
		entered = true;
		if (runner->count > 0)
			runner->count--;
		// A tick that fell due while the looper was busy takes its place
		// in the port as it would have at its time, and so does each one
		// after it; of ticks that fell due while the looper waited, its
		// wake-up takes one and skips the rest.
		const bool waited = fWaitingSince != B_INFINITE_TIMEOUT && runner->next > fWaitingSince;
		runner->next += (waited ? after(*runner) + 1 : 1) * runner->interval;
	}
	_RescheduleLocked();
	return entered;
}

namespace {

// How much later than its time a tick may come, to go with another one
// that falls due a little after it: a tenth of its interval, at most 10 ms.
bigtime_t Slack(const RunnerSchedule& runner)
{
	return std::min<bigtime_t>(runner.interval / 10, 10000);
}

} // namespace

void LooperState::_RescheduleLocked()
{
	const RunnerSchedule* first = NULL;
	for (const RunnerSchedule* runner : fRunners) {
		if (runner->count != 0 && (first == NULL || runner->next < first->next))
			first = runner;
	}
	if (first == NULL) {
		fFirstDue = fWakeUp = B_INFINITE_TIMEOUT;
		return;
	}
	fFirstDue = first->next;
	const bigtime_t latest = first->next + Slack(*first);
	fWakeUp = first->next;
	for (const RunnerSchedule* runner : fRunners) {
		if (runner->count != 0 && runner->next <= latest)
			fWakeUp = std::max(fWakeUp, runner->next);
	}
}

LooperRegistry& LooperRegistry::Default()
{
	// Never destroyed: timer and looper threads may still use it while the
	// process exits.
	static LooperRegistry* sRegistry = new LooperRegistry;
	return *sRegistry;
}

int32 LooperRegistry::NewToken()
{
	return fNextToken.fetch_add(1);
}

void LooperRegistry::AddHandler(BHandler* handler)
{
	std::lock_guard<std::mutex> guard(fMutex);
	fHandlers[handler->fToken] = handler;
	fHandlerLoopers[handler->fToken] = kNullToken;
}

void LooperRegistry::RemoveHandler(BHandler* handler)
{
	std::lock_guard<std::mutex> guard(fMutex);
	fHandlers.erase(handler->fToken);
	fHandlerLoopers.erase(handler->fToken);
}

void LooperRegistry::SetHandlerLooper(BHandler* handler, int32 looperToken)
{
	std::lock_guard<std::mutex> guard(fMutex);
	fHandlerLoopers[handler->fToken] = looperToken;
}

int32 LooperRegistry::LooperTokenOf(int32 handlerToken)
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto found = fHandlerLoopers.find(handlerToken);
	return found == fHandlerLoopers.end() ? kNullToken : found->second;
}

void LooperRegistry::AddLooper(BLooper* looper, std::shared_ptr<LooperState> state)
{
	std::lock_guard<std::mutex> guard(fMutex);
	int32 token = looper->fToken;
	fLoopers[token] = LooperEntry{looper, std::move(state)};
	fLooperTokens[looper] = token;
	fHandlerLoopers[token] = token;
}

void LooperRegistry::RemoveLooper(BLooper* looper)
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto found = fLooperTokens.find(looper);
	if (found == fLooperTokens.end())
		return;
	fLoopers.erase(found->second);
	fLooperTokens.erase(found);
}

std::shared_ptr<LooperState> LooperRegistry::StateFor(const BLooper* looper, int32* token)
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto found = fLooperTokens.find(looper);
	if (found == fLooperTokens.end())
		return nullptr;
	if (token != NULL)
		*token = found->second;
	return fLoopers[found->second].state;
}

std::shared_ptr<LooperState> LooperRegistry::StateForToken(int32 looperToken, BLooper** looper)
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto found = fLoopers.find(looperToken);
	if (found == fLoopers.end())
		return nullptr;
	if (looper != NULL)
		*looper = found->second.looper;
	return found->second.state;
}

bool LooperRegistry::Resolve(int32 looperToken, int32 handlerToken, BHandler** handler,
                             BLooper** looper)
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto foundLooper = fLoopers.find(looperToken);
	if (foundLooper == fLoopers.end())
		return false;
	BHandler* target = NULL;
	if (handlerToken != kPreferredToken) {
		auto owner = fHandlerLoopers.find(handlerToken);
		if (owner == fHandlerLoopers.end() || owner->second != looperToken)
			return false;
		target = fHandlers[handlerToken];
	}
	if (handler != NULL)
		*handler = target;
	if (looper != NULL)
		*looper = foundLooper->second.looper;
	return true;
}

bool LooperRegistry::IsLockedByCaller(const BLooper* looper)
{
	return looper->fData->state->lock.IsLockedByCaller();
}

BLooper* LooperRegistry::LooperForThread(thread_id thread)
{
	std::lock_guard<std::mutex> guard(fMutex);
	for (auto& entry : fLoopers) {
		if (entry.second.state->thread == thread)
			return entry.second.looper;
	}
	return NULL;
}

status_t LooperRegistry::Deliver(int32 looperToken, int32 handlerToken, const BMessage& message,
                                 const BMessenger* replyTo, std::shared_ptr<ReplySlot> replySlot,
                                 bool isReply, status_t badHandler, const Delivery& delivery)
{
	std::shared_ptr<LooperState> state;
	{
		std::lock_guard<std::mutex> guard(fMutex);
		auto found = fLoopers.find(looperToken);
		if (found == fLoopers.end())
			return B_BAD_PORT_ID;
		if (handlerToken != kPreferredToken) {
			auto owner = fHandlerLoopers.find(handlerToken);
			if (owner == fHandlerLoopers.end() || owner->second != looperToken)
				return badHandler;
		}
		state = found->second.state;
	}

	std::unique_ptr<BMessage> copy =
	    Addressed(message, handlerToken, replyTo != NULL && replyTo->IsValid() ? replyTo : NULL);
	copy->fData->replySlot = std::move(replySlot);
	copy->fIsReply = isReply;
	status_t status;
	if (delivery.fromServer)
		status = state->PushHeld(copy) ? B_OK : B_BAD_PORT_ID;
	else {
		status = state->Push(copy, 0);
		if (status == B_WOULD_BLOCK && delivery.timeout > 0)
			status = _WaitForRoom(looperToken, *state, copy, delivery.timeout);
	}
	if (status != B_OK) {
		// Not delivered after all: the sender learns it from the result,
		// not from a B_NO_REPLY.
		copy->fWasDelivered = false;
		return status;
	}
	return B_OK;
}

std::unique_ptr<BMessage> LooperRegistry::Addressed(const BMessage& message, int32 handlerToken,
                                                    const BMessenger* replyTo)
{
	auto copy = std::make_unique<BMessage>(message);
	copy->fTargetToken = handlerToken;
	copy->fTargetPreferred = handlerToken == kPreferredToken;
	if (replyTo != NULL)
		copy->fReplyTo = new BMessenger(*replyTo);
	copy->fWasDelivered = true;
	return copy;
}

std::unique_ptr<BMessage> LooperRegistry::Tick(RunnerSchedule& runner)
{
	std::unique_ptr<BMessage> tick = std::move(runner.spare);
	if (!tick) {
		tick = Addressed(runner.message, runner.handlerToken, runner.replyTo.get());
		tick->fData->runnerToken = runner.token;
		return tick;
	}
	// The handler may have changed what it was given, and replied to it:
	// the tick becomes the runner's message again. Its target and reply
	// target are as the runner delivered it, as a message used to receive
	// a reply stops being a tick (BMessage::_ClearDelivery).
	tick->what = runner.message.what;
	if (!tick->fData->fields.empty() || !runner.message.fData->fields.empty())
		static_cast<MessageFields&>(*tick->fData) = *runner.message.fData;
	tick->fReplySent = false;
	return tick;
}

int32 LooperRegistry::RunnerOf(const BMessage& message)
{
	return message.fData->runnerToken;
}

std::shared_ptr<LooperState> LooperRegistry::PortOf(const BMessenger& target, int32* handlerToken)
{
	*handlerToken = target.fHandlerToken;
	return StateForToken(target.fLooperToken);
}

status_t LooperRegistry::_WaitForRoom(int32 looperToken, LooperState& state,
                                      std::unique_ptr<BMessage>& message, bigtime_t timeout)
{
	// The looper takes its port on its own thread, and only between
	// messages, which it handles with its lock held: neither its own thread
	// nor a holder of that lock would ever see room, and neither would a
	// handler run by a test driver that dispatches on its own thread.
	bool roomCanCome = true;
	if (const LooperHooks* hooks = CurrentLooperHooks()) {
		bool asked = true;
		while (asked) {
			switch (hooks->makeRoom(looperToken)) {
			case LooperHooks::kNotAdopted:
				asked = false;
				break;
			case LooperHooks::kNoRoom:
				roomCanCome = false;
				asked = false;
				break;
			case LooperHooks::kRoomMade: {
				const status_t status = state.Push(message, 0);
				if (status != B_WOULD_BLOCK)
					return status;
				break;
			}
			}
		}
	}
	if (roomCanCome)
		roomCanCome = !state.HeldUpByCaller();
	if (roomCanCome)
		return state.Push(message, timeout);
	// The platform would wait for ever here. A sender prepared to wait for
	// ever is sure of delivery, so the message waits beside the port, as
	// the server's do, and is neither lost nor a deadlock; a sender with a
	// timeout learns at once that no room will come.
	if (timeout == B_INFINITE_TIMEOUT)
		return state.PushHeld(message) ? B_OK : B_BAD_PORT_ID;
	return B_WOULD_BLOCK;
}

status_t LooperRegistry::DeliverFromServer(const BMessenger& target, const BMessage& message)
{
	return Deliver(target.fLooperToken, target.fHandlerToken, message, NULL, nullptr, false,
	               B_BAD_HANDLER, Delivery(0, true));
}

} // namespace kit
