#ifndef KIT_APP_CALLER_DISPATCH_H
#define KIT_APP_CALLER_DISPATCH_H

// A mode for test drivers that want every message handled at a point they
// choose, in an order they can repeat: loopers started (Run()) while the
// mode is on get no thread of their own. Their messages wait in their
// queues until a thread calls DispatchQueued(), which handles them on that
// thread exactly as the looper's own thread would: each message with the
// looper locked, DispatchBatchDone() after each batch (a window draws
// there), a Quit() made while handling a message ending and deleting the
// looper after that message. Between two calls such a looper has no
// thread: Quit() from anywhere deletes it at once, as from another thread.
//
// Loopers started before the mode was turned on, and BApplication's loop
// (which runs on the thread that calls Run()), keep their threads. A
// synchronous SendMessage() to a looper in this mode only gets its reply
// while some thread dispatches it. A sender that finds the port of such a
// looper full makes room by dispatching the queued messages itself, as if
// it waited for the window; inside a handler that DispatchQueued() runs it
// cannot: a send with an infinite timeout is then delivered after the
// port's messages, one with another timeout fails with B_WOULD_BLOCK. The mode works through
// the kit's looper hooks, not in the message loop.
//
// Threads: any thread; DispatchQueued() on one thread at a time, and not
// from inside a handler it is running.

#include <SupportDefs.h>

class BLooper;

namespace kit {

class CallerDispatch
{
public:
	static void SetEnabled(bool enabled);
	static bool Enabled();

	// Whether the looper is alive and waits for DispatchQueued().
	static bool Handles(const BLooper* looper);

	// Handles the queued messages of every looper in this mode, those
	// posted meanwhile included, until all their queues are empty (true),
	// or gives up after `maxRounds` passes over them with messages still
	// coming (false: loopers that keep posting to each other).
	static bool DispatchQueued(int32 maxRounds = 10000);
};

} // namespace kit

#endif
