#ifndef _INVOKER_H
#define _INVOKER_H

// Sends a copy of a model message to a target when invoked. The target is
// named by a messenger, so invoking after the target is gone fails cleanly.
//
// Threads: used by the thread that owns the object (for a control, its
// window's thread, or any thread holding the window's lock).

#include <Messenger.h>
#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

class BInvoker
{
public:
	BInvoker();
	// Takes ownership of message.
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = NULL);
	BInvoker(BMessage* message, BMessenger target);
	virtual ~BInvoker();

	// Takes ownership of message (NULL clears it).
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const;
	uint32 Command() const;

	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = NULL);
	virtual status_t SetTarget(BMessenger messenger);
	bool IsTargetLocal() const;
	BHandler* Target(BLooper** looper = NULL) const;
	BMessenger Messenger() const;

	// Sends a copy of message, or of Message() when NULL.
	virtual status_t Invoke(BMessage* message = NULL);

private:
	BMessage* fMessage;
	BMessenger fMessenger;
};

#endif
