#ifndef KIT_APP_WINDOW_COUNT_H
#define KIT_APP_WINDOW_COUNT_H

// How many windows the process has constructed so far, closed ones
// included: a host that ends with its last window tells "no window yet"
// from "every window closed" by it, however briefly a window was open.
//
// Threads: any thread.

#include <SupportDefs.h>

namespace kit {

int64 WindowsEverOpened();

} // namespace kit

#endif
