#include "ViewInvocation.h"

#include <Messenger.h>
#include <OS.h>
#include <Window.h>

namespace kit {

bool PrepareInvocation(BInvoker& invoker, BView* source, BMessage* message, BMessage* copy)
{
	if (message == NULL)
		message = invoker.Message();
	if (message == NULL)
		return false;
	*copy = *message;
	copy->AddInt64("when", system_time());
	copy->AddPointer("source", source);
	return true;
}

status_t SendInvocation(BInvoker& invoker, BView* source, BMessage* copy)
{
	if (!invoker.Messenger().IsValid() && source->Window() != NULL)
		return BMessenger(source->Window()).SendMessage(copy);
	return invoker.BInvoker::Invoke(copy);
}

} // namespace kit
