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

#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <SupportDefs.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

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
struct LooperState
{
	LockState lock;
	std::atomic<thread_id> thread{-1};
	// Set before the looper is registered, never changed afterwards.
	int32 capacity = 1;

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
	bool WaitAndSwap(MessageQueue& batch);
	// Appends every pending message to `batch` without waiting; false when
	// there is none or the port is closed.
	bool TakeQueued(MessageQueue& batch);
	// Whether a sender has found the port full since the looper last took
	// its messages. Read by the looper's thread between messages.
	bool RoomWanted() const { return fRoomWanted.load(std::memory_order_relaxed); }
	void Wake();
	// Deletes the pending messages and refuses new ones.
	void Close();
	bool IsMessageWaiting();

private:
	bool _Full() const { return !fHeld.empty() || int32(fQueue.size()) >= capacity; }
	// Moves the port's messages, then the held ones, to the end of `batch`;
	// whether senders wait for the room this makes.
	bool _TakeLocked(MessageQueue& batch);
	void _RoomMade(bool sendersWait);

	std::mutex fMutex;
	std::condition_variable fArrived;
	std::condition_variable fRoom;
	MessageQueue fQueue;
	MessageQueue fHeld;
	int32 fWaitingSenders = 0;
	std::atomic<bool> fRoomWanted{false};
	bool fClosed = false;
	bool fWoken = false;
};

// How a message enters a looper's port (LooperRegistry::Deliver).
struct Delivery
{
	// How long a sender waits for room in a full port.
	bigtime_t timeout = B_INFINITE_TIMEOUT;
	// A message the window server's side sends: held beside a full port.
	bool fromServer = false;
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
	                 status_t badHandler, const Delivery& delivery = Delivery());
	// Sends on behalf of the window server: never waits, never refused for
	// a full port (see LooperState).
	status_t DeliverFromServer(const BMessenger& target, const BMessage& message);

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
