#ifndef PLAYER_LISTENER_LIST_H
#define PLAYER_LISTENER_LIST_H

#include <Messenger.h>
#include <OS.h>

#include <memory>
#include <vector>

class BHandler;
class BMessage;

// Handlers that receive a playlist's or the controller's messages, kept as
// messengers: a handler that is gone (its window quit without saying so)
// makes the send fail, and it is dropped from the list then.
//
// Sending never waits for a listener. A listener's port has room for a
// bounded number of messages, and a window that is busy (re-reading a long
// list, say) lets it fill; its owner calls Send() with its own lock held,
// often a lock that very window needs before it can take more messages.
// So a message that finds the port full is kept, in order, in that
// listener's backlog, and the list's courier thread, which holds no lock of
// the owner's, hands the backlog over as the port makes room. Every later
// message to that listener joins the backlog until it is empty, so each
// listener still receives every message once and in the order sent.
//
// Threads: the public methods are not synchronised; the owner calls them
// under its own lock. The courier is internal and shares only the backlogs
// with them.
class ListenerList
{
public:
	ListenerList();
	~ListenerList();
	// Takes the other's listeners; messages still in this list's backlogs
	// are dropped (the owner no longer has anything to say to them).
	ListenerList& operator=(ListenerList&& other) noexcept;
	ListenerList(const ListenerList&) = delete;
	ListenerList& operator=(const ListenerList&) = delete;

	// False when the handler belongs to no looper (nothing could reach it).
	// A handler already in the list is not added twice.
	bool Add(BHandler* handler);
	// Removes the handler even when its looper is gone; what its backlog
	// still holds is not delivered.
	bool Remove(BHandler* handler);
	int32 Count() const { return int32(fListeners.size()); }

	// Sends a copy of the message to every listener, at once or through
	// its backlog; returns how many will receive it.
	int32 Send(BMessage* message);

	// Waits until no list in the process has a message in a backlog, so
	// that whoever then asks a listener to answer knows it has every
	// message sent before; false after `timeout`. Any thread.
	static bool WaitForBacklogs(bigtime_t timeout);

private:
	struct Backlog;
	class Courier;

	struct Listener
	{
		BHandler* handler; // compared only, never dereferenced
		BMessenger messenger;
		// Made the first time the listener's port is found full.
		std::shared_ptr<Backlog> backlog;
	};

	// Whether the listener still receives messages.
	bool _SendTo(Listener& listener, BMessage* message);

	std::vector<Listener> fListeners;
	std::unique_ptr<Courier> fCourier;
};

#endif
