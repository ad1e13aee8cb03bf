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

} // namespace

PlayListView::PlayListView(BRect frame)
    : BListView(frame, "PlayListView", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES,
                B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS),
      quietSelection(false)
{
}

PlayListView::~PlayListView()
{
}

void PlayListView::AttachedToWindow()
{
	MakeFocus(true);
}

void PlayListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes > 0 && IsAsciiAlnum(static_cast<unsigned char>(bytes[0])))
		HotKeySelect(bytes[0]);
	BListView::KeyDown(bytes, numBytes);
}

void PlayListView::HotKeySelect(char key)
{
	const unsigned char wanted = UpperCase(static_cast<unsigned char>(key));
	const int32 count = CountItems();
	const BListItem** rows = Items();
	for (int32 index = 0; index < count; index++) {
		const PlayListItem* item = static_cast<const PlayListItem*>(rows[index]);
		const unsigned char first = static_cast<unsigned char>(item->FirstByte());
		if (UpperCase(first) == wanted) {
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
	if (selected >= 0 && Window() != NULL) {
		const PlayListItem* item = static_cast<const PlayListItem*>(ItemAt(selected));
		BMessage request(kMsgPlaySelectedEntry);
		if (request.AddInt32("ID", item->ID()) == B_OK)
			Window()->PostMessage(&request);
	}
	ScrollToSelection();
	BListView::SelectionChanged();
}
