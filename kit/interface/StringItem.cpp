#include <ListItem.h>

#include <Font.h>
#include <View.h>

#include <cmath>
#include <string>

struct BStringItem::Data
{
	std::string text;
};

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
    : BListItem(outlineLevel, expanded), fData(new Data{text != NULL ? text : ""}),
      fBaselineOffset(0)
{
}

BStringItem::~BStringItem()
{
	delete fData;
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	rgb_color background = owner->ViewColor();
	if (IsSelected())
		background = tint_color(background, B_HIGHLIGHT_BACKGROUND_TINT);
	if (IsSelected() || complete) {
		owner->SetHighColor(background);
		owner->FillRect(frame);
	}
	owner->SetLowColor(background);
	owner->SetHighColor(IsEnabled() ? make_color(0, 0, 0)
	                                : tint_color(background, B_DISABLED_LABEL_TINT));
	owner->MovePenTo(frame.left + 4 + OutlineLevel() * 10, frame.top + fBaselineOffset);
	owner->DrawString(fData->text.c_str());
}

void BStringItem::Update(BView* owner, const BFont* font)
{
	BListItem::Update(owner, font);
	font_height height;
	font->GetHeight(&height);
	fBaselineOffset = floorf(height.ascent + height.leading / 2 + 0.5f);
}

void BStringItem::SetText(const char* text)
{
	fData->text = text != NULL ? text : "";
}

const char* BStringItem::Text() const
{
	return fData->text.c_str();
}
