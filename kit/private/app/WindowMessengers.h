#ifndef KIT_APP_WINDOW_MESSENGERS_H
#define KIT_APP_WINDOW_MESSENGERS_H

// Messengers to every window the process has now, taken while no window can
// leave the kit's list of windows. A pointer from BApplication::WindowAt may
// name a window that its own thread is destroying by the time the caller
// locks it; a messenger names the window by a token, so locking it or
// sending to it fails cleanly once the window is gone.
//
// Threads: any thread.

#include <Messenger.h>

#include <vector>

namespace kit {

std::vector<BMessenger> WindowMessengers();

} // namespace kit

#endif
