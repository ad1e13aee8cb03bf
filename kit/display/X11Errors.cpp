// Xlib's names clash with the kit's, so they stay in this file.

#include "X11Errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>

namespace {

std::atomic<XErrorHandler> sPreviousHandler{nullptr};
std::atomic<bool> sInstalled{false};

int DropLostWakeUps(::Display* connection, XErrorEvent* error)
{
	if (error->error_code == BadWindow && error->request_code == X_SendEvent)
		return 0;
	XErrorHandler previous = sPreviousHandler.load();
	return previous != nullptr ? previous(connection, error) : 0;
}

} // namespace

namespace kit {

void TolerateLostWakeUps()
{
	if (sInstalled.exchange(true))
		return;
	sPreviousHandler.store(XSetErrorHandler(DropLostWakeUps));
}

} // namespace kit
