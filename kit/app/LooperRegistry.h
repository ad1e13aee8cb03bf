#ifndef KIT_APP_LOOPER_REGISTRY_H
#define KIT_APP_LOOPER_REGISTRY_H

// The process's list of live loopers and handlers, and the delivery of
// messages into loopers' queues. Loopers and handlers are named by tokens
// that are never reused (a looper's token is its own handler token), so a
// messenger or a stale pointer to a looper that is gone finds nothing and
// fails cleanly.
//
// Each looper's lock and queue live in a LooperState shared by the looper
// and by whoever is using them at the moment (a thread waiting for the lock,
// a sender pushing a message): it is taken out of the registry under the
// registry's mutex, then used without it, so the looper may die meanwhile
// without anyone touching freed memory.
//
// Threads: every method may be called from any thread.

#include "LockState.h"
#include "WakeSignal.h"

#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <SupportDefs.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class BHandler;
class BLooper;

namespace kit {

enum
{
	kNullToken = -1,
	// Aims a message at the looper's preferred handler.
	kPreferredToken = -2
};

// A sender waiting for the reply to one message.
struct ReplySlot
{
	std::mutex mutex;
	std::condition_variable replied;
	std::unique_ptr<BMessage> reply;

	// Stores a copy of the reply and wakes the sender; false when a reply
	// was already given.
	bool Deliver(const BMessage& message);
};

// A looper's pending messages, which the queue owns until the looper takes
// them out.
typedef std::deque<std::unique_ptr<BMessage>> MessageQueue;

// Runners' ticks that a looper has dispatched and nobody detached, on their
// way back to their runners, which send them again instead of a new copy
// (LooperState::WaitAndSwap).
typedef std::vector<std::unique_ptr<BMessage>> SpentTicks;

// How far apart the ticks of runners of one interval aimed at different
// loopers are set (see BMessageRunner): enough that one looper's idle tick
// (some 50 microseconds of its thread's time, the wake-up included) is over
// before the next looper's starts, and little enough that a processor that
// serves both has not gone back to sleep in between.
const bigtime_t kRunnerStagger = 200;

// A message runner's schedule, kept by the port of the looper it aims at
// (LooperState), whose mutex guards the fields that change.
struct RunnerSchedule
{
	// Set when the runner starts, never changed.
	BMessage message;
	int32 handlerToken = kPreferredToken;
	// Where replies go; NULL for none.
	std::unique_ptr<BMessenger> replyTo;
	// The runner's own token, which its ticks carry.
	int32 token = 0;
	// A tick of this runner that has been dispatched and has come back, to
	// be sent again as the next one; NULL when there is none.
	std::unique_ptr<BMessage> spare;

	bigtime_t interval = 0;
	// The messages still to send; -1 for ever, 0 once the last has gone.
	int32 count = -1;
	// When the next tick is due.
	bigtime_t next = 0;
};

// A looper's lock and its port: the messages sent to it and not yet taken
// by its thread. The port holds at most `capacity` messages, as the
// platform's does; the looper takes all of them at once (into the batch it
// dispatches, the platform's message queue, which has no bound), so a
// port fills only while the looper is busy with a message, or while a
// sender outruns it. The looper also takes what waits before each message
// of a batch once a sender has found the port full, as the platform's
// looper empties its port between messages.
//
// Messages that on the platform come from the window server (input, the
// window's moves, resizes, activation and updates) never wait in a sender
// and are never lost: when the port is full they are held beside it, in
// order, as the server holds them, and the looper takes them right after
// the port's messages.
//
// The message runners aimed at the looper keep their schedules here, and
// no other thread sends their ticks: a tick takes its place in the port at
// the latest when it falls due and the looper's thread, waiting until the
// next tick of its runners, wakes for it, and sooner when anyone touches
// the port after its time (a sender, the looper taking its port, a runner
// changed), so that it comes after every message sent before it was due
// and before every one sent after. So a tick costs the looper's thread one
// wake-up and no other thread anything. Each tick finds room or not as one
// sent at its time would: the ticks that fell due while the looper was
// busy (or not yet running) each take their place, and those that find the
// port full are skipped and not counted; of ticks that fell due while the
// looper waited, its one wake-up takes one and skips the rest, as a timer
// held up would, rather than sending a burst.
struct LooperState
{
	LockState lock;
	std::atomic<thread_id> thread{-1};
	// Set before the looper is registered, never changed afterwards.
	int32 capacity = 1;

	// Whether the calling thread keeps the looper from taking its port
	// (it is the looper's thread, or holds its lock): a message or room
	// it waited for could then never come.
	bool HeldUpByCaller() const { return thread == find_thread(NULL) || lock.IsLockedByCaller(); }

	// Takes the message over and appends it when the port has room (B_OK).
	// A full port makes the caller wait up to `timeout` for room
	// (B_TIMED_OUT), or, with a timeout of 0, answers B_WOULD_BLOCK at once.
	// B_BAD_PORT_ID when the port is closed. On failure the message stays
	// with the caller.
	status_t Push(std::unique_ptr<BMessage>& message, bigtime_t timeout);
	// Appends the message whatever the port holds (see above); false when
	// the port is closed.
	bool PushHeld(std::unique_ptr<BMessage>& message);
	// Waits for messages, then moves every pending one into `batch`.
	// Returns with an empty batch when woken by Wake(); false once closed.
	// The ticks in `spent` go back to their runners first (those whose
	// runner is gone, or has one back already, are deleted), and `spent`
	// is left empty.
	bool WaitAndSwap(MessageQueue& batch, SpentTicks& spent);
	// Appends every pending message to `batch` without waiting; false when
	// there is none or the port is closed. `spent` as in WaitAndSwap().
	bool TakeQueued(MessageQueue& batch, SpentTicks& spent);
	// Whether a sender has found the port full since the looper last took
	// its messages. Read by the looper's thread between messages.
	bool RoomWanted() const { return fRoomWanted.load(std::memory_order_relaxed); }
	void Wake();
	// Deletes the pending messages and refuses new ones. Ticks of runners
	// aimed at a closed port are dropped, and counted as sent.
	void Close();
	bool IsMessageWaiting();

	// Start and stop serving a runner. RemoveRunner returns once no tick of
	// it can enter the port any more.
	void AddRunner(RunnerSchedule* runner);
	void RemoveRunner(RunnerSchedule* runner);
	// Runs `change` with the port's mutex held, once every tick due until
	// now has taken its place in the port; the looper's thread then waits
	// for the new schedule.
	void ChangeRunners(const std::function<void()>& change);

private:
	bool _Full() const { return !fHeld.empty() || int32(fQueue.size()) >= capacity; }
	// Puts the ticks due by now into the port (see above); whether any
	// entered it.
	bool _SettleLocked();
	bool _SettleLocked(bigtime_t now);
	// Finds the next tick due and when the looper's thread wakes for it.
	void _RescheduleLocked();
	// Moves the port's messages, then the held ones, to the end of `batch`;
	// whether senders wait for the room this makes.
	bool _TakeLocked(MessageQueue& batch);
	// Hands each tick in `spent` to its runner, when it is still served
	// here and has none back; the rest stay in `spent`.
	void _ReturnLocked(SpentTicks& spent);
	void _RoomMade(bool sendersWait);

	std::mutex fMutex;
	WakeSignal fArrived;
	std::condition_variable fRoom;
	MessageQueue fQueue;
	MessageQueue fHeld;
	int32 fWaitingSenders = 0;
	std::atomic<bool> fRoomWanted{false};
	bool fClosed = false;
	bool fWoken = false;

	std::vector<RunnerSchedule*> fRunners;
	// The earliest tick due of any runner, and when the looper's thread
	// wakes to take it: later when other ticks fall due a little after it,
	// so that one wake-up serves them all.
	bigtime_t fFirstDue = B_INFINITE_TIMEOUT;
	bigtime_t fWakeUp = B_INFINITE_TIMEOUT;
	// Since when the looper's thread has waited for messages without a
	// break; B_INFINITE_TIMEOUT while it does not wait.
	bigtime_t fWaitingSince = B_INFINITE_TIMEOUT;
};

// How a message enters a looper's port (LooperRegistry::Deliver).
struct Delivery
{
	explicit Delivery(bigtime_t timeout, bool fromServer = false)
	    : timeout(timeout), fromServer(fromServer)
	{
	}

	// How long a sender waits for room in a full port.
	bigtime_t timeout;
	// A message the window server's side sends: held beside a full port.
	bool fromServer;
};

class LooperRegistry
{
public:
	static LooperRegistry& Default();

	int32 NewToken();

	void AddHandler(BHandler* handler);
	void RemoveHandler(BHandler* handler);
	// Records which looper (kNullToken: none) the handler belongs to.
	void SetHandlerLooper(BHandler* handler, int32 looperToken);
	// The token of the handler's looper, or kNullToken.
	int32 LooperTokenOf(int32 handlerToken);

	void AddLooper(BLooper* looper, std::shared_ptr<LooperState> state);
	void RemoveLooper(BLooper* looper);

	// The live looper's state (and token), or NULL.
	std::shared_ptr<LooperState> StateFor(const BLooper* looper, int32* token = NULL);
	std::shared_ptr<LooperState> StateForToken(int32 looperToken, BLooper** looper = NULL);
	// Whether the target names a live looper and, unless it is the
	// preferred handler, a handler that belongs to it; the handler (NULL for
	// the preferred one) and the looper.
	bool Resolve(int32 looperToken, int32 handlerToken, BHandler** handler, BLooper** looper);
	BLooper* LooperForThread(thread_id thread);
	// Whether the calling thread holds the lock of the looper, which has to
	// be alive.
	static bool IsLockedByCaller(const BLooper* looper);

	// Copies the message into the looper's port aimed at the handler.
	// B_BAD_PORT_ID when the looper is gone or quitting; `badHandler` when
	// the handler does not belong to it; B_WOULD_BLOCK or B_TIMED_OUT when
	// the port stays full (see LooperState::Push). A sender that could
	// never see room (the looper's own thread, or a thread that holds the
	// looper's lock, which the looper needs before it takes its port again)
	// does not wait: with an infinite timeout its message waits beside the
	// port as the server's do, with another it gets B_WOULD_BLOCK at once.
	status_t Deliver(int32 looperToken, int32 handlerToken, const BMessage& message,
	                 const BMessenger* replyTo, std::shared_ptr<ReplySlot> replySlot, bool isReply,
	                 status_t badHandler, const Delivery& delivery);
	// Sends on behalf of the window server: never waits, never refused for
	// a full port (see LooperState).
	status_t DeliverFromServer(const BMessenger& target, const BMessage& message);

	// The port of the looper the messenger aims at (NULL when it is gone),
	// and the handler it names.
	std::shared_ptr<LooperState> PortOf(const BMessenger& target, int32* handlerToken);
	// A copy of the message as it enters a port, aimed at the handler.
	static std::unique_ptr<BMessage> Addressed(const BMessage& message, int32 handlerToken,
	                                           const BMessenger* replyTo);
	// The runner's next tick as it enters its target's port: the tick that
	// came back (its spare), made again as the runner's message, or a new
	// copy. Either carries the runner's token.
	static std::unique_ptr<BMessage> Tick(RunnerSchedule& runner);
	// The token of the runner whose tick the message is, or 0.
	static int32 RunnerOf(const BMessage& message);

private:
	status_t _WaitForRoom(int32 looperToken, LooperState& state, std::unique_ptr<BMessage>& message,
	                      bigtime_t timeout);

	struct LooperEntry
	{
		BLooper* looper;
		std::shared_ptr<LooperState> state;
	};

	std::mutex fMutex;
	std::atomic<int32> fNextToken{1};
	std::unordered_map<int32, LooperEntry> fLoopers;
	std::unordered_map<const BLooper*, int32> fLooperTokens;
	// Handler token -> the token of the looper it belongs to.
	std::unordered_map<int32, int32> fHandlerLoopers;
	std::unordered_map<int32, BHandler*> fHandlers;
};

} // namespace kit

#endif
