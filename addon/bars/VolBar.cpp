#include "VolBar.h"

#include "BarInput.h"

#include <Font.h>
#include <InterfaceDefs.h>
#include <Window.h>

namespace {

// The bar spans the volumes the host offers, 0 to twice the file's level.
const float kMaxVolume = 2.0;
const float kBarHeight = 18;
const float kFontSize = 12;

} // namespace

VolBar::VolBar(BRect frame)
    : BStatusBar(frame, "VolBar", NULL, NULL), drag(kMsgVolumeRequest, "vol")
{
	SetResizingMode(B_FOLLOW_TOP | B_FOLLOW_RIGHT);
}

VolBar::~VolBar()
{
}

void VolBar::AttachedToWindow()
{
	SetBarColor(ui_color(B_WINDOW_TAB_COLOR));
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetMaxValue(kMaxVolume);
	SetBarHeight(kBarHeight);
	BFont font(be_bold_font);
	font.SetSize(kFontSize);
	SetFont(&font, B_FONT_ALL);
}

void VolBar::Update(float delta, const char* text, const char* trailingText)
{
	BStatusBar::Update(delta, text, trailingText);
	// The product of a float and 100 is exact in double, so the percentage
	// does not depend on how the compiler rounds float arithmetic.
	label = "Vol: ";
	label << BarTruncate(static_cast<double>(CurrentValue()) * 100) << "%";
	SetText(label.String());
}

void VolBar::MouseDown(BPoint where)
{
	drag.MouseDown(this, &where, kMaxVolume);
	BStatusBar::MouseDown(where);
}

void VolBar::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	drag.MouseMoved(this, &where, kMaxVolume);
	BStatusBar::MouseMoved(where, transit, dragMessage);
}

void VolBar::MouseUp(BPoint where)
{
	drag.MouseUp();
}
