#ifndef _MESSAGE_RUNNER_H
#define _MESSAGE_RUNNER_H

// Sends a copy of a message to a target every interval microseconds, count
// times, or for ever when count is -1. Ticks are scheduled on absolute
// times (first + n * interval), so they do not drift; a tick for a target
// that is gone is dropped, and a tick that finds the target's port full is
// skipped and not counted. The first message comes one interval after the
// runner starts, or a little later (less than one interval, at most 0.1 s)
// when that puts it on the schedule of another runner of the same
// interval, so that both tick at the same moments; no message comes sooner
// than its interval. Deleting the runner stops it: no message is sent
// after the destructor returns. Replies to the messages go to replyTo.
//
// Threads: any thread may create, change and delete a runner. The target
// looper's own thread takes the ticks into its queue as they fall due,
// woken by nothing but its own wait for the next one.

#include <Messenger.h>
#include <OS.h>
#include <SupportDefs.h>

class BMessage;

class BMessageRunner
{
public:
	BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
	               int32 count = -1);
	BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval, int32 count,
	               BMessenger replyTo);
	BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
	               int32 count = -1);
	BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval, int32 count,
	               BMessenger replyTo);
	virtual ~BMessageRunner();

	// B_OK, or B_BAD_VALUE for a NULL message, an interval that is not
	// positive or a count of 0.
	status_t InitCheck() const;

	// Restarts the schedule from now with the new interval, as a new
	// runner starts it.
	status_t SetInterval(bigtime_t interval);
	// The number of messages still to send (-1 for ever).
	status_t SetCount(int32 count);
	// The interval and the number of messages still to send; B_BAD_VALUE
	// once the runner has sent its last message.
	status_t GetInfo(bigtime_t* interval, int32* count) const;

private:
	// Not copyable: declared and never defined.
	BMessageRunner(const BMessageRunner&);
	BMessageRunner& operator=(const BMessageRunner&);

	void _Init(BMessenger target, const BMessage* message, bigtime_t interval, int32 count,
	           BMessenger replyTo);

	int32 fToken; // the kit's name for this runner; negative on failure
	status_t fInitStatus;
};

#endif
