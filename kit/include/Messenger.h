#ifndef _MESSENGER_H
#define _MESSENGER_H

// Names a message target: a looper and one of its handlers, or the looper's
// preferred handler. It holds the target by tokens that are never reused, so
// it stays safe after the target is deleted: IsValid() becomes false,
// SendMessage() fails (B_BAD_PORT_ID when the looper is gone, B_BAD_HANDLER
// when only the handler is), LockTarget() returns false.
//
// Threads: a messenger is a small value; any thread may use one.

#include <Message.h>
#include <OS.h>
#include <SupportDefs.h>

class BHandler;
class BLooper;

namespace kit {
class LooperRegistry;
}

class BMessenger
{
public:
	BMessenger();
	// Targets the handler in its looper, or with a NULL handler the looper's
	// preferred handler. *result: B_OK, B_BAD_VALUE (no handler and no
	// looper) or B_MISMATCHED_VALUES (the handler belongs to another
	// looper, or to none).
	BMessenger(const BHandler* handler, const BLooper* looper = NULL, status_t* result = NULL);
	// Targets the running application when the signature is be_app's.
	BMessenger(const char* signature, team_id team = -1, status_t* result = NULL);
	BMessenger(const BMessenger& other);

	BMessenger& operator=(const BMessenger& other);
	bool operator==(const BMessenger& other) const;

	bool IsTargetLocal() const;
	// The handler (NULL for the preferred handler) and in *looper its
	// looper; both NULL when the target is gone.
	BHandler* Target(BLooper** looper) const;
	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;

	// Asynchronous: copies the message into the target's port. Replies go
	// to replyTo (be_app when none). A full port makes the call wait for
	// room up to the timeout: B_TIMED_OUT, or B_WOULD_BLOCK at once for a
	// timeout of 0. On the target looper's own thread, or holding its lock,
	// no room could come while the caller waits, and the platform would
	// wait for ever: here the message is delivered after the port's when
	// the timeout is infinite, and B_WOULD_BLOCK comes at once otherwise.
	status_t SendMessage(uint32 command, BHandler* replyTo = NULL) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = NULL,
	                     bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	status_t SendMessage(BMessage* message, BMessenger replyTo,
	                     bigtime_t timeout = B_INFINITE_TIMEOUT) const;

	// Synchronous: waits for the reply (B_NO_REPLY when the receiver deletes
	// the message without answering). B_TIMED_OUT after replyTimeout. A
	// thread waiting on its own looper would wait for ever on the platform;
	// here the call fails at once with B_WOULD_BLOCK when the target's looper
	// runs on the calling thread or is locked by it.
	status_t SendMessage(uint32 command, BMessage* reply) const;
	status_t SendMessage(BMessage* message, BMessage* reply,
	                     bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
	                     bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

	bool IsValid() const;
	team_id Team() const;

private:
	friend class BMessage;
	friend class kit::LooperRegistry;
	friend bool operator<(const BMessenger& a, const BMessenger& b);

	int32 fLooperToken;  // the looper's own handler token; -1 when none
	int32 fHandlerToken; // the handler's token, or kPreferredToken
	team_id fTeam;
};

// An order on targets, so that messengers can be kept in sorted containers.
bool operator<(const BMessenger& a, const BMessenger& b);
bool operator!=(const BMessenger& a, const BMessenger& b);

#endif
