/*
 * Compares each pointer, button and modifier report with the state kept from the last one and
 * posts messages for what changed; keys, wheel turns and window events are posted as they come.
 * The kept modifiers are stamped on mouse button, move and key messages. MouseButtons() goes
 * through MouseMoved(), so a press arrives after the move to its point. The size starts at 0 by 0,
 * so it must be set before a point can count as inside.
 */
#include "InputTranslator.h"

#include "InputCodes.h"
#include "LooperRegistry.h"
#include "display/Display.h"
#include "display/KeyMap.h"

#include <AppDefs.h>
#include <Message.h>
#include <OS.h>
#include <Point.h>

#include <cmath>

namespace kit {

InputTranslator::InputTranslator(const BMessenger& target) : fTarget(target)
{
}

void InputTranslator::SetSize(int32 width, int32 height)
{
	fWidth = width;
	fHeight = height;
}

bool InputTranslator::_Inside(PointF where) const
{
	return where.x >= 0 && where.y >= 0 && where.x < fWidth && where.y < fHeight;
}

// Input comes from the window server's side: it neither waits for nor is
// refused by a full port (see LooperState).
status_t InputTranslator::Post(BMessage* message)
{
	// The other methods here drop the status, and by then the kept state has moved on, so they do
	// not retry a failed delivery.
	return LooperRegistry::Default().DeliverFromServer(fTarget, *message);
}

void InputTranslator::MouseMoved(PointF where, bigtime_t when)
{
	// fHasPointer lets the first report through even where it equals the initial fWhere.
	if (fHasPointer && where.x == fWhere.x && where.y == fWhere.y)
		return;
	// The transit compares the old and new sides of the bounds: in a window 100 wide, moving from
	// x 99 to x 100 gives B_EXITED_VIEW, and a further move to 101 gives B_OUTSIDE_VIEW.
	bool inside = _Inside(where);
	int32 transit;
	if (inside)
		transit = fInside ? B_INSIDE_VIEW : B_ENTERED_VIEW;
	else
		transit = fInside ? B_EXITED_VIEW : B_OUTSIDE_VIEW;
	fWhere = where;
	fHasPointer = true;
	fInside = inside;

	BMessage message(B_MOUSE_MOVED);
	message.AddInt64("when", when);
	message.AddPoint("where", BPoint(where.x, where.y));
	message.AddInt32("buttons", int32(fButtons));
	message.AddInt32("modifiers", int32(fModifiers));
	message.AddInt32("be:transit", transit);
	Post(&message);
}

void InputTranslator::MouseExited(bigtime_t when)
{
	// A move past the bounds may have reported the exit already.
	if (!fInside)
		return;
	fInside = false;
	BMessage message(B_MOUSE_MOVED);
	message.AddInt64("when", when);
	message.AddPoint("where", BPoint(fWhere.x, fWhere.y));
	message.AddInt32("buttons", int32(fButtons));
	message.AddInt32("modifiers", int32(fModifiers));
	message.AddInt32("be:transit", int32(B_EXITED_VIEW));
	Post(&message);
}

void InputTranslator::MouseButtons(PointF where, uint32 buttons, bigtime_t when)
{
	MouseMoved(where, when);
	// Going from buttons 1 to 2 gives released 1 and pressed 2: an up message with buttons 0, then
	// a down message with buttons 2.
	uint32 released = fButtons & ~buttons;
	uint32 pressed = buttons & ~fButtons;

	if (released != 0) {
		fButtons &= ~released;
		BMessage message(B_MOUSE_UP);
		message.AddInt64("when", when);
		message.AddPoint("where", BPoint(where.x, where.y));
		message.AddInt32("buttons", int32(fButtons));
		message.AddInt32("modifiers", int32(fModifiers));
		Post(&message);
	}
	if (pressed != 0) {
		// Each press is measured from the one before it, not from the first of the series: presses
		// of one button on one spot at 0, 400000 and 800000 count 1, 2 and 3. Another button, or a
		// press too late or too far away, starts again at 1.
		bool again = fClicks > 0 && pressed == fLastPressButtons &&
		             when - fLastPressWhen <= kClickInterval &&
		             std::fabs(where.x - fLastPressWhere.x) <= kClickSlop &&
		             std::fabs(where.y - fLastPressWhere.y) <= kClickSlop;
		fClicks = again ? fClicks + 1 : 1;
		fLastPressWhen = when;
		fLastPressWhere = where;
		fLastPressButtons = pressed;
		fButtons |= pressed;

		BMessage message(B_MOUSE_DOWN);
		message.AddInt64("when", when);
		message.AddPoint("where", BPoint(where.x, where.y));
		message.AddInt32("buttons", int32(fButtons));
		message.AddInt32("modifiers", int32(fModifiers));
		message.AddInt32("clicks", fClicks);
		Post(&message);
	}
}

void InputTranslator::Wheel(float deltaX, float deltaY, bigtime_t when)
{
	BMessage message(B_MOUSE_WHEEL_CHANGED);
	message.AddInt64("when", when);
	message.AddFloat("be:wheel_delta_x", deltaX);
	message.AddFloat("be:wheel_delta_y", deltaY);
	Post(&message);
}

void InputTranslator::_Key(uint32 what, const char* bytes, int32 key, int32 rawChar, bigtime_t when)
{
	BMessage message(what);
	message.AddInt64("when", when);
	message.AddInt32("modifiers", int32(fModifiers));
	message.AddInt32("key", key);
	message.AddInt32("raw_char", rawChar);
	message.AddString("bytes", bytes != nullptr ? bytes : "");
	Post(&message);
}

void InputTranslator::KeyDown(const char* bytes, int32 key, int32 rawChar, bigtime_t when)
{
	_Key(B_KEY_DOWN, bytes, key, rawChar, when);
}

void InputTranslator::KeyUp(const char* bytes, int32 key, int32 rawChar, bigtime_t when)
{
	_Key(B_KEY_UP, bytes, key, rawChar, when);
}

void InputTranslator::KeyPress(const char* bytes, int32 key, uint32 modifiers, bigtime_t when)
{
	if (key == 0)
		key = KeyCodeForBytes(bytes);
	int32 rawChar = RawCharForBytes(bytes);
	// The given modifiers replace the kept ones for these two messages only, with no
	// B_MODIFIERS_CHANGED, and the kept ones come back afterwards.
	uint32 held = fModifiers;
	fModifiers = modifiers;
	KeyDown(bytes, key, rawChar, when);
	KeyUp(bytes, key, rawChar, when);
	fModifiers = held;
}

void InputTranslator::Resized(int32 width, int32 height)
{
	SetSize(width, height);
	BMessage message(kMsgDisplayResized);
	// The message carries the distance between inclusive edges, so 640 pixels are sent as 639.
	message.AddFloat("width", float(width - 1));
	message.AddFloat("height", float(height - 1));
	Post(&message);
}

void InputTranslator::CloseRequested()
{
	BMessage message(B_QUIT_REQUESTED);
	Post(&message);
}

void InputTranslator::Activated(bool active)
{
	BMessage message(B_WINDOW_ACTIVATED);
	message.AddBool("active", active);
	Post(&message);
}

void InputTranslator::Moved(float left, float top)
{
	BMessage message(kMsgDisplayMoved);
	message.AddInt64("when", system_time());
	message.AddPoint("where", BPoint(left, top));
	Post(&message);
}

void InputTranslator::ChangeModifiers(uint32 modifiers, bigtime_t when)
{
	if (modifiers == fModifiers)
		return;
	BMessage message(B_MODIFIERS_CHANGED);
	message.AddInt64("when", when);
	message.AddInt32("modifiers", int32(modifiers));
	message.AddInt32("be:old_modifiers", int32(fModifiers));
	// Replaced only after the old set has gone into the message.
	fModifiers = modifiers;
	Post(&message);
}

} // namespace kit
