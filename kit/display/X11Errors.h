#ifndef KIT_DISPLAY_X11_ERRORS_H
#define KIT_DISPLAY_X11_ERRORS_H

namespace kit {

// Keeps one harmless X error from ending the process. SDL wakes its waiting
// event loop from other threads by sending an event to one of the program's
// windows over a connection of its own. When the display thread destroys
// that window at the same moment, the server may take the destruction first
// and answer the wake-up with BadWindow, which Xlib's default handler makes
// fatal, although the event loop was already awake. This installs a handler
// that drops exactly that error (BadWindow on X_SendEvent) and passes every
// other one to the handler it replaces. Call it on the display thread once
// SDL's X11 video is up; calling it again does nothing.
void TolerateLostWakeUps();

} // namespace kit

#endif
