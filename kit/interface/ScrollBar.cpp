/*
 * Draws a scroll bar and turns clicks, knob drags and wheel turns into a scroll position for a
 * target view. Mouse, wheel and range changes reach SetValue, which limits and rounds the value,
 * then calls ValueChanged to scroll the target. Drawing, hit testing and dragging share the
 * geometry of _TroughRect and _KnobRect, so a change there alters all three. A press is remembered
 * in fPressed from MouseDown to MouseUp. Bar and target point at each other, and SetTarget keeps
 * both ends in step.
 */
#include <ScrollBar.h>

#include <AppDefs.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

// In pixels. It is both the lower limit for the knob and its length while no proportion is set.
const float kMinKnobLength = 15;
// One notch of the wheel scrolls this many small steps.
const float kWheelSteps = 3;

} // namespace

// A maximum below the minimum is raised to the minimum, which leaves an empty range. fTarget has
// to start as NULL because SetTarget reads the old target before it stores the new one.
BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
                       orientation direction)
    : BView(frame, name,
            direction == B_VERTICAL ? (B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT)
                                    : (B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM),
            B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(NULL), fOrientation(direction), fMin(min), fMax(std::max(min, max)), fValue(min),
      fProportion(0), fSmallStep(1), fLargeStep(10), fPressed(kNone), fDragOffset(0)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetTarget(target);
}

BScrollBar::~BScrollBar()
{
	// Clears the target's pointer to this bar, which would otherwise dangle. The cast picks the
	// BView* overload, since a bare NULL would also fit the one taking a name.
	SetTarget((BView*)NULL);
}

void BScrollBar::AttachedToWindow()
{
}

// Unhooks the old target, then hooks the new one; NULL just detaches. The value is not sent to the
// new target, which scrolls at the next change of value.
void BScrollBar::SetTarget(BView* target)
{
	if (fTarget != NULL) {
		// Another bar may have taken over this slot since, so it is cleared only if it still names
		// this bar.
		if (fOrientation == B_VERTICAL && fTarget->fVerScroller == this)
			fTarget->fVerScroller = NULL;
		else if (fOrientation == B_HORIZONTAL && fTarget->fHorScroller == this)
			fTarget->fHorScroller = NULL;
	}
	fTarget = target;
	if (target != NULL) {
		if (fOrientation == B_VERTICAL)
			target->fVerScroller = this;
		else
			target->fHorScroller = this;
	}
}

// Names are looked up in the bar's own window, so before the bar is attached the call does
// nothing. A name that is not found gives NULL and detaches the current target.
void BScrollBar::SetTarget(const char* targetName)
{
	if (targetName == NULL || Window() == NULL)
		return;
	SetTarget(Window()->FindView(targetName));
}

BView* BScrollBar::Target() const
{
	return fTarget;
}

orientation BScrollBar::Orientation() const
{
	return fOrientation;
}

void BScrollBar::SetValue(float value)
{
	// The value is limited to the range first and then rounded to a whole number: with a range of
	// 0 to 100, 12.6 becomes 13 and 140 becomes 100.
	value = std::max(fMin, std::min(fMax, value));
	value = roundf(value);
	if (value == fValue)
		return;
	// Stored before ValueChanged runs, so Value() is already current there. If scrolling the
	// target leads back here with the same value, the test above ends the loop.
	fValue = value;
	Invalidate();
	ValueChanged(value);
}

float BScrollBar::Value() const
{
	return fValue;
}

void BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == NULL)
		return;
	// Only the bar's own axis is replaced. With the target at (40, 0), a vertical bar going to 25
	// scrolls it to (40, 25).
	BPoint offset = fTarget->Bounds().LeftTop();
	if (fOrientation == B_VERTICAL)
		offset.y = newValue;
	else
		offset.x = newValue;
	fTarget->ScrollTo(offset);
}

void BScrollBar::SetProportion(float proportion)
{
	// The proportion is the share of the trough that the knob fills. Zero means that none is set,
	// and _KnobRect then uses the shortest knob.
	proportion = std::max(0.0f, std::min(1.0f, proportion));
	if (proportion == fProportion)
		return;
	fProportion = proportion;
	Invalidate();
}

float BScrollBar::Proportion() const
{
	return fProportion;
}

void BScrollBar::SetRange(float min, float max)
{
	// A reversed range collapses to the single point min, so fMin never exceeds fMax.
	if (max < min)
		max = min;
	if (min == fMin && max == fMax)
		return;
	// Both limits must be in place before SetValue, which checks against them. If the value is 80
	// and the range becomes 0 to 50, SetValue moves it to 50 and scrolls the target as well.
	fMin = min;
	fMax = max;
	Invalidate();
	if (fValue < fMin || fValue > fMax)
		SetValue(fValue);
}

void BScrollBar::GetRange(float* min, float* max) const
{
	if (min != NULL)
		*min = fMin;
	if (max != NULL)
		*max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
	// Nothing is redrawn, since the steps affect only later clicks and wheel turns.
	fSmallStep = smallStep;
	fLargeStep = largeStep;
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != NULL)
		*smallStep = fSmallStep;
	if (largeStep != NULL)
		*largeStep = fLargeStep;
}

// #pragma mark - geometry

float BScrollBar::_Along(BPoint point) const
{
	return fOrientation == B_VERTICAL ? point.y : point.x;
}

BRect BScrollBar::_TroughRect() const
{
	// BRect edges are inclusive, so a side covers Width() + 1 pixels. The arrow boxes are squares
	// as long as the bar is thick, and are left out when the bar is shorter than three of them. A
	// vertical bar of 15 by 100 pixels has its trough from 15 to 84, which is 70 pixels.
	BRect bounds = Bounds();
	BRect trough = bounds;
	if (fOrientation == B_VERTICAL) {
		float arrow = bounds.Width() + 1;
		if (bounds.Height() + 1 >= 3 * arrow) {
			trough.top += arrow;
			trough.bottom -= arrow;
		}
	} else {
		float arrow = bounds.Height() + 1;
		if (bounds.Width() + 1 >= 3 * arrow) {
			trough.left += arrow;
			trough.right -= arrow;
		}
	}
	return trough;
}

BRect BScrollBar::_KnobRect() const
{
	// With nothing to scroll the result is an invalid rectangle, which callers test with
	// IsValid(). Returning here also keeps the division below from dividing by zero.
	if (fMax <= fMin)
		return BRect();
	BRect trough = _TroughRect();
	float length = fOrientation == B_VERTICAL ? trough.Height() + 1 : trough.Width() + 1;
	float knob = fProportion > 0 ? length * fProportion : kMinKnobLength;
	// The minimum gives way to the trough's length, so the knob never sticks out of a very short
	// trough.
	knob = std::min(length, std::max(kMinKnobLength, floorf(knob)));
	// The value is mapped onto the room left beside the knob. With a trough from 15 to 84, a
	// proportion of 0.5 and a value of 50 in 0 to 100, the knob is 35 pixels long, start is
	// floor(0.5 * 35) = 17, and the knob runs from 32 to 66.
	float start = floorf((fValue - fMin) / (fMax - fMin) * (length - knob));
	BRect rect = trough;
	if (fOrientation == B_VERTICAL) {
		rect.top = trough.top + start;
		rect.bottom = rect.top + knob - 1;
	} else {
		rect.left = trough.left + start;
		rect.right = rect.left + knob - 1;
	}
	return rect;
}

// Sorts a point by its position along the bar alone, from the ends inwards. When _TroughRect has
// left out the arrows, the trough fills the bounds and neither arrow can be hit.
BScrollBar::Part BScrollBar::_PartAt(BPoint where) const
{
	if (!Bounds().Contains(where))
		return kNone;
	BRect trough = _TroughRect();
	float along = _Along(where);
	float troughStart = fOrientation == B_VERTICAL ? trough.top : trough.left;
	float troughEnd = fOrientation == B_VERTICAL ? trough.bottom : trough.right;
	if (along < troughStart)
		return kArrowDecrease;
	if (along > troughEnd)
		return kArrowIncrease;
	BRect knob = _KnobRect();
	// An empty range has no knob, so a click in the trough counts as nothing.
	if (!knob.IsValid())
		return kNone;
	float knobStart = fOrientation == B_VERTICAL ? knob.top : knob.left;
	float knobEnd = fOrientation == B_VERTICAL ? knob.bottom : knob.right;
	if (along < knobStart)
		return kTroughDecrease;
	if (along > knobEnd)
		return kTroughIncrease;
	return kKnob;
}

// #pragma mark - drawing

void BScrollBar::_DrawArrow(BRect box, bool decrease, bool pressed)
{
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	bool enabled = fMax > fMin;
	SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
	StrokeRect(box);
	BRect inner = box.InsetByCopy(1, 1);
	SetHighColor(pressed ? tint_color(panel, B_DARKEN_1_TINT) : panel);
	FillRect(inner);
	// Light and dark edges trade places while pressed, which makes the button look pushed in.
	SetHighColor(pressed ? tint_color(panel, B_DARKEN_2_TINT) : make_color(255, 255, 255));
	StrokeLine(BPoint(inner.left, inner.bottom), BPoint(inner.left, inner.top));
	StrokeLine(BPoint(inner.left, inner.top), BPoint(inner.right, inner.top));
	SetHighColor(pressed ? panel : tint_color(panel, B_DARKEN_1_TINT));
	StrokeLine(BPoint(inner.left + 1, inner.bottom), BPoint(inner.right, inner.bottom));
	StrokeLine(BPoint(inner.right, inner.bottom), BPoint(inner.right, inner.top + 1));

	// The half pixel puts the centre in the middle of a pixel. For a box 15 pixels wide, size is
	// floor(15 / 4) = 3, so an upward arrow has its tip 3 above the centre and its base 2 below.
	float cx = floorf((box.left + box.right) / 2) + 0.5f;
	float cy = floorf((box.top + box.bottom) / 2) + 0.5f;
	float size = floorf((box.Width() + 1) / 4);
	SetHighColor(enabled ? make_color(0, 0, 0) : tint_color(panel, B_DISABLED_LABEL_TINT));
	if (fOrientation == B_VERTICAL) {
		if (decrease)
			FillTriangle(BPoint(cx, cy - size), BPoint(cx - size - 0.5f, cy + size / 2 + 0.5f),
			             BPoint(cx + size + 0.5f, cy + size / 2 + 0.5f));
		else
			FillTriangle(BPoint(cx, cy + size), BPoint(cx - size - 0.5f, cy - size / 2 - 0.5f),
			             BPoint(cx + size + 0.5f, cy - size / 2 - 0.5f));
	} else {
		if (decrease)
			FillTriangle(BPoint(cx - size, cy), BPoint(cx + size / 2 + 0.5f, cy - size - 0.5f),
			             BPoint(cx + size / 2 + 0.5f, cy + size + 0.5f));
		else
			FillTriangle(BPoint(cx + size, cy), BPoint(cx - size / 2 - 0.5f, cy - size - 0.5f),
			             BPoint(cx - size / 2 - 0.5f, cy + size + 0.5f));
	}
}

void BScrollBar::Draw(BRect updateRect)
{
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	BRect bounds = Bounds();
	BRect trough = _TroughRect();

	// The trough: darker than the panel, with a shadow along its far edge.
	SetHighColor(tint_color(panel, B_DARKEN_1_TINT));
	FillRect(trough);
	SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
	StrokeRect(bounds);

	// A trough that starts at the edge of the bounds means _TroughRect found no room for arrows.
	// The box side is Width() without the + 1, as both edges count: 0 to 14 is 15 pixels, and the
	// trough begins at 15.
	if (fOrientation == B_VERTICAL && trough.top > bounds.top) {
		float arrow = bounds.Width();
		_DrawArrow(BRect(bounds.left, bounds.top, bounds.right, bounds.top + arrow), true,
		           fPressed == kArrowDecrease);
		_DrawArrow(BRect(bounds.left, bounds.bottom - arrow, bounds.right, bounds.bottom), false,
		           fPressed == kArrowIncrease);
	} else if (fOrientation == B_HORIZONTAL && trough.left > bounds.left) {
		float arrow = bounds.Height();
		_DrawArrow(BRect(bounds.left, bounds.top, bounds.left + arrow, bounds.bottom), true,
		           fPressed == kArrowDecrease);
		_DrawArrow(BRect(bounds.right - arrow, bounds.top, bounds.right, bounds.bottom), false,
		           fPressed == kArrowIncrease);
	}

	BRect knob = _KnobRect();
	if (!knob.IsValid())
		return;
	// The knob: a raised panel with a grip in its middle.
	SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
	StrokeRect(knob);
	BRect inner = knob.InsetByCopy(1, 1);
	if (!inner.IsValid())
		return;
	SetHighColor(panel);
	FillRect(inner);
	SetHighColor(make_color(255, 255, 255));
	StrokeLine(BPoint(inner.left, inner.bottom), BPoint(inner.left, inner.top));
	StrokeLine(BPoint(inner.left, inner.top), BPoint(inner.right, inner.top));
	SetHighColor(tint_color(panel, B_DARKEN_1_TINT));
	StrokeLine(BPoint(inner.left + 1, inner.bottom), BPoint(inner.right, inner.bottom));
	StrokeLine(BPoint(inner.right, inner.bottom), BPoint(inner.right, inner.top + 1));

	float length = fOrientation == B_VERTICAL ? knob.Height() : knob.Width();
	// Too short for the grip. The knob gets this small only when the trough itself is shorter than
	// kMinKnobLength.
	if (length < 12)
		return;
	float middle = fOrientation == B_VERTICAL ? floorf((knob.top + knob.bottom) / 2)
	                                          : floorf((knob.left + knob.right) / 2);
	// Three grooves, each a dark line with a light one after it, 3 pixels apart. With middle at 49
	// the dark lines fall at 45, 48 and 51.
	for (int i = -1; i <= 1; i++) {
		float at = middle + 3 * i - 1;
		if (fOrientation == B_VERTICAL) {
			SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
			StrokeLine(BPoint(inner.left + 3, at), BPoint(inner.right - 3, at));
			SetHighColor(make_color(255, 255, 255));
			StrokeLine(BPoint(inner.left + 3, at + 1), BPoint(inner.right - 3, at + 1));
		} else {
			SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
			StrokeLine(BPoint(at, inner.top + 3), BPoint(at, inner.bottom - 3));
			SetHighColor(make_color(255, 255, 255));
			StrokeLine(BPoint(at + 1, inner.top + 3), BPoint(at + 1, inner.bottom - 3));
		}
	}
}

// #pragma mark - input

void BScrollBar::MouseDown(BPoint where)
{
	// Kept until MouseUp: Draw shows a held arrow as pressed, and MouseMoved drags only when the
	// knob was hit.
	fPressed = _PartAt(where);
	switch (fPressed) {
	case kArrowDecrease:
		SetValue(fValue - fSmallStep);
		break;
	case kArrowIncrease:
		SetValue(fValue + fSmallStep);
		break;
	case kTroughDecrease:
		SetValue(fValue - fLargeStep);
		break;
	case kTroughIncrease:
		SetValue(fValue + fLargeStep);
		break;
	case kKnob: {
		BRect knob = _KnobRect();
		// Where on the knob it was grabbed. MouseMoved subtracts this so that the knob does not
		// jump to put its edge under the pointer.
		fDragOffset = _Along(where) - (fOrientation == B_VERTICAL ? knob.top : knob.left);
		break;
	}
	case kNone:
		return;
	}
	// Pointer events keep coming here until the button is released, even outside the view. Without
	// this a drag would stop at the bar's edge, and a release outside would leave fPressed set.
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	Invalidate();
}

void BScrollBar::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fPressed != kKnob)
		return;
	BRect trough = _TroughRect();
	BRect knob = _KnobRect();
	float length = fOrientation == B_VERTICAL ? trough.Height() + 1 : trough.Width() + 1;
	float knobLength = fOrientation == B_VERTICAL ? knob.Height() + 1 : knob.Width() + 1;
	// The knob's wanted distance from the trough's start. It may be negative or too large when the
	// pointer overshoots; SetValue limits the result.
	float start =
	    _Along(where) - fDragOffset - (fOrientation == B_VERTICAL ? trough.top : trough.left);
	// A knob that fills the trough has no room to move, and the division below would be by zero.
	if (length <= knobLength)
		return;
	// Reverses the mapping in _KnobRect. With a 70 pixel trough, a 35 pixel knob and a range of 0
	// to 100, a start of 7 gives 7 / 35 * 100 = 20.
	SetValue(fMin + start / (length - knobLength) * (fMax - fMin));
}

void BScrollBar::MouseUp(BPoint where)
{
	if (fPressed == kNone)
		return;
	fPressed = kNone;
	Invalidate();
}

void BScrollBar::FrameResized(float newWidth, float newHeight)
{
	// Knob length, knob position and the far arrow all depend on the bar's size, so a partial
	// redraw would leave stale pieces.
	Invalidate();
}

void BScrollBar::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		float delta;
		const char* field = fOrientation == B_VERTICAL ? "be:wheel_delta_y" : "be:wheel_delta_x";
		// A bar reacts only to the delta of its own axis. With a small step of 2, a delta of 1
		// adds 1 * 2 * 3 = 6 to the value.
		if (message->FindFloat(field, &delta) == B_OK && delta != 0)
			SetValue(fValue + delta * fSmallStep * kWheelSteps);
		return;
	}
	BView::MessageReceived(message);
}
