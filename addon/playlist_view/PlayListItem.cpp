#include "PlayListItem.h"

#include "RowAllocator.h"

#include "Compiler.h"

#include <Font.h>
#include <InterfaceDefs.h>
#include <View.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const float kRowFontSize = 12;
const float kTextInset = 4;
const float kBaselineLift = 2;
// The pixel an accent's outline may move up when fitted to the pixel grid.
const float kGridFitting = 1;

RowAllocator sRows(sizeof(PlayListItem), AlignmentOf<PlayListItem>::value);

} // namespace

PlayListItem::PlayListItem(int32 id, const char* label)
    : BListItem(0, true), id(id), firstByte(0), longLabel(false)
{
	shortText[0] = '\0';
	SetLabel(label);
}

PlayListItem::~PlayListItem()
{
	_FreeLongText();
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

void PlayListItem::DeleteRows(PlayListItem** rows, int32 count)
{
	// The rows lie far apart and have left the caches since the list let
	// them go: each is fetched a few rows ahead of its destruction.
	const int32 kLookAhead = 8;
	for (int32 i = 0; i < count; i++) {
		if (i + kLookAhead < count)
			PrefetchForRead(rows[i + kLookAhead]);
		rows[i]->~PlayListItem();
	}
	// What a derived class larger than a slot took from the heap goes back
	// there, as operator delete gives it back.
	void** memory = reinterpret_cast<void**>(rows);
	const int32 others = sRows.FreeMany(memory, count);
	for (int32 i = 0; i < others; i++)
		::operator delete(memory[i]);
}

char* PlayListItem::_LongText() const
{
	// The address lies in the bytes a short label would use, which need not
	// be aligned for a pointer; the size of the memory it names follows it.
	char* text;
	memcpy(&text, shortText, sizeof(text));
	return text;
}

size_t PlayListItem::_LongCapacity() const
{
	uint32 capacity;
	memcpy(&capacity, shortText + sizeof(char*), sizeof(capacity));
	return capacity;
}

void PlayListItem::_FreeLongText()
{
	if (longLabel)
		free(_LongText());
	longLabel = false;
}

void PlayListItem::SetLabel(const char* text)
{
	if (text == NULL)
		text = "";
	// A row given the text it shows already (a list read again with
	// entries that kept their places) leaves its label's memory unwritten.
	// The short label is compared in place, in the row's own cache line.
	if (strcmp(LabelText(), text) == 0)
		return;
	firstByte = text[0];
	const size_t size = strlen(text) + 1;
	// A row whose label is on the heap keeps that memory for any label that
	// fits it, as a string keeps its capacity, so that renaming rows to and
	// fro allocates nothing.
	if (longLabel && size <= _LongCapacity()) {
		memcpy(_LongText(), text, size);
		return;
	}
	char* longText = NULL;
	if (size > sizeof(shortText) && size_t(uint32(size)) == size) {
		longText = static_cast<char*>(malloc(size));
		// Without memory for the whole label, the row shows what fits in it.
		if (longText != NULL)
			memcpy(longText, text, size);
	}
	_FreeLongText();
	if (longText != NULL) {
		const uint32 capacity = static_cast<uint32>(size);
		memcpy(shortText, &longText, sizeof(longText));
		memcpy(shortText + sizeof(longText), &capacity, sizeof(capacity));
		longLabel = true;
		return;
	}
	size_t kept = std::min(size - 1, sizeof(shortText) - 1);
	// Cut before a character, not inside one.
	if (kept < size - 1)
		while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xc0) == 0x80)
			kept--;
	memcpy(shortText, text, kept);
	shortText[kept] = '\0';
}

BString PlayListItem::Label() const
{
	return BString(LabelText());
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
	owner->DrawString(LabelText());
}
