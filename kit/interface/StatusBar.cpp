/*
 * Shows progress as a filled bar under one line of text, with a label and text at the left and
 * their trailing counterparts at the right. Callers change it directly or by message;
 * MessageReceived unpacks the message and calls the same Update and Reset. Update goes through
 * SetTo, which limits the value and passes the texts on. Setters store the new state and
 * invalidate the view, and Draw works out the layout afresh from that state. A change of font or
 * bar height may also enlarge the view through _GrowToFit.
 */
#include <StatusBar.h>

#include <AppDefs.h>
#include <Message.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const float kDefaultBarHeight = 16;
// Between the text line and the bar, and around the bar's bottom and right.
const float kTextGap = 2;
const float kBarMargin = 2;

} // namespace

// Holds copies of the four strings, so callers may free theirs after a call. The view creates it
// in the constructor and deletes it in the destructor.
struct BStatusBar::Data
{
	std::string label;
	std::string trailingLabel;
	std::string text;
	std::string trailingText;
};

BStatusBar::BStatusBar(BRect frame, const char* name, const char* label, const char* trailingLabel)
    : BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_FRAME_EVENTS),
      fData(
          new Data{label != NULL ? label : "", trailingLabel != NULL ? trailingLabel : "", "", ""}),
      fMax(100), fCurrent(0), fBarHeight(kDefaultBarHeight), fBarColor(make_color(50, 150, 255))
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	// Needs fBarHeight, so it runs after the initializers. A frame too low for text and bar is
	// enlarged at once.
	_GrowToFit();
}

BStatusBar::~BStatusBar()
{
	delete fData;
}

// #pragma mark - layout

float BStatusBar::_TextHeight() const
{
	font_height height;
	GetFontHeight(&height);
	// Rounded up to whole pixels so that the bar starts on a pixel boundary and does not cut into
	// descenders.
	return ceilf(height.ascent + height.descent);
}

BRect BStatusBar::_BarFrame() const
{
	// The bar lies along the bottom of the view, under the text line.
	BRect bounds = Bounds();
	// The + 1 is there because both edges belong to the rectangle. In a view from 0 to 31 with a
	// bar height of 16, the bar runs from 14 to 29, exactly 16 rows.
	return BRect(bounds.left, bounds.bottom - kBarMargin - fBarHeight + 1,
	             bounds.right - kBarMargin, bounds.bottom - kBarMargin);
}

void BStatusBar::_GrowToFit()
{
	// The - 1 turns a count of rows into a BRect height. Text of 12, gap 2, bar 16 and margin 2
	// make 32 rows, a height of 31. The view is only ever enlarged here, so a taller frame chosen
	// by the caller stays.
	float needed = _TextHeight() + kTextGap + fBarHeight + kBarMargin - 1;
	if (Bounds().Height() < needed)
		ResizeTo(Bounds().Width(), needed);
}

void BStatusBar::GetPreferredSize(float* width, float* height)
{
	if (width != NULL) {
		float text = StringWidth(fData->label.c_str()) + StringWidth(fData->text.c_str()) +
		             StringWidth(fData->trailingText.c_str()) +
		             StringWidth(fData->trailingLabel.c_str());
		*width = std::max(Bounds().Width(), ceilf(text) + 4);
	}
	if (height != NULL)
		*height = _TextHeight() + kTextGap + fBarHeight + kBarMargin - 1;
}

void BStatusBar::SetFont(const BFont* font, uint32 mask)
{
	// The mask may select attributes that already have the given values, so the fonts before and
	// after are compared to avoid a needless resize and redraw.
	BFont before;
	GetFont(&before);
	BView::SetFont(font, mask);
	BFont after;
	GetFont(&after);
	if (after == before)
		return;
	_GrowToFit();
	Invalidate();
}

// #pragma mark - BView hooks

void BStatusBar::AttachedToWindow()
{
	// Replaces the panel colour from the constructor with the parent's, so the view blends in. The
	// low colour follows because text is smoothed against it.
	if (Parent() != NULL) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
}

void BStatusBar::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	font_height height;
	GetFontHeight(&height);
	float baseline = bounds.top + floorf(height.ascent + 0.5f);
	BRect bar = _BarFrame();

	// Label and text at the left, trailing text and trailing label at the
	// right, on one line above the bar.
	SetHighColor(make_color(0, 0, 0));
	float x = bounds.left;
	if (!fData->label.empty()) {
		DrawString(fData->label.c_str(), BPoint(x, baseline));
		// DrawString leaves the pen at the end of the label, which is where the text continues.
		x = PenLocation().x;
	}
	if (!fData->text.empty())
		DrawString(fData->text.c_str(), BPoint(x, baseline));
	float right = bar.right;
	if (!fData->trailingLabel.empty()) {
		// The right side is laid out from the edge inwards: the trailing label ends at the bar's
		// right edge, and the trailing text ends where that label begins.
		right -= StringWidth(fData->trailingLabel.c_str());
		DrawString(fData->trailingLabel.c_str(), BPoint(right, baseline));
	}
	if (!fData->trailingText.empty()) {
		right -= StringWidth(fData->trailingText.c_str());
		DrawString(fData->trailingText.c_str(), BPoint(right, baseline));
	}

	if (!bar.IsValid())
		return;
	// A sunken frame around the bar.
	rgb_color panel = ViewColor();
	// A transparent view colour is no basis for tints, so the panel colour stands in for it.
	if (panel == B_TRANSPARENT_COLOR)
		panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
	StrokeLine(BPoint(bar.left, bar.bottom), BPoint(bar.left, bar.top));
	StrokeLine(BPoint(bar.left, bar.top), BPoint(bar.right, bar.top));
	SetHighColor(make_color(255, 255, 255));
	StrokeLine(BPoint(bar.left + 1, bar.bottom + 1), BPoint(bar.right + 1, bar.bottom + 1));
	StrokeLine(BPoint(bar.right + 1, bar.bottom + 1), BPoint(bar.right + 1, bar.top));

	// The dark lines lie on the bar's top and left edges and the light ones one pixel outside its
	// bottom and right, so only the top and left are inset.
	BRect inside(bar.left + 1, bar.top + 1, bar.right, bar.bottom);
	if (!inside.IsValid())
		return;
	// Limited again here because SetMaxValue can bring the maximum below the current value. A
	// maximum of 0 or less draws an empty bar and avoids the division.
	float proportion = fMax > 0 ? std::max(0.0f, std::min(1.0f, fCurrent / fMax)) : 0;
	// Rounded to whole pixels: for 200 pixels inside and a value of 25 out of 100, filled is 50,
	// done covers the first 50 pixels and rest begins at the next. At 0 done is invalid, and when
	// full rest is, so neither is painted.
	float filled = floorf((inside.Width() + 1) * proportion + 0.5f);
	BRect done = inside;
	done.right = inside.left + filled - 1;
	BRect rest = inside;
	rest.left = inside.left + filled;
	if (done.IsValid()) {
		SetHighColor(fBarColor);
		FillRect(done);
	}
	if (rest.IsValid()) {
		SetHighColor(tint_color(panel, B_LIGHTEN_2_TINT));
		FillRect(rest);
	}
}

void BStatusBar::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case B_UPDATE_STATUS_BAR: {
		float delta;
		// Both start as NULL so that a missing field reaches Update as "leave this text alone". A
		// missing delta counts as 0, which lets a message change only the texts.
		const char* text = NULL;
		const char* trailingText = NULL;
		if (message->FindFloat("delta", &delta) != B_OK)
			delta = 0;
		message->FindString("text", &text);
		message->FindString("trailing_text", &trailingText);
		Update(delta, text, trailingText);
		break;
	}
	case B_RESET_STATUS_BAR: {
		// Here a missing field has the opposite effect, as Reset clears a label that is NULL.
		const char* label = NULL;
		const char* trailingLabel = NULL;
		message->FindString("label", &label);
		message->FindString("trailing_label", &trailingLabel);
		Reset(label, trailingLabel);
		break;
	}
	default:
		BView::MessageReceived(message);
		break;
	}
}

void BStatusBar::MouseDown(BPoint where)
{
	BView::MouseDown(where);
}

void BStatusBar::MouseUp(BPoint where)
{
	BView::MouseUp(where);
}

void BStatusBar::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BView::MouseMoved(where, transit, dragMessage);
}

void BStatusBar::FrameResized(float newWidth, float newHeight)
{
	Invalidate();
}

// #pragma mark - value and texts

void BStatusBar::SetBarColor(rgb_color color)
{
	if (color == fBarColor)
		return;
	fBarColor = color;
	Invalidate();
}

void BStatusBar::SetBarHeight(float height)
{
	// Zero and negative heights are ignored and the old height stays.
	if (height <= 0 || height == fBarHeight)
		return;
	fBarHeight = height;
	_GrowToFit();
	Invalidate();
}

void BStatusBar::SetText(const char* text)
{
	// NULL is stored as an empty string, so calling this directly with NULL clears the text,
	// whereas SetTo skips the call for NULL.
	std::string value = text != NULL ? text : "";
	if (value == fData->text)
		return;
	fData->text = value;
	Invalidate();
}

void BStatusBar::SetTrailingText(const char* text)
{
	std::string value = text != NULL ? text : "";
	if (value == fData->trailingText)
		return;
	fData->trailingText = value;
	Invalidate();
}

void BStatusBar::SetMaxValue(float max)
{
	if (max == fMax)
		return;
	fMax = max;
	Invalidate();
}

void BStatusBar::Update(float delta, const char* text, const char* trailingText)
{
	// Relative to the current value, with the limits applied by SetTo: at 95 of 100, a delta of 10
	// ends at 100.
	SetTo(fCurrent + delta, text, trailingText);
}

void BStatusBar::SetTo(float value, const char* text, const char* trailingText)
{
	// The value stays within 0 .. maximum; a NaN counts as 0.
	if (!(value >= 0))
		value = 0;
	if (value > fMax)
		value = fMax;
	if (value != fCurrent) {
		fCurrent = value;
		Invalidate();
	}
	if (text != NULL)
		SetText(text);
	if (trailingText != NULL)
		SetTrailingText(trailingText);
}

// Returns value, maximum and all four strings to a starting state, with NULL giving an empty
// label. Bar colour and bar height are kept. A maximum other than 100 has to be set again
// afterwards.
void BStatusBar::Reset(const char* label, const char* trailingLabel)
{
	fCurrent = 0;
	fMax = 100;
	fData->text.clear();
	fData->trailingText.clear();
	fData->label = label != NULL ? label : "";
	fData->trailingLabel = trailingLabel != NULL ? trailingLabel : "";
	Invalidate();
}

float BStatusBar::CurrentValue() const
{
	return fCurrent;
}

float BStatusBar::MaxValue() const
{
	return fMax;
}

rgb_color BStatusBar::BarColor() const
{
	return fBarColor;
}

float BStatusBar::BarHeight() const
{
	return fBarHeight;
}

const char* BStatusBar::Text() const
{
	// Points into the stored string, so it holds only until that text changes or the view is
	// deleted. The same goes for the three getters below.
	return fData->text.c_str();
}

const char* BStatusBar::TrailingText() const
{
	return fData->trailingText.c_str();
}

const char* BStatusBar::Label() const
{
	return fData->label.c_str();
}

const char* BStatusBar::TrailingLabel() const
{
	return fData->trailingLabel.c_str();
}
