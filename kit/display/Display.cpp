/*
 * Chooses the process's one display and passes injected input to its windows. The first Current()
 * call decides from the UseHeadless() flags and the environment, and later calls return the same
 * object, so UseHeadless() must come before it to count. Each inject method gets the window's
 * input from the display's InputOf() and calls the translator under that input's lock.
 */
#include "display/Display.h"

#include "HeadlessDisplay.h"
#include "InputTranslator.h"
#ifdef QM_HAVE_GRAPHICS
#include "DesktopDisplay.h"
#endif

#include <OS.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kit {

namespace {

std::atomic<bool> sHeadlessRequested{false};
std::atomic<bool> sPixelsRequested{true};

#ifdef QM_HAVE_GRAPHICS

bool EnvironmentSet(const char* name)
{
	const char* value = getenv(name);
	// A variable set to an empty string counts as not set.
	return value != nullptr && *value != '\0';
}

bool WantsDesktop()
{
	if (sHeadlessRequested.load())
		return false;
	const char* headless = getenv("QM_HEADLESS");
	// Only the exact text "1" forces headless; "0" or "true" has no effect here.
	if (headless != nullptr && strcmp(headless, "1") == 0)
		return false;
	return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY");
}

#endif

Display* MakeDisplay()
{
#ifdef QM_HAVE_GRAPHICS
	if (WantsDesktop()) {
		// When the desktop cannot be opened, control falls through to the headless display.
		if (Display* desktop = DesktopDisplay::Create())
			return desktop;
	}
#endif
	Display* headless = new HeadlessDisplay(sPixelsRequested.load());
	headless->SetScale(Display::RequestedScale());
	return headless;
}

} // namespace

Display* Display::Current()
{
	// Made once and never deleted: window threads may still present frames
	// while the process exits.
	static Display* sCurrent = MakeDisplay();
	return sCurrent;
}

void Display::UseHeadless(bool pixels)
{
	// Stored before the headless flag, so a thread that sees that flag also sees the pixel choice.
	sPixelsRequested.store(pixels);
	sHeadlessRequested.store(true);
}

int32 Display::RequestedScale()
{
	const char* value = getenv("QM_SCALE");
	if (value == nullptr || *value == '\0')
		return 0;
	char* end = nullptr;
	double scale = strtod(value, &end);
	// Text after the number is refused, so "2x" gives 0. Writing !(scale >= 1) also turns away
	// NaN, which fails every comparison. "1.5" passes and rounds to 2.
	if (end == value || *end != '\0' || !(scale >= 1) || scale > 16)
		return 0;
	// Whole device pixels a unit keep one-pixel lines and edges sharp.
	return int32(std::lround(scale));
}

// #pragma mark - injected input

void Display::InjectMouseMove(DisplayWindowID id, PointF where)
{
	// The shared pointer keeps the input alive if the window is removed meanwhile; a null one
	// drops the event.
	if (std::shared_ptr<WindowInput> input = InputOf(id)) {
		std::lock_guard<std::mutex> lock(input->lock);
		// The time is read under the lock, so times do not run backwards between events from
		// different threads.
		input->translator.MouseMoved(where, system_time());
	}
}

void Display::InjectMouseButtons(DisplayWindowID id, PointF where, uint32 buttons)
{
	if (std::shared_ptr<WindowInput> input = InputOf(id)) {
		std::lock_guard<std::mutex> lock(input->lock);
		input->translator.MouseButtons(where, buttons, system_time());
	}
}

void Display::InjectWheel(DisplayWindowID id, float deltaX, float deltaY)
{
	if (std::shared_ptr<WindowInput> input = InputOf(id)) {
		std::lock_guard<std::mutex> lock(input->lock);
		input->translator.Wheel(deltaX, deltaY, system_time());
	}
}

void Display::InjectKey(DisplayWindowID id, const char* bytes, int32 key, uint32 modifiers)
{
	if (std::shared_ptr<WindowInput> input = InputOf(id)) {
		std::lock_guard<std::mutex> lock(input->lock);
		input->translator.KeyPress(bytes, key, modifiers, system_time());
	}
}

void Display::InjectModifiers(DisplayWindowID id, uint32 modifiers)
{
	if (std::shared_ptr<WindowInput> input = InputOf(id)) {
		std::lock_guard<std::mutex> lock(input->lock);
		input->translator.ChangeModifiers(modifiers, system_time());
	}
}

} // namespace kit
