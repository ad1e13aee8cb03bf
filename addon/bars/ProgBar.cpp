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

ProgBar::ProgBar(BRect frame)
    : BStatusBar(frame, "ProgBar", NULL, NULL), drag(kMsgPositionRequest, "prog")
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
	drag.MouseDown(this, &where, MaxValue());
	BStatusBar::MouseDown(where);
}

void ProgBar::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	drag.MouseMoved(this, &where, MaxValue());
	BStatusBar::MouseMoved(where, transit, dragMessage);
}

void ProgBar::MouseUp(BPoint where)
{
	drag.MouseUp();
}
