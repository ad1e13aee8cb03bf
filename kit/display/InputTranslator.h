#ifndef KIT_DISPLAY_INPUT_TRANSLATOR_H
#define KIT_DISPLAY_INPUT_TRANSLATOR_H

// Turns one window's pointer and keyboard changes into the platform's input
// messages and posts them to the window. Both displays feed it, the desktop
// display with real events and both with injected ones, so a window cannot
// tell injected input from a user's.
//
//   B_MOUSE_MOVED   "when" int64, "where" BPoint, "buttons" int32,
//                   "modifiers" int32, "be:transit" int32 (entering, inside,
//                   leaving or outside the window's bounds)
//   B_MOUSE_DOWN    "when", "where", "buttons" (held after the press),
//                   "modifiers", "clicks" int32 (2 for a double click)
//   B_MOUSE_UP      "when", "where", "buttons" (still held), "modifiers"
//   B_MOUSE_WHEEL_CHANGED  "when", "be:wheel_delta_x" float,
//                   "be:wheel_delta_y" float (positive: right, down)
//   B_KEY_DOWN, B_KEY_UP   "when", "bytes" string, "key" int32,
//                   "raw_char" int32, "modifiers" int32
//   B_MODIFIERS_CHANGED    "when", "modifiers" int32, "be:old_modifiers" int32
//
// Threads: not synchronised; the display that owns it serialises every call.

#include "render/Canvas.h"

#include <Messenger.h>
#include <SupportDefs.h>

#include <mutex>

namespace kit {

class InputTranslator
{
public:
	// The platform's default double-click interval.
	static const bigtime_t kClickInterval = 500000;
	// How far a second press may lie from the first to count as a double
	// click, in pixels along each axis.
	static constexpr float kClickSlop = 4;

	explicit InputTranslator(const BMessenger& target);

	// The window's size in pixels, which decides the pointer's transit.
	void SetSize(int32 width, int32 height);
	void SetModifiers(uint32 modifiers) { fModifiers = modifiers; }
	// A modifier key went down or up: B_MODIFIERS_CHANGED with "when",
	// "modifiers" and "be:old_modifiers", when the set really changed.
	void ChangeModifiers(uint32 modifiers, bigtime_t when);
	uint32 Modifiers() const { return fModifiers; }
	uint32 Buttons() const { return fButtons; }
	PointF Where() const { return fWhere; }

	void MouseMoved(PointF where, bigtime_t when);
	// Moves to `where` first when the pointer is elsewhere, then reports the
	// buttons released and pressed to reach `buttons`.
	void MouseButtons(PointF where, uint32 buttons, bigtime_t when);
	// The pointer left the window (the desktop reports it without a point).
	void MouseExited(bigtime_t when);
	void Wheel(float deltaX, float deltaY, bigtime_t when);
	void KeyDown(const char* bytes, int32 key, int32 rawChar, bigtime_t when);
	void KeyUp(const char* bytes, int32 key, int32 rawChar, bigtime_t when);
	// A key pressed and released with `modifiers` held; key 0 takes the code
	// of the key that types the first byte.
	void KeyPress(const char* bytes, int32 key, uint32 modifiers, bigtime_t when);
	// The user resized the window to width x height pixels.
	void Resized(int32 width, int32 height);
	void CloseRequested();
	// The window system activated or deactivated the window:
	// B_WINDOW_ACTIVATED with bool "active".
	void Activated(bool active);
	// The user moved the window: kMsgDisplayMoved with BPoint "where", the
	// new left top corner of its content in screen coordinates.
	void Moved(float left, float top);

	status_t Post(BMessage* message);

private:
	bool _Inside(PointF where) const;
	void _Key(uint32 what, const char* bytes, int32 key, int32 rawChar, bigtime_t when);

	BMessenger fTarget;
	int32 fWidth = 0, fHeight = 0;
	uint32 fModifiers = 0;
	uint32 fButtons = 0;
	PointF fWhere;
	bool fHasPointer = false;
	bool fInside = false;
	// The last press, for click counting.
	bigtime_t fLastPressWhen = 0;
	PointF fLastPressWhere;
	uint32 fLastPressButtons = 0;
	int32 fClicks = 0;
};

// A window's translator with the lock that serialises its calls: the
// display's own thread (real input) and the callers of the Inject methods
// (injected input) share it.
struct WindowInput
{
	explicit WindowInput(const BMessenger& target) : translator(target) {}
	std::mutex lock;
	InputTranslator translator;
};

} // namespace kit

#endif
