#include "PlayListView.h"

#include "PlayListItem.h"

#include <Message.h>
#include <Window.h>

#include <ctype.h>

namespace {

// Key bytes are compared as unsigned values: a byte of a multi-byte UTF-8
// character (0x80 and above) is never a letter or digit, and never reaches
// the character classes as a negative number.
bool IsAsciiAlnum(unsigned char byte)
{
	return byte < 0x80 && isalnum(byte) != 0;
}

unsigned char UpperCase(unsigned char byte)
{
	return byte < 0x80 ? static_cast<unsigned char>(toupper(byte)) : byte;
}

// Marks the selection changes made while it lives as the user's, and puts
// back what was there before, so that a key handled inside a click (or the
// other way round) keeps the outer mark.
class UserSelection
{
public:
	explicit UserSelection(bool& flag) : fFlag(flag), fWas(flag) { fFlag = true; }
	~UserSelection() { fFlag = fWas; }

private:
	bool& fFlag;
	const bool fWas;
};

} // namespace

PlayListView::PlayListView(BRect frame)
    : BListView(frame, "PlayListView", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES,
                B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS),
      userSelecting(false), quietSelection(false)
{
}

PlayListView::~PlayListView()
{
}

void PlayListView::AttachedToWindow()
{
	MakeFocus(true);
}

void PlayListView::MouseDown(BPoint where)
{
	UserSelection user(userSelecting);
	BListView::MouseDown(where);
}

void PlayListView::KeyDown(const char* bytes, int32 numBytes)
{
	UserSelection user(userSelecting);
	if (numBytes > 0 && IsAsciiAlnum(static_cast<unsigned char>(bytes[0])))
		HotKeySelect(bytes[0]);
	BListView::KeyDown(bytes, numBytes);
}

void PlayListView::HotKeySelect(char key)
{
	UserSelection user(userSelecting);
	// Which first bytes match the key, decided once for all 256 of them, so
	// that the walk over 100,000 rows compares bytes and calls nothing.
	const unsigned char wanted = UpperCase(static_cast<unsigned char>(key));
	bool matches[256];
	for (int byte = 0; byte < 256; byte++)
		matches[byte] = UpperCase(static_cast<unsigned char>(byte)) == wanted;

	const BListItem** items = Items();
	const int32 count = CountItems();
	for (int32 index = 0; index < count; index++) {
		const PlayListItem* item = static_cast<const PlayListItem*>(items[index]);
		if (matches[static_cast<unsigned char>(item->FirstByte())]) {
			Select(index, false);
			return;
		}
	}
}

void PlayListView::SelectionChanged()
{
	if (quietSelection)
		return;

	const int32 selected = CurrentSelection(0);
	if (userSelecting && selected >= 0 && Window() != NULL) {
		const PlayListItem* item = static_cast<const PlayListItem*>(ItemAt(selected));
		BMessage request(kMsgPlaySelectedEntry);
		if (request.AddInt32("ID", item->ID()) == B_OK)
			Window()->PostMessage(&request);
	}
	ScrollToSelection();
	BListView::SelectionChanged();
}
