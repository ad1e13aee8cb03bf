#ifndef TESTS_KIT_INTERFACE_INTERFACE_TEST_SUPPORT_H
#define TESTS_KIT_INTERFACE_INTERFACE_TEST_SUPPORT_H

// Helpers for the interface kit's tests: windows on the headless display,
// waiting for a window with a watchdog instead of sleeping, injecting input
// and reading what views draw.

#include <Message.h>
#include <Messenger.h>
#include <View.h>
#include <Window.h>

#include "WindowPrivate.h"
#include "display/Display.h"
#include "interface/WindowDescription.h"
#include "render/Canvas.h"

#include "MessageLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

const bigtime_t kWatchdog = 10 * 1000 * 1000;

inline kit::Display* HeadlessDisplay()
{
	kit::Display::UseHeadless();
	return kit::Display::Current();
}

// Waits until the window has handled everything sent before and drawn
// what was invalid; false when it does not answer within the watchdog.
inline bool Sync(BWindow* window)
{
	BMessage sync(kit::kMsgSyncWindow);
	BMessage reply;
	return BMessenger(window).SendMessage(&sync, &reply, kWatchdog, kWatchdog) == B_OK;
}

// Whether the window still exists; the pointer may be to a window that is
// gone (Lock() fails then), so the sanitizer's dynamic-type check is off.
__attribute__((no_sanitize("vptr"))) inline bool Alive(BWindow* window)
{
	if (!window->Lock())
		return false;
	window->Unlock();
	return true;
}

// Quits a window from the test's thread (which must not hold its lock).
inline void Quit(BWindow* window)
{
	if (window->Lock())
		window->Quit();
}

inline kit::PointF At(float x, float y)
{
	kit::PointF point;
	point.x = x;
	point.y = y;
	return point;
}

// A primary-button click at a window point: move, press, release.
inline void Click(BWindow* window, float x, float y)
{
	kit::Display* display = kit::Display::Current();
	kit::DisplayWindowID id = kit::WindowDisplayID(window);
	display->InjectMouseMove(id, At(x, y));
	display->InjectMouseButtons(id, At(x, y), B_PRIMARY_MOUSE_BUTTON);
	display->InjectMouseButtons(id, At(x, y), 0);
}

inline void Key(BWindow* window, const char* bytes, uint32 modifiers = 0)
{
	kit::Display::Current()->InjectKey(kit::WindowDisplayID(window), bytes, 0, modifiers);
}

// Draws the window's views that meet `update` into a recording canvas
// (with the window locked) and returns the calls.
inline std::vector<kit::DrawCall> Record(BWindow* window, BRect update)
{
	kit::RecordingCanvas canvas;
	if (window->Lock()) {
		kit::WindowPrivate::Render(window, canvas, update);
		window->Unlock();
	}
	return canvas.Calls();
}

inline std::vector<kit::DrawCall> Record(BWindow* window)
{
	BRect bounds;
	if (window->Lock()) {
		bounds = window->Bounds();
		window->Unlock();
	}
	return Record(window, bounds);
}

inline std::vector<std::string> Strings(const std::vector<kit::DrawCall>& calls)
{
	std::vector<std::string> texts;
	for (const kit::DrawCall& call : calls) {
		if (call.kind == kit::DrawCall::kDrawString)
			texts.push_back(call.text);
	}
	return texts;
}

inline bool SameColor(kit::Rgba a, rgb_color b)
{
	return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The colour of a pixel of a snapshot, without premultiplication (the
// snapshots here are opaque).
inline rgb_color PixelColor(const kit::PixelBuffer& buffer, int32 x, int32 y)
{
	uint32 pixel = buffer.PixelAt(x, y);
	return make_color((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff, pixel >> 24);
}

// A window that keeps the messages that reach its MessageReceived (what its
// views send it).
class LogWindow : public BWindow
{
public:
	explicit LogWindow(BRect frame = BRect(0, 0, 299, 199), const char* title = "Log")
	    : BWindow(frame, title, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
	{
	}

	// BWindow hooks
	void MessageReceived(BMessage* message) override
	{
		log.Record(message);
		BWindow::MessageReceived(message);
	}

	qmtest::MessageLog log;
};

} // namespace test

inline std::ostream& operator<<(std::ostream& out, const rgb_color& color)
{
	return out << "(" << int(color.red) << ", " << int(color.green) << ", " << int(color.blue)
	           << ", " << int(color.alpha) << ")";
}

#endif
