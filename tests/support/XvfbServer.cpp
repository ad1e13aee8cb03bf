// The part of the desktop tests' support that speaks to the X server itself
// (Xlib's names clash with the kit's, so they stay in this file).

#include "XvfbServer.h"

#include <X11/Xlib.h>

namespace qmtest {

bool RequestClose(const std::string& display, const std::string& xid)
{
	::Display* connection = XOpenDisplay(display.c_str());
	if (connection == nullptr)
		return false;
	const ::Window window = ::Window(std::strtoul(xid.c_str(), nullptr, 10));
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = long(XInternAtom(connection, "WM_DELETE_WINDOW", False));
	event.xclient.data.l[1] = CurrentTime;
	const Status sent = XSendEvent(connection, window, False, NoEventMask, &event);
	XSync(connection, False);
	XCloseDisplay(connection);
	return sent != 0;
}

bool SendToAGoneWindow(const std::string& display)
{
	::Display* connection = XOpenDisplay(display.c_str());
	if (connection == nullptr)
		return false;
	const ::Window window =
	    XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 1, 1, 0, 0, 0);
	XDestroyWindow(connection, window);
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.format = 32;
	XSendEvent(connection, window, False, NoEventMask, &event);
	XSync(connection, False);
	XCloseDisplay(connection);
	return true;
}

} // namespace qmtest
