#ifndef KIT_DISPLAY_WORK_AREA_H
#define KIT_DISPLAY_WORK_AREA_H

#include "render/Canvas.h"

namespace kit {

// The frame moved, and shrunk where it is larger, so that it lies within the
// area (both edges inclusive, in the same units): what a window manager
// expects of a window that places itself. A frame that already fits is
// returned as it is.
RectF FitWithin(RectF frame, RectF area);

} // namespace kit

#endif
