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

VolBar::VolBar(BRect frame) : BStatusBar(frame, "VolBar", NULL, NULL), tracking(false)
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
	uint32 buttons = 0;
	GetMouse(&where, &buttons, true);
	if (buttons == B_PRIMARY_MOUSE_BUTTON && BarHitBand(Bounds()).Contains(where)) {
		tracking = true;
		SetEventMask(B_POINTER_EVENTS, 0);
		BarRequestValueAt(this, where, kMaxVolume, kMsgVolumeRequest, "vol");
	}
	BStatusBar::MouseDown(where);
}

void VolBar::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	uint32 buttons = 0;
	GetMouse(&where, &buttons, true);
	// A drag that began in the band goes on wherever the pointer goes.
	if (buttons == B_PRIMARY_MOUSE_BUTTON && tracking)
		BarRequestValueAt(this, where, kMaxVolume, kMsgVolumeRequest, "vol");
	BStatusBar::MouseMoved(where, transit, dragMessage);
}

void VolBar::MouseUp(BPoint where)
{
	tracking = false;
}
