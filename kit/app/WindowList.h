#ifndef KIT_APP_WINDOW_LIST_H
#define KIT_APP_WINDOW_LIST_H

// The application's list of windows, behind BApplication::CountWindows()
// and WindowAt(). A window adds itself when it is constructed and removes
// itself when it is destroyed; the list only refers to windows.
//
// Threads: every function may be called from any thread.

#include <SupportDefs.h>

class BLooper;
class BWindow;

namespace kit {

// `looper` is the window itself seen as a looper (pass the same object
// twice: RegisterWindow(this, this)); the application asks windows to quit
// through it.
void RegisterWindow(BWindow* window, BLooper* looper);
void UnregisterWindow(BWindow* window);

int32 CountWindows();
BWindow* WindowAt(int32 index);
BLooper* WindowLooperAt(int32 index);

} // namespace kit

#endif
