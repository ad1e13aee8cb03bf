#include "ListenerList.h"

#include <Handler.h>
#include <Message.h>

#include <algorithm>

bool ListenerList::Add(BHandler* handler)
{
	if (handler == nullptr)
		return false;
	BMessenger messenger(handler);
	if (!messenger.IsValid())
		return false;
	for (const Listener& listener : fListeners) {
		if (listener.handler == handler && listener.messenger == messenger)
			return true;
	}
	fListeners.push_back({handler, messenger});
	return true;
}

bool ListenerList::Remove(BHandler* handler)
{
	auto it =
	    std::find_if(fListeners.begin(), fListeners.end(),
	                 [handler](const Listener& listener) { return listener.handler == handler; });
	if (it == fListeners.end())
		return false;
	fListeners.erase(it);
	return true;
}

int32 ListenerList::Send(BMessage* message)
{
	int32 delivered = 0;
	auto gone = std::remove_if(fListeners.begin(), fListeners.end(),
	                           [message, &delivered](Listener& listener) {
		                           if (listener.messenger.SendMessage(message) != B_OK)
			                           return true;
		                           delivered++;
		                           return false;
	                           });
	fListeners.erase(gone, fListeners.end());
	return delivered;
}
