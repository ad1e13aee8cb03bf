/*
 * Shrinks a frame to the area's size before sliding it inside, since each clamp's upper bound is
 * the area's far edge less the shrunk size.
 */
#include "WorkArea.h"

#include <algorithm>

namespace kit {

RectF FitWithin(RectF frame, RectF area)
{
	const float width = std::min(frame.right - frame.left, area.right - area.left);
	const float height = std::min(frame.bottom - frame.top, area.bottom - area.top);
	const float left = std::clamp(frame.left, area.left, area.right - width);
	const float top = std::clamp(frame.top, area.top, area.bottom - height);
	return RectF{left, top, left + width, top + height};
}

} // namespace kit
