#ifndef KIT_INTERFACE_WINDOW_PIXELS_H
#define KIT_INTERFACE_WINDOW_PIXELS_H

// The budget of pixels that all windows' buffers share. A window whose
// pixels would pass it is drawn at a lower scale (halved until they fit), or,
// when even its size at scale 1 does not fit, not drawn at all; each change
// is said in one line on standard error, and its frame, views and input are
// as they would be. A window gives its pixels back when it is resized or
// deleted.
//
// Threads: any thread; the count has a lock of its own.

#include <SupportDefs.h>

namespace kit {

// 5 x 2^26 pixels, 1.25 GiB (and as much again for the copy a headless
// display keeps): room for one window of the largest size, 16,384 pixels a
// side, beside a few ordinary ones, or for a dozen editor windows drawn at
// scale 8.
const int64 kMaxPixelsOfAllWindows = int64(5) << 26;

// Sets the budget (kMaxPixelsOfAllWindows unless a test needs it smaller);
// windows already sized keep what they hold until they are resized.
void SetPixelsOfAllWindows(int64 pixels);
// The pixels the windows' buffers hold now.
int64 PixelsOfAllWindowsInUse();

} // namespace kit

#endif
