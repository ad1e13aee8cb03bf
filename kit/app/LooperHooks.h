#ifndef KIT_APP_LOOPER_HOOKS_H
#define KIT_APP_LOOPER_HOOKS_H

// What a test driver that runs loopers on threads of its choosing
// (CallerDispatch) lends the kit. With no hooks installed, the default, a
// looper runs on a thread of its own and a sender waits for room in a full
// port; the loop itself never asks.
//
// Threads: SetLooperHooks() before the loopers it concerns start; the
// hooks may be called from any thread.

#include <SupportDefs.h>

class BLooper;

namespace kit {

struct LooperHooks
{
	enum RoomAnswer
	{
		// The looper is not the hooks': the sender waits as usual.
		kNotAdopted,
		// Messages were taken out of the port: the sender tries again.
		kRoomMade,
		// Nothing can make room now: the send fails with B_WOULD_BLOCK.
		kNoRoom
	};

	// Asked by Run() before it starts a thread: true when the hooks take
	// the looper over (Run() then starts none).
	bool (*adopt)(BLooper* looper);
	// Asked by a sender that finds the looper's port full.
	RoomAnswer (*makeRoom)(int32 looperToken);
};

// NULL removes them.
void SetLooperHooks(const LooperHooks* hooks);
const LooperHooks* CurrentLooperHooks();

} // namespace kit

#endif
