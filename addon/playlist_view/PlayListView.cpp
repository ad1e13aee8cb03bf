#include "PlayListView.h"

#include "PlayListItem.h"

#include "Compiler.h"
#include "Numeric.h"

#include <PrivatePlaylist.h>

#include <List.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>

#include <ctype.h>
#include <string.h>

namespace {

// Up to this many rows are taken out one by one; a larger removal rebuilds
// the list in one pass, so that its cost does not grow with rows × list.
const size_t kFewRows = 8;

// A refill fetches the rows it reuses this many ahead.
const int32 kRowLookAhead = 16;
// A refill that reuses the list's rows gives them back to the list this
// many at a time (256 KB of rows, well within a core's cache).
const int32 kRowsPerChunk = 4096;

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
      survivors(NULL), survivorsCapacity(0), userSelecting(false), quietSelection(false),
      requestsInFlight(0)
{
}

PlayListView::~PlayListView()
{
	// The list's own record of the rows goes with it; the rows are the
	// view's.
	const BListItem** listed = Items();
	for (int32 row = CountItems() - 1; row >= 0; row--)
		delete listed[row];
	_FreeRemovedRows();
	delete survivors;
}

// #pragma mark - The mirror

void PlayListView::Refill(PrivatePlaylist* playlist)
{
	// The rows the list has carry the new ones, in their order, so that
	// refilling a long list neither frees nor allocates a row per entry;
	// what the list shows and what the host is asked are the same as with
	// new rows. The rows leave the list in one call (as in RemoveAllRows)
	// and go back with AddList, which sizes each. A list that keeps enough
	// rows is emptied first and given them back a chunk at a time, each
	// chunk as soon as its rows have their entries, while they are still
	// in the cache: at a million rows, a second pass over them all would
	// fetch them all again. A list that grows takes all its rows in one
	// call, so that its array grows once, to the size it needs.
	const int32 spare = CountItems();
	const int32 expected = std::max<int32>(playlist->CountItems(), 0);
	const bool chunked = expected > 0 && expected <= spare;
	std::vector<const BListItem*> kept;
	if (chunked) {
		const BListItem** listed = Items();
		kept.assign(listed, listed + spare);
		BListView::MakeEmpty();
	}
	BList batch(chunked ? kRowsPerChunk : std::max<int32>(std::max(spare, expected), 1));
	std::vector<int32> rowIDs;
	rowIDs.reserve(expected);
	const BListItem* const* rows = chunked ? &kept[0] : Items();
	int32 count = 0;
	for (;; count++) {
		const int32 id = playlist->IDForItemAt(count);
		if (id < 0)
			break;
		const char* name = playlist->NameForItem(id);
		PlayListItem* item;
		if (count < spare) {
			// The rows lie one after another in memory: the rows a little
			// further on, and the labels of nearer ones (those too long for
			// the row itself), are fetched while this one is filled.
			if (count + kRowLookAhead < spare) {
				PrefetchForWrite(rows[count + kRowLookAhead]);
				const PlayListItem* nearer =
				    static_cast<const PlayListItem*>(rows[count + kRowLookAhead / 2]);
				PrefetchForWrite(nearer->LabelText());
			}
			// The list hands out its rows as constant; they are the view's
			// own, made by it.
			item = static_cast<PlayListItem*>(const_cast<BListItem*>(rows[count]));
			item->SetID(id);
			item->SetLabel(name);
		} else
			item = new PlayListItem(id, name);
		batch.AddItem(item);
		if (chunked && batch.CountItems() == kRowsPerChunk) {
			AddList(&batch);
			batch.MakeEmpty();
		}
		rowIDs.push_back(id);
	}
	// The index takes all the IDs at once, so that it can fill its table in
	// the table's order.
	index.Assign(&rowIDs);

	std::vector<const BListItem*> leftOver;
	if (count < spare)
		leftOver.assign(rows + count, rows + spare);
	if (!chunked)
		BListView::MakeEmpty();
	for (size_t i = 0; i < leftOver.size(); i++)
		delete leftOver[i];
	AddList(&batch);
	_RowsChanged();
	_DropRemovalBuffers();
}

void PlayListView::RemoveAllRows()
{
	// Emptying the list in one call clears a selection without a selection
	// change, where removing the selected row alone would report one with
	// nothing selected: the view posts nothing either way.
	const BListItem** listed = Items();
	const std::vector<const BListItem*> items(listed, listed + CountItems());
	BListView::MakeEmpty();
	for (size_t i = 0; i < items.size(); i++)
		delete items[i];
	index.MakeEmpty();
	std::vector<char>().swap(firstBytes);
	_DropRemovalBuffers();
}

bool PlayListView::InsertRun(int32 at, const std::vector<int32>& ids, PrivatePlaylist* playlist,
                             std::vector<int32>* ends)
{
	const int32 count = CountItems();
	const int32 row = Clamp<int32>(at, 0, count);

	// An ID that already has a row is skipped: a refill read after the
	// host's change has shown it already. One named twice in the run (which
	// no host sends) gets one row, as two messages would give it.
	std::vector<int32> placed;
	placed.reserve(ids.size());
	if (row == count)
		index.AppendMissing(ids, &placed);
	else {
		// The run's own IDs are told apart by an index of their own, which
		// looks each up in constant time as the list's index does.
		RowIndex seen;
		seen.Reserve(static_cast<int32>(ids.size()));
		for (size_t i = 0; i < ids.size(); i++) {
			if (index.Contains(ids[i]) || seen.Contains(ids[i]))
				continue;
			seen.Append(ids[i]);
			placed.push_back(ids[i]);
		}
		if (!placed.empty())
			index.Insert(row, &placed[0], static_cast<int32>(placed.size()));
	}
	if (placed.empty())
		return true;

	BList batch(static_cast<int32>(placed.size()));
	for (size_t i = 0; i < placed.size(); i++)
		batch.AddItem(new PlayListItem(placed[i], playlist->NameForItem(placed[i])));
	AddList(&batch, row);
	_RowsChanged();

	ends->push_back(placed.front());
	ends->push_back(placed.back());
	return row == at;
}

void PlayListView::RemoveIDs(const std::vector<int32>& ids)
{
	// The index finds the rows by ID and closes up behind them; the list
	// then loses the same rows, one by one when they are few and in one
	// pass otherwise.
	const std::vector<int32>& doomedRows = index.RemoveFirstRowsOf(ids);
	if (doomedRows.empty())
		return;
	if (doomedRows.size() <= kFewRows)
		_RemoveFewRows(doomedRows);
	else
		_CompactRows(doomedRows);
	_RowsChanged();
}

void PlayListView::RenameIDs(const std::vector<int32>& ids, PrivatePlaylist* playlist)
{
	// Three passes, each of which fetches ahead what it reaches next: the
	// index finds every row that may carry each ID; the playlist gives each
	// its name; the rows that do carry it take their names. A long list's rows, its index and the
	// playlist's names lie far apart in memory, so that one row renamed
	// after the other would wait for each of them in turn.
	std::vector<RowIndex::RowOfID> rows;
	index.FindCandidateRowsOf(ids, &rows);
	const size_t count = rows.size();
	std::vector<const char*> names(count);
	for (size_t i = 0; i < count; i++)
		names[i] = playlist->NameForItem(rows[i].id);

	const BListItem** listed = Items();
	const int32 listedCount = CountItems();
	const bool keepFirstBytes = static_cast<int32>(firstBytes.size()) == listedCount;
	// A new label leaves a row as high as it was, so only the rows in sight
	// have anything to repaint; the others are not asked, which would read
	// their place in the list for nothing.
	const BRect shown = Bounds();
	const int32 firstShown = std::max<int32>(IndexOf(shown.LeftTop()), 0);
	int32 lastShown = IndexOf(shown.LeftBottom());
	if (lastShown < 0)
		lastShown = listedCount - 1;
	for (size_t i = 0; i < count; i++) {
		if (i + kRowLookAhead < count) {
			const int32 ahead = rows[i + kRowLookAhead].row;
			if (ahead < listedCount)
				PrefetchForWrite(listed[ahead]);
			PrefetchForRead(names[i + kRowLookAhead]);
		}
		const int32 row = rows[i].row;
		if (row >= listedCount)
			continue;
		PlayListItem* item = static_cast<PlayListItem*>(ItemAt(row));
		// A row found for an ID it does not carry.
		if (item->ID() != rows[i].id)
			continue;
		item->SetLabel(names[i]);
		if (keepFirstBytes)
			firstBytes[row] = item->FirstByte();
		if (row >= firstShown && row <= lastShown)
			InvalidateItem(row);
	}
}

int32 PlayListView::RowOf(int32 id) const
{
	return index.FirstRowOf(id);
}

void PlayListView::_RowsChanged()
{
	firstBytes.clear();
}

void PlayListView::_DropRemovalBuffers()
{
	// What removals keep for the next one is sized for the list as it was.
	delete survivors;
	survivors = NULL;
	survivorsCapacity = 0;
}

void PlayListView::_RemoveFewRows(const std::vector<int32>& doomedRows)
{
	// From the bottom up, so the rows still to go keep their indexes.
	for (size_t i = doomedRows.size(); i > 0; i--)
		delete RemoveItem(doomedRows[i - 1]);
}

void PlayListView::_CompactRows(const std::vector<int32>& doomedRows)
{
	const int32 oldCount = CountItems();
	const int32 selected = CurrentSelection(0);
	const bool selectedGoes =
	    selected >= 0 && std::binary_search(doomedRows.begin(), doomedRows.end(), selected);
	// A selected row that goes is deselected first, as removing it would.
	if (selectedGoes)
		Deselect(selected);
	const float scrollTop = Bounds().top;

	// The rows that stay are gathered in a list whose one block holds them
	// all and which keeps that block from one removal to the next: the
	// removal then allocates nothing, where a new array would make the heap
	// settle, on the user's time, the frees of the rows removed last.
	if (survivors == NULL || survivorsCapacity < oldCount) {
		delete survivors;
		survivors = new BList(oldCount > 1 ? oldCount : 1);
		survivorsCapacity = oldCount;
	}
	survivors->MakeEmpty();
	// Many rows cost a free or two each, time the user would wait before
	// seeing the list without them: they go once the window has redrawn
	// (at once when there is no window to come back to).
	const bool freeLater =
	    !removedRows.empty() ||
	    (Window() != NULL && Window()->PostMessage(kMsgFreeRemovedRows, this) == B_OK);
	removedRows.reserve(removedRows.size() + doomedRows.size());

	int32 newSelection = -1;
	size_t next = 0;
	for (int32 row = 0; row < oldCount; row++) {
		BListItem* item = ItemAt(row);
		if (next < doomedRows.size() && doomedRows[next] == row) {
			removedRows.push_back(static_cast<PlayListItem*>(item));
			next++;
			continue;
		}
		if (row == selected)
			newSelection = survivors->CountItems();
		survivors->AddItem(item);
	}

	BListView::MakeEmpty();
	AddList(survivors);
	survivors->MakeEmpty();

	// The selected row stayed; it only moved up, so selecting it again is
	// no choice of the user's: it must not be played or scrolled to.
	if (newSelection >= 0) {
		quietSelection = true;
		Select(newSelection, false);
		quietSelection = false;
	}

	// Keep the rows the user was looking at, as far as the shorter list
	// still reaches.
	float maxTop = 0;
	const int32 newCount = CountItems();
	if (newCount > 0) {
		const float visible = Bounds().Height();
		maxTop = std::max(0.0f, ItemFrame(newCount - 1).bottom - visible);
	}
	ScrollTo(Bounds().left, std::min(scrollTop, maxTop));
	if (!freeLater)
		_FreeRemovedRows();
}

void PlayListView::_FreeRemovedRows()
{
	if (!removedRows.empty())
		PlayListItem::DeleteRows(&removedRows[0], static_cast<int32>(removedRows.size()));
	removedRows.clear();
}

// #pragma mark - Selection

void PlayListView::SelectID(int32 id)
{
	// The user's choices are answered in order; until the last is, showing
	// the host's current entry would move the selection back under keys
	// still to come.
	if (requestsInFlight > 0)
		return;
	const int32 row = RowOf(id);
	if (row >= 0)
		Select(row, false);
	else
		DeselectAll();
}

void PlayListView::PlayRequestHandled()
{
	if (requestsInFlight > 0)
		requestsInFlight--;
}

void PlayListView::HotKeySelect(char key)
{
	UserSelection user(userSelecting);
	const unsigned char wanted = static_cast<unsigned char>(key);
	const unsigned char upper = UpperCase(wanted);
	const unsigned char lower = upper < 0x80 ? static_cast<unsigned char>(tolower(upper)) : upper;
	if (static_cast<int32>(firstBytes.size()) != CountItems())
		_MakeFirstBytes();
	const int32 row = _FindFirstByte(upper, lower);
	if (row >= 0)
		Select(row, false);
}

void PlayListView::_MakeFirstBytes()
{
	const BListItem** items = Items();
	const int32 count = CountItems();
	firstBytes.resize(count);
	for (int32 row = 0; row < count; row++)
		firstBytes[row] = static_cast<const PlayListItem*>(items[row])->FirstByte();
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

// #pragma mark - Hooks

void PlayListView::MessageReceived(BMessage* message)
{
	if (message->what == kMsgFreeRemovedRows)
		_FreeRemovedRows();
	else
		BListView::MessageReceived(message);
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

void PlayListView::SelectionChanged()
{
	if (quietSelection)
		return;

	const int32 selected = CurrentSelection(0);
	if (userSelecting && selected >= 0 && Window() != NULL) {
		const PlayListItem* item = static_cast<const PlayListItem*>(ItemAt(selected));
		BMessage request(kMsgPlaySelectedEntry);
		if (request.AddInt32("ID", item->ID()) == B_OK && Window()->PostMessage(&request) == B_OK)
			requestsInFlight++;
	}
	ScrollToSelection();
	BListView::SelectionChanged();
}
