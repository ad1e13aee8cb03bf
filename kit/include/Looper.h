#ifndef _LOOPER_H
#define _LOOPER_H

// A message queue and the thread that handles it. A looper is created
// locked by the constructing thread; Run() starts its thread and releases
// that lock. The thread takes the pending messages out of the queue in
// arrival order and dispatches each with the looper locked, to the handler
// the message is aimed at if it still belongs to this looper (otherwise the
// message is dropped) or, unaimed, to the preferred handler (the looper
// itself by default).
//
// Lifetime: a looper lives until it quits. Quit() needs the lock and
// consumes it. Called on the looper's thread it ends the loop after the
// current message and deletes the looper; from another thread it stops the
// thread, waits for it and deletes the looper. Lock(), LockWithTimeout(),
// IsLocked() and PostMessage() may be called through a pointer to a looper
// that is already gone: they look the pointer up in the process's list of
// live loopers and fail without touching freed memory. The memory of a
// deleted looper is kept, never reused, so a stale pointer can never name
// a newer looper either (see operator delete).
//
// Port: messages wait in the looper's port, which holds `portCapacity` of
// them (a capacity below 1 is taken as the default), until the looper's
// thread moves them all to its queue, before it handles a message.
//
// Threads: PostMessage(), Lock(), LockWithTimeout(), IsLocked() and the
// lock queries from any thread; everything else with the lock held.

#include <Handler.h>
#include <List.h>
#include <Message.h>
#include <OS.h>
#include <SupportDefs.h>

class BMessenger;

namespace kit {
class CallerDispatch;
class LooperRegistry;
} // namespace kit

// How many messages a looper's port holds until its thread takes them.
#define B_LOOPER_PORT_DEFAULT_CAPACITY 100

class BLooper : public BHandler
{
public:
	BLooper(const char* name = NULL, int32 priority = B_NORMAL_PRIORITY,
	        int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	virtual ~BLooper();

	// Loopers (windows included) are allocated here so that their memory
	// outlives them: see the comment at the top.
	static void* operator new(size_t size);
	static void operator delete(void* pointer, size_t size);

	// Message transmission: the message is copied. B_BAD_PORT_ID when the
	// looper is gone or quitting, B_MISMATCHED_VALUES when the handler
	// belongs to another looper (or none), B_WOULD_BLOCK when the port is
	// full: posting never waits. Replies go to replyTo (be_app when NULL).
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = NULL);
	status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = NULL);

	// Hands the message to the handler; B_QUIT_REQUESTED aimed at the looper
	// asks QuitRequested() and quits if it agrees. Runs with the lock held.
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	// BHandler hooks
	virtual void MessageReceived(BMessage* message);

	// The message being dispatched (NULL between messages).
	BMessage* CurrentMessage() const;
	// Takes the current message over: the caller deletes it.
	BMessage* DetachCurrentMessage();
	bool IsMessageWaiting() const;

	// Handlers; these need the lock. AddHandler makes the looper the
	// handler's next handler; RemoveHandler fails for the looper itself.
	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;

	BHandler* PreferredHandler() const;
	void SetPreferredHandler(BHandler* handler);

	// Loop control.
	virtual thread_id Run();
	virtual void Quit();
	virtual bool QuitRequested();

	// Locking: recursive, owned by one thread. Lock() returns false when
	// the looper is gone (or goes while the caller waits); LockWithTimeout()
	// then returns B_BAD_VALUE, or B_TIMED_OUT.
	bool Lock();
	void Unlock();
	bool IsLocked() const;
	status_t LockWithTimeout(bigtime_t timeout);
	thread_id Thread() const;
	team_id Team() const;
	static BLooper* LooperForThread(thread_id thread);

	thread_id LockingThread() const;
	int32 CountLocks() const;
	int32 CountLockRequests() const;
	sem_id Sem() const;

protected:
	// Runs the message loop on the calling thread until the looper quits;
	// BApplication::Run() uses it. Returns whether the looper was deleted
	// by a Quit() on its own thread (only when `deleteOnQuit`).
	bool _RunLoop(bool deleteOnQuit);
	// Whether Quit() has been called.
	bool _IsTerminating() const;
	// Makes the calling thread the looper's thread and releases the lock
	// taken by the constructor.
	void _BecomeLooperThread();
	// Stops the loop without deleting the looper (BApplication's Quit()).
	void _StopLoop();

private:
	friend class BHandler;
	friend class BMessenger;
	friend class kit::CallerDispatch;
	friend class kit::LooperRegistry;

	// Not copyable: declared and never defined.
	BLooper(const BLooper&);
	BLooper& operator=(const BLooper&);

	// Called on the looper's thread with the looper locked after each batch
	// of messages taken out of the queue has been dispatched (a window
	// redraws what was invalidated there). Does nothing by default.
	virtual void DispatchBatchDone();

	// Ends the looper's life in the registry: Lock() fails from now on and
	// threads waiting for the lock wake up with false. Called by the
	// destructor, after the derived classes' destructors have run with the
	// lock still held.
	void _MarkDead();
	// Notes the complete object's type while it is alive, so that the
	// memory it leaves behind still reads as that type.
	void _RememberType();
	// Dispatches the batch last taken out of the queue, each message with
	// the lock held, then DispatchBatchDone(). False when the loop has to
	// end: a quitting thread took the lock, or Quit() was called while
	// handling a message, in which case the looper is deleted when
	// `deleteOnQuit` says so and `*deleted` tells.
	bool _DispatchBatch(bool deleteOnQuit, bool* deleted);
	// Takes the message over and dispatches it.
	void _DispatchOne(BMessage* message);
	BHandler* _ResolveTarget(const BMessage* message);
	// Takes the handler out of this looper without asking for the lock
	// (a handler being destroyed, the looper being destroyed).
	void _DetachHandler(BHandler* handler);

	// The lock and queue shared with the registry, the looper's thread and
	// whether Quit() has been called (Looper.cpp).
	struct Data;
	Data* fData;
	bool fRunCalled;
	BList fHandlers;
	BHandler* fPreferred;
	BMessage* fCurrentMessage;
	thread_id fCreator;
};

#endif
