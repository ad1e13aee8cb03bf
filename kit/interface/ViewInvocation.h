#ifndef KIT_INTERFACE_VIEW_INVOCATION_H
#define KIT_INTERFACE_VIEW_INVOCATION_H

// What a view that is also an invoker (BControl, BListView) sends when it is
// invoked, made and sent in one place.
//
// Threads: the view's window is locked.

#include <Invoker.h>
#include <Message.h>
#include <View.h>

namespace kit {

// Sets *copy to `message`, or to the invoker's own message when NULL, with
// "when" (now) and "source" (the view) added; false when there is neither.
bool PrepareInvocation(BInvoker& invoker, BView* source, BMessage* message, BMessage* copy);

// Sends the prepared message to the invoker's target, or to the view's
// window when no target was set.
status_t SendInvocation(BInvoker& invoker, BView* source, BMessage* copy);

} // namespace kit

#endif
