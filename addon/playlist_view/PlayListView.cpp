#include "PlayListView.h"

#include "PlayListItem.h"

#include <Message.h>
#include <Window.h>

#include <ctype.h>
#include <string.h>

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
      userSelecting(false), quietSelection(false), firstBytesValid(false)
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
	const unsigned char wanted = static_cast<unsigned char>(key);
	const unsigned char upper = UpperCase(wanted);
	const unsigned char lower = upper < 0x80 ? static_cast<unsigned char>(tolower(upper)) : upper;
	if (!firstBytesValid || static_cast<int32>(firstBytes.size()) != CountItems())
		_MakeFirstBytes();
	int32 index = _FindFirstByte(upper, lower);
	// A row changed by a call the view does not see (a row object
	// relabelled directly) makes the table stale: it is made again.
	if (index >= 0 &&
	    UpperCase(static_cast<const PlayListItem*>(ItemAt(index))->FirstByte()) != upper) {
		_MakeFirstBytes();
		index = _FindFirstByte(upper, lower);
	}
	if (index >= 0)
		Select(index, false);
}

void PlayListView::SetRowLabel(int32 index, const char* label)
{
	PlayListItem* item = static_cast<PlayListItem*>(ItemAt(index));
	if (item == NULL)
		return;
	item->SetLabel(label);
	if (firstBytesValid && index < static_cast<int32>(firstBytes.size()))
		firstBytes[index] = item->FirstByte();
}

void PlayListView::_MakeFirstBytes()
{
	const BListItem** items = Items();
	const int32 count = CountItems();
	firstBytes.resize(count);
	for (int32 index = 0; index < count; index++)
		firstBytes[index] = static_cast<const PlayListItem*>(items[index])->FirstByte();
	firstBytesValid = true;
}

int32 PlayListView::_FindFirstByte(unsigned char a, unsigned char b) const
{
	const size_t count = firstBytes.size();
	if (count == 0)
		return -1;
	const char* bytes = &firstBytes[0];
	const void* first = memchr(bytes, a, count);
	// The other case only before the first match of this one.
	const size_t end = first != NULL ? static_cast<const char*>(first) - bytes : count;
	if (b != a && end > 0) {
		const void* other = memchr(bytes, b, end);
		if (other != NULL)
			first = other;
	}
	return first != NULL ? static_cast<int32>(static_cast<const char*>(first) - bytes) : -1;
}

bool PlayListView::AddItem(BListItem* item)
{
	firstBytesValid = false;
	return BListView::AddItem(item);
}

bool PlayListView::AddItem(BListItem* item, int32 index)
{
	firstBytesValid = false;
	return BListView::AddItem(item, index);
}

bool PlayListView::AddList(BList* newItems)
{
	firstBytesValid = false;
	return BListView::AddList(newItems);
}

bool PlayListView::AddList(BList* newItems, int32 index)
{
	firstBytesValid = false;
	return BListView::AddList(newItems, index);
}

bool PlayListView::RemoveItem(BListItem* item)
{
	firstBytesValid = false;
	return BListView::RemoveItem(item);
}

BListItem* PlayListView::RemoveItem(int32 index)
{
	firstBytesValid = false;
	return BListView::RemoveItem(index);
}

bool PlayListView::RemoveItems(int32 index, int32 count)
{
	firstBytesValid = false;
	return BListView::RemoveItems(index, count);
}

void PlayListView::MakeEmpty()
{
	firstBytesValid = false;
	BListView::MakeEmpty();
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
