#include "PlayListItem.h"

#include "RowAllocator.h"

#include <Font.h>
#include <InterfaceDefs.h>
#include <View.h>

#include <algorithm>
#include <cmath>

namespace {

const float kRowFontSize = 12;
const float kTextInset = 4;
const float kBaselineLift = 2;
// The pixel an accent's outline may move up when fitted to the pixel grid.
const float kGridFitting = 1;

RowAllocator sRows(sizeof(PlayListItem), AlignmentOf<PlayListItem>::value);

} // namespace

PlayListItem::PlayListItem(int32 id, const char* label)
    : BListItem(0, true), id(id), firstByte(0), label(label != NULL ? label : "")
{
	firstByte = this->label.String()[0];
}

PlayListItem::~PlayListItem()
{
}

void* PlayListItem::operator new(size_t size)
{
	// A class derived from this one, larger than a slot, and a row made when
	// no block can be had take the heap's memory; delete tells them apart.
	void* row = size <= sRows.SlotSize() ? sRows.Allocate() : NULL;
	return row != NULL ? row : ::operator new(size);
}

void PlayListItem::operator delete(void* row)
{
	if (!sRows.Free(row))
		::operator delete(row);
}

void PlayListItem::SetLabel(const char* text)
{
	if (text == NULL)
		text = "";
	// A row given the text it shows already (a list read again with
	// entries that kept their places) leaves its label's memory unwritten.
	if (label == text)
		return;
	label = text;
	firstByte = text[0];
}

BString PlayListItem::Label() const
{
	return label;
}

namespace {

float MeasureRowHeight()
{
	float height = 0;
	const BFont* const faces[] = {be_plain_font, be_bold_font};
	for (size_t i = 0; i < sizeof(faces) / sizeof(faces[0]); i++) {
		BFont font(faces[i]);
		font.SetSize(kRowFontSize);
		font_height metrics;
		font.GetHeight(&metrics);
		// The glyphs rise up to the ascent (and the leading above it) over
		// the baseline, and the grid-fitting of their outlines may lift an
		// accent by one more pixel; under the baseline the row keeps its
		// last kBaselineLift pixel rows and the baseline's own, room for the
		// descent of the fonts the rows use (under three pixels at this size).
		const float above =
		    static_cast<float>(std::ceil(metrics.ascent + metrics.leading)) + kGridFitting;
		height = std::max(height, above + kBaselineLift + 1);
	}
	return height;
}

} // namespace

float PlayListItem::RowHeight()
{
	// The fonts do not change while the program runs; a list of 100,000
	// rows measures them once.
	static const float height = MeasureRowHeight();
	return height;
}

void PlayListItem::Update(BView* owner, const BFont* font)
{
	SetHeight(RowHeight());
	if (owner != NULL)
		SetWidth(owner->Bounds().Width());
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
