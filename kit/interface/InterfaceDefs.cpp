#include <GraphicsDefs.h>
#include <InterfaceDefs.h>

#include "InputState.h"

#include <atomic>
#include <cmath>

const rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
const rgb_color B_TRANSPARENT_32_BIT = {0x77, 0x74, 0x77, 0x00};

const pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
const pattern B_SOLID_LOW = {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
const pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

rgb_color ui_color(color_which which)
{
	// The platform's default colours; there are no user preferences here.
	switch (which) {
	case B_PANEL_BACKGROUND_COLOR:
		return make_color(216, 216, 216);
	case B_MENU_BACKGROUND_COLOR:
		return make_color(216, 216, 216);
	case B_WINDOW_TAB_COLOR:
		return make_color(255, 203, 0);
	case B_KEYBOARD_NAVIGATION_COLOR:
		return make_color(0, 0, 229);
	case B_DESKTOP_COLOR:
		return make_color(51, 102, 152);
	case B_MENU_SELECTION_BACKGROUND_COLOR:
		return make_color(115, 120, 184);
	case B_MENU_ITEM_TEXT_COLOR:
		return make_color(0, 0, 0);
	case B_MENU_SELECTED_ITEM_TEXT_COLOR:
		return make_color(255, 255, 255);
	case B_MENU_SELECTED_BORDER_COLOR:
		return make_color(0, 0, 0);
	case B_SUCCESS_COLOR:
		return make_color(0, 255, 0);
	case B_FAILURE_COLOR:
		return make_color(255, 0, 0);
	}
	return make_color(0, 0, 0);
}

rgb_color tint_color(rgb_color color, float tint)
{
	auto channel = [tint](uint8 value) -> uint8 {
		float result;
		if (tint < 1.0f)
			result = value + (255 - value) * (1.0f - tint);
		else
			result = value * (2.0f - tint);
		result = std::round(result);
		return (uint8)(result < 0 ? 0 : (result > 255 ? 255 : result));
	};
	return make_color(channel(color.red), channel(color.green), channel(color.blue), color.alpha);
}

namespace {
std::atomic<uint32> sModifiers{0};
}

uint32 modifiers()
{
	return sModifiers.load(std::memory_order_relaxed);
}

namespace kit {

void SetCurrentModifiers(uint32 modifiers)
{
	sModifiers.store(modifiers, std::memory_order_relaxed);
}

} // namespace kit
