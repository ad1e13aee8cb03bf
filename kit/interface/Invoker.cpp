/*
 * Pairs a message with a destination: the invoker owns the message it holds, keeps its target as a
 * BMessenger, and sends through that messenger when invoked.
 */
#include <Invoker.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>

BInvoker::BInvoker() : fMessage(NULL)
{
}

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
    : fMessage(message)
{
	SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target) : fMessage(message), fMessenger(target)
{
}

BInvoker::~BInvoker()
{
	delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
	// Setting the message already held must stop here, or the delete below would leave fMessage
	// dangling.
	if (message == fMessage)
		return B_OK;
	delete fMessage;
	fMessage = message;
	return B_OK;
}

BMessage* BInvoker::Message() const
{
	return fMessage;
}

uint32 BInvoker::Command() const
{
	return fMessage != NULL ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	status_t result = B_OK;
	// With neither handler nor looper, the old target is replaced by a default messenger and the
	// result stays B_OK.
	if (handler == NULL && looper == NULL)
		fMessenger = BMessenger();
	else
		fMessenger = BMessenger(handler, looper, &result);
	return result;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
	fMessenger = messenger;
	return B_OK;
}

bool BInvoker::IsTargetLocal() const
{
	return fMessenger.IsTargetLocal();
}

BHandler* BInvoker::Target(BLooper** looper) const
{
	return fMessenger.Target(looper);
}

BMessenger BInvoker::Messenger() const
{
	return fMessenger;
}

status_t BInvoker::Invoke(BMessage* message)
{
	// A message passed in takes the place of the held one for this call alone; with both NULL
	// nothing is sent.
	if (message == NULL)
		message = fMessage;
	if (message == NULL)
		return B_BAD_VALUE;
	return fMessenger.SendMessage(message);
}
