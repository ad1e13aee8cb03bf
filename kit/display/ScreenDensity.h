#ifndef KIT_DISPLAY_SCREEN_DENSITY_H
#define KIT_DISPLAY_SCREEN_DENSITY_H

#include <SupportDefs.h>

namespace kit {

// Device pixels per unit of the platform's coordinates for the X screen
// named by $DISPLAY: its resources' Xft.dpi over the 96 dpi of an ordinary
// screen, to the nearest whole number and at least 1 (so a 192 dpi screen
// gets 2). 1 when there is no X server or no Xft.dpi. Xlib's names clash
// with the kit's, so they stay in the implementation.
int32 ScreenScale();

// The scale for the resources' text (as XResourceManagerString gives it):
// the same rule, exposed for tests.
int32 ScaleFromResources(const char* resources);

} // namespace kit

#endif
