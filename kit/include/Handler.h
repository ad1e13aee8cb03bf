#ifndef _HANDLER_H
#define _HANDLER_H

// An object that handles messages for a looper. A handler belongs to at most
// one looper (Looper()). Every handler has a token, unique in the process
// and never reused, by which messengers name it.
//
// Threads: a handler is used on its looper's thread, or by a thread that
// holds its looper's lock. LockLooper() may be called from any thread.

#include <OS.h>
#include <SupportDefs.h>

class BLooper;
class BMessage;

namespace kit {
class LooperRegistry;
}

class BHandler
{
public:
	BHandler(const char* name = NULL);
	virtual ~BHandler();

	// Passes the message to the next handler when there is one; otherwise,
	// when the sender waits for a reply, replies B_MESSAGE_NOT_UNDERSTOOD.
	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const;

	void SetName(const char* name);
	const char* Name() const;

	virtual void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const;

	// Locks the handler's looper, if it has one and the handler still
	// belongs to it once the lock is taken.
	bool LockLooper();
	// B_OK, B_TIMED_OUT, or B_BAD_VALUE when the handler has no looper.
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();

private:
	friend class BLooper;
	friend class BMessenger;
	friend class kit::LooperRegistry;

	// Not copyable: declared and never defined.
	BHandler(const BHandler&);
	BHandler& operator=(const BHandler&);

	char* fName;
	const int32 fToken;
	BLooper* fLooper;
	BHandler* fNextHandler;
};

#endif
