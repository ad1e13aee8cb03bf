#include "PlayListItem.h"

#include <Font.h>
#include <InterfaceDefs.h>
#include <View.h>

namespace {

const float kRowFontSize = 12;
const float kTextInset = 4;
const float kBaselineLift = 2;

} // namespace

PlayListItem::PlayListItem(int32 id, const char* label)
    : BListItem(0, true), id(id), firstByte(0), label(label != NULL ? label : "")
{
	firstByte = this->label.String()[0];
}

PlayListItem::~PlayListItem()
{
}

void PlayListItem::SetLabel(const char* text)
{
	label = text != NULL ? text : "";
	firstByte = label.String()[0];
}

BString PlayListItem::Label() const
{
	return label;
}

void PlayListItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	// The row looks the same whether or not the whole row was asked for:
	// it is always painted edge to edge.
	rgb_color fill = owner->ViewColor();
	BFont font(IsSelected() ? be_bold_font : be_plain_font);
	font.SetSize(kRowFontSize);
	owner->SetFont(&font, B_FONT_ALL);
	if (IsSelected())
		fill = ui_color(B_WINDOW_TAB_COLOR);

	owner->SetHighColor(fill);
	owner->SetLowColor(fill);
	owner->FillRect(frame, B_SOLID_HIGH);

	owner->MovePenTo(frame.left + kTextInset, frame.bottom - kBaselineLift);
	rgb_color black = {0, 0, 0, 255};
	owner->SetHighColor(black);
	owner->DrawString(label.String());
}
