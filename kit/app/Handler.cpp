#include <Handler.h>

#include <Looper.h>
#include <Message.h>

#include "LooperRegistry.h"

#include <cstdlib>
#include <cstring>

using kit::LooperRegistry;

BHandler::BHandler(const char* name)
    : fName(name ? strdup(name) : NULL), fToken(LooperRegistry::Default().NewToken()),
      fLooper(NULL), fNextHandler(NULL)
{
	LooperRegistry::Default().AddHandler(this);
}

BHandler::~BHandler()
{
	// A handler deleted while it still belongs to a looper leaves it first,
	// so that the looper never dispatches to freed memory.
	if (fLooper != NULL && fLooper != this)
		fLooper->_DetachHandler(this);
	LooperRegistry::Default().RemoveHandler(this);
	free(fName);
}

void BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler != NULL) {
		fNextHandler->MessageReceived(message);
		return;
	}
	if (message->IsSourceWaiting())
		message->SendReply(B_MESSAGE_NOT_UNDERSTOOD);
}

BLooper* BHandler::Looper() const
{
	return fLooper;
}

void BHandler::SetName(const char* name)
{
	free(fName);
	fName = name ? strdup(name) : NULL;
}

const char* BHandler::Name() const
{
	return fName;
}

void BHandler::SetNextHandler(BHandler* handler)
{
	if (handler != this)
		fNextHandler = handler;
}

BHandler* BHandler::NextHandler() const
{
	return fNextHandler;
}

bool BHandler::LockLooper()
{
	return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	LooperRegistry& registry = LooperRegistry::Default();
	int32 looperToken = registry.LooperTokenOf(fToken);
	std::shared_ptr<kit::LooperState> state = registry.StateForToken(looperToken);
	if (!state)
		return B_BAD_VALUE;
	status_t status = state->lock.Lock(timeout);
	if (status != B_OK)
		return status;
	// The handler may have moved while the caller waited.
	if (registry.LooperTokenOf(fToken) != looperToken) {
		state->lock.Unlock();
		return B_MISMATCHED_VALUES;
	}
	return B_OK;
}

void BHandler::UnlockLooper()
{
	if (fLooper != NULL)
		fLooper->Unlock();
}
