#include "ProgBar.h"

#include "BarInput.h"

#include <Font.h>
#include <InterfaceDefs.h>
#include <View.h>
#include <Window.h>

namespace {

const float kBarHeight = 18;
const float kFontSize = 12;

} // namespace

ProgBar::ProgBar(BRect frame) : BStatusBar(frame, "ProgBar", NULL, NULL), tracking(false)
{
	SetResizingMode(B_FOLLOW_TOP | B_FOLLOW_RIGHT);
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

ProgBar::~ProgBar()
{
}

void ProgBar::AttachedToWindow()
{
	if (Parent() != NULL)
		Parent()->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetBarColor(ui_color(B_WINDOW_TAB_COLOR));
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetBarHeight(kBarHeight);
	BFont font(be_bold_font);
	font.SetSize(kFontSize);
	SetFont(&font, B_FONT_ALL);
}

void ProgBar::Update(float delta, const char* text, const char* trailingText)
{
	BStatusBar::Update(delta, text, trailingText);

	const int32 seconds = BarTruncate(CurrentValue());
	const int32 minutes = seconds / 60;
	const int32 rest = seconds - 60 * minutes;
	label = "Time: ";
	if (minutes <= 9)
		label << "0";
	label << minutes << (rest > 9 ? ":" : ":0") << rest;
	SetText(label.String());
}

void ProgBar::MouseDown(BPoint where)
{
	uint32 buttons = 0;
	GetMouse(&where, &buttons, true);
	if (buttons == B_PRIMARY_MOUSE_BUTTON && BarHitBand(Bounds()).Contains(where)) {
		tracking = true;
		SetEventMask(B_POINTER_EVENTS, 0);
		BarRequestValueAt(this, where, MaxValue(), kMsgPositionRequest, "prog");
	}
	BStatusBar::MouseDown(where);
}

void ProgBar::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	uint32 buttons = 0;
	GetMouse(&where, &buttons, true);
	// A drag that began in the band goes on wherever the pointer goes.
	if (buttons == B_PRIMARY_MOUSE_BUTTON && tracking)
		BarRequestValueAt(this, where, MaxValue(), kMsgPositionRequest, "prog");
	BStatusBar::MouseMoved(where, transit, dragMessage);
}

void ProgBar::MouseUp(BPoint where)
{
	tracking = false;
}
