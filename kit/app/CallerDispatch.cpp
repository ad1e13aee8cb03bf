#include "app/CallerDispatch.h"

#include "LooperData.h"
#include "LooperHooks.h"
#include "LooperRegistry.h"

#include <Looper.h>
#include <OS.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

using kit::LooperRegistry;
using kit::LooperState;

namespace {

// The loopers that wait for CallerDispatch::DispatchQueued(), by token, in
// the order they started, and the thread running DispatchQueued() (-1 when
// none), which must not nest and runs on one thread at a time.
struct CallerDispatched
{
	std::mutex mutex;
	std::vector<int32> tokens;
	std::atomic<thread_id> dispatcher{-1};
};

CallerDispatched& CallerLoopers()
{
	static CallerDispatched* sLoopers = new CallerDispatched;
	return *sLoopers;
}

bool IsCallerDispatched(int32 token)
{
	CallerDispatched& callers = CallerLoopers();
	std::lock_guard<std::mutex> guard(callers.mutex);
	return std::find(callers.tokens.begin(), callers.tokens.end(), token) != callers.tokens.end();
}

bool Adopt(BLooper* looper)
{
	int32 token;
	if (!LooperRegistry::Default().StateFor(looper, &token))
		return false;
	CallerDispatched& callers = CallerLoopers();
	std::lock_guard<std::mutex> guard(callers.mutex);
	callers.tokens.push_back(token);
	return true;
}

// A full port of a looper in this mode empties only while some thread
// dispatches: the sender does it itself, as when it waits for a window. A
// sender inside a handler being dispatched cannot; one on another thread
// while the dispatching thread works tries again once it has.
kit::LooperHooks::RoomAnswer MakeRoom(int32 token)
{
	if (!IsCallerDispatched(token))
		return kit::LooperHooks::kNotAdopted;
	const thread_id dispatcher = CallerLoopers().dispatcher;
	if (dispatcher == find_thread(NULL))
		return kit::LooperHooks::kNoRoom;
	if (dispatcher >= 0) {
		snooze(100);
		return kit::LooperHooks::kRoomMade;
	}
	kit::CallerDispatch::DispatchQueued();
	return kit::LooperHooks::kRoomMade;
}

const kit::LooperHooks kCallerHooks = {Adopt, MakeRoom};

} // namespace

void kit::CallerDispatch::SetEnabled(bool enabled)
{
	SetLooperHooks(enabled ? &kCallerHooks : NULL);
}

bool kit::CallerDispatch::Enabled()
{
	return CurrentLooperHooks() == &kCallerHooks;
}

bool kit::CallerDispatch::Handles(const BLooper* looper)
{
	int32 token;
	if (looper == NULL || !LooperRegistry::Default().StateFor(looper, &token))
		return false;
	return IsCallerDispatched(token);
}

bool kit::CallerDispatch::DispatchQueued(int32 maxRounds)
{
	CallerDispatched& callers = CallerLoopers();
	const thread_id self = find_thread(NULL);
	thread_id none = -1;
	if (!callers.dispatcher.compare_exchange_strong(none, self))
		return false;
	LooperRegistry& registry = LooperRegistry::Default();
	bool quiet = false;
	std::vector<int32> tokens;
	for (int32 round = 0; round < maxRounds && !quiet; round++) {
		quiet = true;
		{
			std::lock_guard<std::mutex> guard(callers.mutex);
			tokens = callers.tokens;
		}
		for (int32 token : tokens) {
			BLooper* looper = NULL;
			std::shared_ptr<LooperState> state = registry.StateForToken(token, &looper);
			if (!state) {
				std::lock_guard<std::mutex> guard(callers.mutex);
				callers.tokens.erase(
				    std::find(callers.tokens.begin(), callers.tokens.end(), token));
				continue;
			}
			// Locked first, so that no other thread deletes the looper
			// while it is being run here.
			if (state->lock.Lock() != B_OK)
				continue;
			if (!state->TakeQueued(looper->fData->batch, looper->fData->spentTicks)) {
				state->lock.Unlock();
				continue;
			}
			quiet = false;
			// For the time of the batch this is the looper's thread: a
			// Quit() made by one of its handlers ends it after the message.
			state->thread = self;
			bool deleted = false;
			if (looper->_DispatchBatch(true, &deleted) || !deleted) {
				state->thread = -1;
				state->lock.Unlock();
			}
		}
	}
	callers.dispatcher = -1;
	return quiet;
}
