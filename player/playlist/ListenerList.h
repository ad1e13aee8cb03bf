#ifndef PLAYER_LISTENER_LIST_H
#define PLAYER_LISTENER_LIST_H

#include <Messenger.h>

#include <vector>

class BHandler;
class BMessage;

// Handlers that receive a playlist's or the controller's messages, kept as
// messengers: a handler that is gone (its window quit without saying so)
// makes the send fail, and it is dropped from the list then.
//
// Threads: not synchronised; its owner calls it under its own lock. Send
// only posts, so it never waits for a listener's looper.
class ListenerList
{
public:
	// False when the handler belongs to no looper (nothing could reach it).
	// A handler already in the list is not added twice.
	bool Add(BHandler* handler);
	// Removes the handler even when its looper is gone.
	bool Remove(BHandler* handler);
	int32 Count() const { return int32(fListeners.size()); }

	// Posts a copy of the message to every listener; returns how many
	// received it.
	int32 Send(BMessage* message);

private:
	struct Listener
	{
		BHandler* handler; // compared only, never dereferenced
		BMessenger messenger;
	};
	std::vector<Listener> fListeners;
};

#endif
