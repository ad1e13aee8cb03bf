#include <Messenger.h>

#include <Application.h>
#include <Handler.h>
#include <Looper.h>

#include "LooperRegistry.h"

#include <chrono>
#include <strings.h>

using kit::LooperRegistry;

BMessenger::BMessenger() : fLooperToken(kit::kNullToken), fHandlerToken(kit::kNullToken), fTeam(-1)
{
}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
    : BMessenger()
{
	status_t status = B_OK;
	if (handler == NULL && looper == NULL)
		status = B_BAD_VALUE;
	else if (handler == NULL) {
		fLooperToken = looper->fToken;
		fHandlerToken = kit::kPreferredToken;
	} else {
		// The registry, not the handler, says where the handler belongs:
		// it may be moving between loopers on another thread.
		// A handler in no looper matches no looper either: the platform
		// answers both the same way.
		int32 looperToken = LooperRegistry::Default().LooperTokenOf(handler->fToken);
		if (looperToken == kit::kNullToken)
			status = B_MISMATCHED_VALUES;
		else if (looper != NULL && looper->fToken != looperToken)
			status = B_MISMATCHED_VALUES;
		else {
			fLooperToken = looperToken;
			fHandlerToken = handler->fToken;
		}
	}
	if (status == B_OK)
		fTeam = current_team();
	if (result != NULL)
		*result = status;
}

BMessenger::BMessenger(const char* signature, team_id team, status_t* result) : BMessenger()
{
	status_t status = B_BAD_VALUE;
	if (signature != NULL && be_app != NULL && be_app->Signature() != NULL &&
	    strcasecmp(signature, be_app->Signature()) == 0 && (team < 0 || team == current_team())) {
		*this = be_app_messenger;
		status = B_OK;
	}
	if (result != NULL)
		*result = status;
}

BMessenger::BMessenger(const BMessenger& other) = default;

BMessenger& BMessenger::operator=(const BMessenger& other) = default;

bool BMessenger::operator==(const BMessenger& other) const
{
	return fLooperToken == other.fLooperToken && fHandlerToken == other.fHandlerToken;
}

bool operator<(const BMessenger& a, const BMessenger& b)
{
	if (a.fLooperToken != b.fLooperToken)
		return a.fLooperToken < b.fLooperToken;
	return a.fHandlerToken < b.fHandlerToken;
}

bool operator!=(const BMessenger& a, const BMessenger& b)
{
	return !(a == b);
}

bool BMessenger::IsTargetLocal() const
{
	return fLooperToken != kit::kNullToken;
}

BHandler* BMessenger::Target(BLooper** looper) const
{
	BHandler* handler = NULL;
	BLooper* targetLooper = NULL;
	if (!LooperRegistry::Default().Resolve(fLooperToken, fHandlerToken, &handler, &targetLooper)) {
		handler = NULL;
		targetLooper = NULL;
	}
	if (looper != NULL)
		*looper = targetLooper;
	return handler;
}

bool BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	LooperRegistry& registry = LooperRegistry::Default();
	std::shared_ptr<kit::LooperState> state = registry.StateForToken(fLooperToken);
	if (!state)
		return B_BAD_VALUE;
	status_t status = state->lock.Lock(timeout);
	if (status != B_OK)
		return status;
	// The handler may have left the looper while the caller waited.
	if (!registry.Resolve(fLooperToken, fHandlerToken, NULL, NULL)) {
		state->lock.Unlock();
		return B_BAD_VALUE;
	}
	return B_OK;
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
	BMessenger replyMessenger;
	if (replyTo != NULL)
		replyMessenger = BMessenger(replyTo);
	return SendMessage(message, replyMessenger, timeout);
}

status_t BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout) const
{
	if (message == NULL)
		return B_BAD_VALUE;
	return LooperRegistry::Default().Deliver(fLooperToken, fHandlerToken, *message, &replyTo,
	                                         nullptr, false, B_BAD_HANDLER, kit::Delivery(timeout));
}

status_t BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
	BMessage message(command);
	return SendMessage(&message, reply);
}

status_t BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout,
                                 bigtime_t replyTimeout) const
{
	if (message == NULL || reply == NULL)
		return B_BAD_VALUE;
	LooperRegistry& registry = LooperRegistry::Default();
	std::shared_ptr<kit::LooperState> state = registry.StateForToken(fLooperToken);
	if (!state)
		return B_BAD_PORT_ID;
	// The target could never answer while this thread waits.
	if (state->HeldUpByCaller())
		return B_WOULD_BLOCK;

	auto slot = std::make_shared<kit::ReplySlot>();
	status_t status = registry.Deliver(fLooperToken, fHandlerToken, *message, NULL, slot, false,
	                                   B_BAD_HANDLER, kit::Delivery(deliveryTimeout));
	if (status != B_OK)
		return status;

	std::unique_lock<std::mutex> guard(slot->mutex);
	auto answered = [&slot] { return slot->reply != nullptr; };
	if (replyTimeout == B_INFINITE_TIMEOUT)
		slot->replied.wait(guard, answered);
	else if (!slot->replied.wait_for(guard, std::chrono::microseconds(max_c(replyTimeout, 0)),
	                                 answered))
		return B_TIMED_OUT;

	BMessage* answer = slot->reply.get();
	reply->_ClearDelivery();
	*reply = *answer;
	reply->fIsReply = true;
	reply->fWasDelivered = true;
	if (answer->fReplyTo != NULL)
		reply->fReplyTo = new BMessenger(*answer->fReplyTo);
	return B_OK;
}

bool BMessenger::IsValid() const
{
	return LooperRegistry::Default().Resolve(fLooperToken, fHandlerToken, NULL, NULL);
}

team_id BMessenger::Team() const
{
	return fTeam;
}
