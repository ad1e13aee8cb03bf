#include <Looper.h>

#include <Application.h>
#include <Messenger.h>

#include "LockCheck.h"
#include "LooperData.h"
#include "LooperHooks.h"
#include "LooperRegistry.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

using kit::LooperRegistry;
using kit::LooperState;

namespace {

// The memory of deleted loopers. Code written for the platform keeps plain
// pointers to windows and calls Lock() through them to learn whether a
// window still exists; the registry answers that without reading the
// object, and keeping the memory means that the address is never given to
// a newer looper, and that the sanitizers see no access to freed memory.
// The complete object's vtable pointer is put back into the block once the
// destructors have run, so that a member call through a stale pointer of
// the derived type still passes the undefined-behaviour sanitizer's
// dynamic type check.
struct Graveyard
{
	std::mutex mutex;
	std::vector<void*> blocks;
	std::unordered_map<const void*, void*> vtables;
};

Graveyard& Dead()
{
	static Graveyard* sGraveyard = new Graveyard;
	return *sGraveyard;
}

} // namespace

void* BLooper::operator new(size_t size)
{
	return ::operator new(size);
}

void BLooper::operator delete(void* pointer, size_t size)
{
	if (pointer == NULL)
		return;
	Graveyard& dead = Dead();
	std::lock_guard<std::mutex> guard(dead.mutex);
	// Cleared, so that the pointers the looper held keep nothing reachable
	// for the leak checker.
	memset(pointer, 0, size);
	auto vtable = dead.vtables.find(pointer);
	if (vtable != dead.vtables.end()) {
		memcpy(pointer, &vtable->second, sizeof(void*));
		dead.vtables.erase(vtable);
	}
	dead.blocks.push_back(pointer);
}

void BLooper::_RememberType()
{
	void* complete = dynamic_cast<void*>(this);
	void* vtable;
	memcpy(&vtable, complete, sizeof(void*));
	Graveyard& dead = Dead();
	std::lock_guard<std::mutex> guard(dead.mutex);
	dead.vtables[complete] = vtable;
}

BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
    : BHandler(name), fData(new Data), fRunCalled(false), fPreferred(NULL), fCurrentMessage(NULL),
      fCreator(find_thread(NULL))
{
	// A port needs room for one message at least; a capacity the platform
	// would refuse is taken as the default.
	fData->state->capacity = portCapacity > 0 ? portCapacity : B_LOOPER_PORT_DEFAULT_CAPACITY;
	// Created locked by the constructing thread; Run() releases it.
	fData->state->lock.Lock();
	fLooper = this;
	fHandlers.AddItem(this);
	LooperRegistry::Default().AddLooper(this, fData->state);
}

BLooper::~BLooper()
{
	_MarkDead();
	if (fData->thread.joinable()) {
		if (fData->thread.get_id() == std::this_thread::get_id())
			fData->thread.detach();
		else
			fData->thread.join();
	}
	for (int32 i = fHandlers.CountItems() - 1; i >= 0; i--) {
		BHandler* handler = static_cast<BHandler*>(fHandlers.ItemAt(i));
		if (handler != this)
			_DetachHandler(handler);
	}
	fHandlers.MakeEmpty();
	delete fCurrentMessage;
	fLooper = NULL;
	delete fData;
}

void BLooper::_MarkDead()
{
	// Out of the registry first, so that new Lock() calls find nothing;
	// then wake the threads waiting for the lock; then drop the queue,
	// answering waiting senders with B_NO_REPLY.
	LooperRegistry::Default().RemoveLooper(this);
	if (fData->state->lock.MarkDead())
		fData->state->Close();
}

// #pragma mark - Messages

status_t BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return PostMessage(&message, NULL, NULL);
}

status_t BLooper::PostMessage(BMessage* message)
{
	return PostMessage(message, NULL, NULL);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return PostMessage(&message, handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (message == NULL)
		return B_BAD_VALUE;
	LooperRegistry& registry = LooperRegistry::Default();
	int32 looperToken;
	if (!registry.StateFor(this, &looperToken))
		return B_BAD_PORT_ID;
	BMessenger replyMessenger;
	if (replyTo != NULL)
		replyMessenger = BMessenger(replyTo);
	int32 target = handler != NULL ? handler->fToken : int32(kit::kPreferredToken);
	// Posting never waits: a full port refuses the message.
	return registry.Deliver(looperToken, target, *message, replyTo ? &replyMessenger : NULL,
	                        nullptr, false, B_MISMATCHED_VALUES, kit::Delivery(0));
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		bool quit = QuitRequested();
		if (message->IsSourceWaiting()) {
			BMessage reply(B_REPLY);
			reply.AddBool("result", quit);
			message->SendReply(&reply);
		}
		if (quit)
			Quit();
		return;
	}
	handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

BMessage* BLooper::CurrentMessage() const
{
	return fCurrentMessage;
}

BMessage* BLooper::DetachCurrentMessage()
{
	BMessage* message = fCurrentMessage;
	fCurrentMessage = NULL;
	return message;
}

bool BLooper::IsMessageWaiting() const
{
	std::shared_ptr<LooperState> state = LooperRegistry::Default().StateFor(this);
	return state && state->IsMessageWaiting();
}

// #pragma mark - Handlers

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == NULL || handler->fLooper == this)
		return;
	if (!kit::CheckLocked(this, "BLooper::AddHandler"))
		return;
	if (handler->fLooper != NULL) {
		fprintf(stderr, "BLooper::AddHandler: the handler belongs to another looper\n");
		return;
	}
	fHandlers.AddItem(handler);
	handler->fLooper = this;
	handler->fNextHandler = this;
	LooperRegistry::Default().SetHandlerLooper(handler, fToken);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == NULL || handler == this || handler->fLooper != this)
		return false;
	if (!kit::CheckLocked(this, "BLooper::RemoveHandler"))
		return false;
	_DetachHandler(handler);
	return true;
}

void BLooper::_DetachHandler(BHandler* handler)
{
	fHandlers.RemoveItem(handler);
	handler->fLooper = NULL;
	handler->fNextHandler = NULL;
	if (fPreferred == handler)
		fPreferred = NULL;
	LooperRegistry::Default().SetHandlerLooper(handler, kit::kNullToken);
}

int32 BLooper::CountHandlers() const
{
	return fHandlers.CountItems();
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	return static_cast<BHandler*>(fHandlers.ItemAt(index));
}

int32 BLooper::IndexOf(BHandler* handler) const
{
	return fHandlers.IndexOf(handler);
}

BHandler* BLooper::PreferredHandler() const
{
	return fPreferred;
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
	fPreferred = handler != NULL && handler->fLooper == this ? handler : NULL;
}

BHandler* BLooper::_ResolveTarget(const BMessage* message)
{
	if (message->fTargetPreferred)
		return fPreferred != NULL ? fPreferred : this;
	if (message->fTargetToken == fToken)
		return this;
	for (int32 i = 0; i < fHandlers.CountItems(); i++) {
		BHandler* handler = static_cast<BHandler*>(fHandlers.ItemAt(i));
		if (handler->fToken == message->fTargetToken)
			return handler;
	}
	return NULL;
}

// #pragma mark - Loop

thread_id BLooper::Run()
{
	if (fRunCalled)
		return B_ERROR;
	fRunCalled = true;
	_RememberType();
	const kit::LooperHooks* hooks = kit::CurrentLooperHooks();
	if (hooks != NULL && hooks->adopt(this)) {
		// No thread: whoever adopted the looper dispatches its messages.
		if (!fData->state->lock.Unlock())
			fData->state->lock.UnlockFor(fCreator);
		return find_thread(NULL);
	}
	// Run() returns the new thread's id, which the thread learns first.
	auto started = std::make_shared<std::promise<thread_id>>();
	std::future<thread_id> id = started->get_future();
	fData->thread = std::thread([this, started] {
		fData->state->thread = find_thread(NULL);
		started->set_value(find_thread(NULL));
		_RunLoop(true);
	});
	thread_id thread = id.get();
	if (!fData->state->lock.Unlock())
		fData->state->lock.UnlockFor(fCreator);
	return thread;
}

void BLooper::_BecomeLooperThread()
{
	fRunCalled = true;
	fData->state->thread = find_thread(NULL);
	if (!fData->state->lock.UnlockFor(fCreator))
		fData->state->lock.Unlock();
}

bool BLooper::_IsTerminating() const
{
	return fData->terminating;
}

void BLooper::_StopLoop()
{
	fData->terminating = true;
	fData->state->Wake();
}

bool BLooper::_RunLoop(bool deleteOnQuit)
{
	// Everything used after the looper may be gone is held locally.
	std::shared_ptr<LooperState> state = fData->state;
	while (state->WaitAndSwap(fData->batch, fData->spentTicks)) {
		bool deleted = false;
		if (!_DispatchBatch(deleteOnQuit, &deleted))
			return deleted;
	}
	return false;
}

bool BLooper::_DispatchBatch(bool deleteOnQuit, bool* deleted)
{
	std::shared_ptr<LooperState> state = fData->state;
	kit::MessageQueue& batch = fData->batch;
	*deleted = false;
	bool quitting = false;
	// Whether the lock is still held from the batch's last message, which
	// shares one hold of it with DispatchBatchDone().
	bool held = false;
	while (!batch.empty() && !quitting) {
		// A sender found the port full: what waits there joins the batch
		// now, as the platform's looper empties its port between messages.
		if (state->RoomWanted())
			state->TakeQueued(batch, fData->spentTicks);
		std::unique_ptr<BMessage> message = std::move(batch.front());
		batch.pop_front();
		// A failed lock means another thread is quitting the looper.
		if (state->lock.Lock(B_INFINITE_TIMEOUT, true) != B_OK)
			return false;
		if (fData->terminating) {
			quitting = true;
			break;
		}
		_DispatchOne(message.release());
		quitting = fData->terminating;
		held = !quitting && batch.empty();
		if (!quitting && !held)
			state->lock.Unlock();
	}
	if (!quitting) {
		if (!held && state->lock.Lock(B_INFINITE_TIMEOUT, true) != B_OK)
			return false;
		if (!fData->terminating)
			DispatchBatchDone();
		quitting = fData->terminating;
		if (!quitting)
			state->lock.Unlock();
	}
	if (!quitting)
		return true;
	// Quit() on this thread: the lock is held and consumed here. It stays
	// held while the destructors run; the looper's own destructor then
	// marks it dead. The messages left go before the looper does.
	batch.clear();
	if (!deleteOnQuit) {
		state->lock.UnlockAll();
		return false;
	}
	delete this;
	*deleted = true;
	return false;
}

void BLooper::_DispatchOne(BMessage* message)
{
	std::unique_ptr<BMessage> owned(message);
	if (message->what == _QUIT_) {
		owned.reset();
		Quit();
		return;
	}
	BHandler* handler = _ResolveTarget(message);
	if (handler == NULL)
		return;
	// The current message is the platform's raw pointer: DetachCurrentMessage
	// hands it to the handler.
	BMessage* previous = fCurrentMessage;
	fCurrentMessage = owned.release();
	DispatchMessage(fCurrentMessage, handler);
	// NULL when the handler detached it. A runner's tick goes back to its
	// runner, which sends it again rather than a new copy.
	if (fCurrentMessage != NULL && LooperRegistry::RunnerOf(*fCurrentMessage) != 0)
		fData->spentTicks.emplace_back(fCurrentMessage);
	else
		delete fCurrentMessage;
	fCurrentMessage = previous;
}

void BLooper::DispatchBatchDone()
{
}

void BLooper::Quit()
{
	if (!fData->state->lock.IsLockedByCaller() && !Lock())
		return;
	_RememberType();
	if (fData->state->thread == find_thread(NULL)) {
		// The loop finishes the current message, then deletes the looper.
		fData->terminating = true;
		return;
	}
	fData->terminating = true;
	// The looper's thread is not dispatching (the caller holds the lock):
	// it waits for messages or for the lock, and stops either way. The
	// caller keeps the lock while the destructors run, as on the looper's
	// own thread; the looper's destructor then marks it dead.
	fData->state->lock.AbortWaiters();
	fData->state->Wake();
	if (fData->thread.joinable())
		fData->thread.join();
	delete this;
}

bool BLooper::QuitRequested()
{
	return true;
}

// #pragma mark - Locking

bool BLooper::Lock()
{
	std::shared_ptr<LooperState> state = LooperRegistry::Default().StateFor(this);
	return state && state->lock.Lock() == B_OK;
}

void BLooper::Unlock()
{
	std::shared_ptr<LooperState> state = LooperRegistry::Default().StateFor(this);
	if (state)
		state->lock.Unlock();
}

bool BLooper::IsLocked() const
{
	std::shared_ptr<LooperState> state = LooperRegistry::Default().StateFor(this);
	return state && state->lock.IsLockedByCaller();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	std::shared_ptr<LooperState> state = LooperRegistry::Default().StateFor(this);
	if (!state)
		return B_BAD_VALUE;
	return state->lock.Lock(timeout);
}

thread_id BLooper::Thread() const
{
	return fData->state->thread;
}

team_id BLooper::Team() const
{
	return current_team();
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
	return LooperRegistry::Default().LooperForThread(thread);
}

thread_id BLooper::LockingThread() const
{
	return fData->state->lock.Owner();
}

int32 BLooper::CountLocks() const
{
	return fData->state->lock.Count();
}

int32 BLooper::CountLockRequests() const
{
	return fData->state->lock.Requests();
}

sem_id BLooper::Sem() const
{
	return B_ERROR;
}
