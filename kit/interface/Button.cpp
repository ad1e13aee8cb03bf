#include <Button.h>

#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

// The bevel: a dark outline with its corners cut, a light edge at the top
// and left and a shadow at the bottom and right (the other way round while
// pressed), around a face a little lighter than the panel.
struct ButtonColors
{
	rgb_color outline, light, lightInner, shadow, shadowInner, face, label;
};

ButtonColors ColorsFor(rgb_color panel, bool pressed, bool enabled)
{
	ButtonColors colors;
	colors.outline = tint_color(panel, enabled ? B_DARKEN_4_TINT : B_DARKEN_2_TINT);
	if (!pressed) {
		colors.light = make_color(255, 255, 255);
		colors.lightInner = tint_color(panel, B_LIGHTEN_2_TINT);
		colors.shadow = tint_color(panel, B_DARKEN_2_TINT);
		colors.shadowInner = tint_color(panel, B_DARKEN_1_TINT);
		colors.face = tint_color(panel, B_LIGHTEN_1_TINT);
	} else {
		colors.light = tint_color(panel, B_DARKEN_3_TINT);
		colors.lightInner = tint_color(panel, B_DARKEN_2_TINT);
		colors.shadow = tint_color(panel, B_DARKEN_1_TINT);
		colors.shadowInner = panel;
		colors.face = tint_color(panel, B_DARKEN_1_TINT);
	}
	colors.label = enabled ? make_color(0, 0, 0) : tint_color(panel, B_DISABLED_LABEL_TINT);
	return colors;
}

} // namespace

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
                 uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags), fTracking(false), fDefault(false)
{
	// A frame too low for the label grows; one that fits stays as given.
	float minimum = _MinimumHeight();
	if (Frame().Height() < minimum)
		ResizeTo(Frame().Width(), minimum);
}

BButton::~BButton()
{
}

float BButton::_MinimumHeight() const
{
	font_height height;
	GetFontHeight(&height);
	// The label and two pixels of bevel above and below it.
	return ceilf(height.ascent + height.descent) + 4;
}

void BButton::AttachedToWindow()
{
	BControl::AttachedToWindow();
}

void BButton::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = std::max(Frame().Width(), ceilf(StringWidth(Label())) + 20);
	if (height != NULL)
		*height = std::max(Frame().Height(), _MinimumHeight());
}

void BButton::SetLabel(const char* label)
{
	BControl::SetLabel(label);
}

void BButton::MakeDefault(bool isDefault)
{
	if (fDefault == isDefault)
		return;
	fDefault = isDefault;
	Invalidate();
}

bool BButton::IsDefault() const
{
	return fDefault;
}

void BButton::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	rgb_color panel = ViewColor();
	if (panel == B_TRANSPARENT_COLOR)
		panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	bool pressed = Value() == B_CONTROL_ON;
	ButtonColors colors = ColorsFor(panel, pressed, IsEnabled());

	BRect rect = bounds;
	if (fDefault) {
		SetHighColor(colors.outline);
		StrokeRect(rect);
		rect.InsetBy(1, 1);
	}

	// Outline with its corner pixels left in the panel colour.
	SetHighColor(colors.outline);
	StrokeLine(BPoint(rect.left + 1, rect.top), BPoint(rect.right - 1, rect.top));
	StrokeLine(BPoint(rect.left + 1, rect.bottom), BPoint(rect.right - 1, rect.bottom));
	StrokeLine(BPoint(rect.left, rect.top + 1), BPoint(rect.left, rect.bottom - 1));
	StrokeLine(BPoint(rect.right, rect.top + 1), BPoint(rect.right, rect.bottom - 1));

	rect.InsetBy(1, 1);
	SetHighColor(colors.light);
	StrokeLine(BPoint(rect.left, rect.bottom - 1), BPoint(rect.left, rect.top));
	StrokeLine(BPoint(rect.left + 1, rect.top), BPoint(rect.right - 1, rect.top));
	SetHighColor(colors.shadow);
	StrokeLine(BPoint(rect.left, rect.bottom), BPoint(rect.right, rect.bottom));
	StrokeLine(BPoint(rect.right, rect.bottom - 1), BPoint(rect.right, rect.top));

	rect.InsetBy(1, 1);
	SetHighColor(colors.lightInner);
	StrokeLine(BPoint(rect.left, rect.bottom - 1), BPoint(rect.left, rect.top));
	StrokeLine(BPoint(rect.left + 1, rect.top), BPoint(rect.right - 1, rect.top));
	SetHighColor(colors.shadowInner);
	StrokeLine(BPoint(rect.left, rect.bottom), BPoint(rect.right, rect.bottom));
	StrokeLine(BPoint(rect.right, rect.bottom - 1), BPoint(rect.right, rect.top));

	rect.InsetBy(1, 1);
	SetHighColor(colors.face);
	FillRect(rect);

	// The label, centred; the keyboard focus underlines it.
	font_height height;
	GetFontHeight(&height);
	const char* label = Label();
	float width = StringWidth(label);
	float x = roundf(bounds.left + (bounds.Width() + 1 - width) / 2);
	float y = floorf(bounds.top + (bounds.Height() + 1 - (height.ascent + height.descent)) / 2 +
	                 height.ascent + 0.5f);
	if (pressed) {
		x += 1;
		y += 1;
	}
	SetHighColor(colors.label);
	SetLowColor(colors.face);
	DrawString(label, BPoint(x, y));

	if (IsFocus() && Window() != NULL && Window()->IsActive()) {
		float underline = std::min(y + 2, rect.bottom);
		SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
		StrokeLine(BPoint(x - 1, underline), BPoint(x + width, underline));
		if (underline + 1 <= rect.bottom) {
			SetHighColor(make_color(255, 255, 255));
			StrokeLine(BPoint(x - 1, underline + 1), BPoint(x + width, underline + 1));
		}
	}
}

void BButton::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	fTracking = true;
	SetValue(B_CONTROL_ON);
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void BButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!fTracking)
		return;
	SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}

void BButton::MouseUp(BPoint where)
{
	if (!fTracking)
		return;
	fTracking = false;
	SetValue(B_CONTROL_OFF);
	if (Bounds().Contains(where))
		Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_RETURN)) {
		if (IsEnabled())
			Invoke();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}
