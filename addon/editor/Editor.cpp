#include "Editor.h"

#include "PlayListItem.h"
#include "PlayListView.h"
#include "ProgBar.h"
#include "VolBar.h"

#include "Compiler.h"
#include "Numeric.h"

#include <FileInfo.h>
#include <PlaylistLocker.h>
#include <PlaylistNotifications.h>
#include <PrivatePlaylist.h>

#include <Button.h>
#include <InterfaceDefs.h>
#include <List.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <ScrollView.h>
#include <View.h>

#include <algorithm>
#include <cstring>

namespace {

const BRect kWindowFrame(50, 50, 550, 650);
const BRect kListFrame(0, 0, 386, 600);
// The column of buttons and bars at the window's right edge: the first
// button's top and height, then each control a step below the one above.
const float kColumnWidth = 80;
const float kColumnMargin = 10;
const float kColumnTop = 10;
const float kButtonHeight = 20;
const float kButtonStep = 30;
const float kVolumeBarStep = 40;
const float kPositionBarStep = 50;
const bigtime_t kTickInterval = 100000;

// Up to this many rows are taken out one by one; a larger removal rebuilds
// the list in one pass, so that its cost does not grow with rows × list.
const size_t kFewRows = 8;

// A refill of the list hands its index this many IDs at a time, and fetches
// the rows it reuses this many ahead.
const int32 kIDsPerBatch = 256;
const int32 kRowLookAhead = 16;

// The entry's length in seconds. A rate that is zero, negative or not a
// number, or a length that comes out infinite, gives 0: the bar then has
// nothing to seek in rather than an unusable maximum.
float EntryLength(PrivatePlaylist* playlist, int32 id)
{
	file_info info;
	memset(&info, 0, sizeof(info));
	playlist->GetInfo(id, &info);
	if (!(info.rate > 0))
		return 0;
	// The quotient in double, narrowed, is the float quotient (a double has
	// more than twice a float's precision, so rounding twice changes
	// nothing); it is narrowed only once it is known to fit.
	const double length = static_cast<double>(static_cast<float>(info.frame_count)) / info.rate;
	return FitsInFloat(length) ? static_cast<float>(length) : 0;
}

// How many values the message holds under name (0 when none), so that a
// handler sizes what it reads them into once.
int32 CountValues(const BMessage* message, const char* name)
{
	type_code type;
	int32 count = 0;
	if (message->GetInfo(name, &type, &count) != B_OK)
		return 0;
	return count > 0 ? count : 0;
}

// Gives every row that carries an entry the entry's name and repaints it.
class RowRelabeller
{
public:
	RowRelabeller(PlayListView* list, PrivatePlaylist* playlist, int32 id)
	    : fList(list), fPlaylist(playlist), fID(id)
	{
	}

	void operator()(int32 row) const
	{
		fList->SetRowLabel(row, fPlaylist->NameForItem(fID));
		fList->InvalidateItem(row);
	}

private:
	PlayListView* fList;
	PrivatePlaylist* fPlaylist;
	int32 fID;
};

} // namespace

Editor::Editor(PlaylistPtr handle)
    : BWindow(kWindowFrame, "Playlist", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0,
              B_CURRENT_WORKSPACE),
      playlist(), list(NULL), runner(NULL), volBar(NULL), progBar(NULL), survivors(NULL),
      survivorsCapacity(0)
{
	BView* panel = new BView(Bounds(), "panelView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	panel->SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(panel);

	playlist = handle;

	list = new PlayListView(kListFrame);
	panel->AddChild(
	    new BScrollView("", list, B_FOLLOW_ALL_SIDES, B_WILL_DRAW, false, true, B_FANCY_BORDER));

	const BRect bounds = Bounds();
	BRect r(bounds.right - kColumnMargin - kColumnWidth, kColumnTop, bounds.right - kColumnMargin,
	        kColumnTop + kButtonHeight);
	sortNameButton = _AddButton(panel, r, "sort_name", "Sort by Name", kMsgSortByName);
	r.OffsetBy(0, kButtonStep);
	sortPathButton = _AddButton(panel, r, "sort_path", "Sort by Path", kMsgSortByPath);
	r.OffsetBy(0, kButtonStep);
	randomizeButton = _AddButton(panel, r, "randomize", "Randomize", kMsgRandomize);
	r.OffsetBy(0, kButtonStep);
	removeButton = _AddButton(panel, r, "remove", "Remove", kMsgRemoveCurrent);
	r.OffsetBy(0, kButtonStep);
	removeAllButton = _AddButton(panel, r, "remove_all", "Remove All", kMsgRemoveAll);
	r.OffsetBy(0, kButtonStep);
	volBar = new VolBar(r);
	panel->AddChild(volBar);
	r.OffsetBy(0, kVolumeBarStep);
	progBar = new ProgBar(r);
	panel->AddChild(progBar);
	r.OffsetBy(0, kPositionBarStep);
	playButton = _AddButton(panel, r, "play", "Play", kMsgPlay);
	r.OffsetBy(0, kButtonStep);
	pauseButton = _AddButton(panel, r, "paws", "Pause", kMsgPause);
	r.OffsetBy(0, kButtonStep);
	previousButton = _AddButton(panel, r, "plyp", "Play Previous", kMsgPlayPrevious);
	r.OffsetBy(0, kButtonStep);
	nextButton = _AddButton(panel, r, "plyn", "Play Next", kMsgPlayNext);
	r.OffsetBy(0, kButtonStep);
	viewCurrentButton =
	    _AddButton(panel, r, "scrolltoselection", "View Current", kMsgScrollToSelection);

	// Populate() takes the playlist lock again inside; it is re-entrant.
	{
		PlaylistLocker locker(playlist);
		if (locker.IsLocked()) {
			playlist->AddListener(this);
			Populate();
			volBar->Update(playlist->Volume());
			progBar->SetMaxValue(EntryLength(playlist.Get(), playlist->CurrentID()));
		}
	}

	BMessage tick(kMsgTick);
	runner = new BMessageRunner(BMessenger(this), &tick, kTickInterval, -1);

	Show();
}

Editor::~Editor()
{
	playlist = PlaylistPtr();
	delete runner;
	_DeleteAllRows();
	_FreeRemovedRows();
	delete survivors;
}

BButton* Editor::_AddButton(BView* panel, BRect frame, const char* name, const char* label,
                            uint32 what)
{
	BButton* button = new BButton(frame, name, label, new BMessage(what),
	                              B_FOLLOW_TOP | B_FOLLOW_RIGHT, B_WILL_DRAW | B_NAVIGABLE);
	panel->AddChild(button);
	return button;
}

void Editor::Populate()
{
	PlaylistLocker locker(playlist);
	if (!locker.IsLocked()) {
		_DeleteAllRows();
		return;
	}

	// The rows the list has carry the new ones, in their order, so that
	// refilling a long list neither frees nor allocates a row per entry;
	// what the list shows and what the host is asked are the same as with
	// new rows. Each row is fetched once, while it takes its entry's ID and
	// label. The rows then leave the list in one call (as in
	// _DeleteAllRows) and go back, with any new ones, in one call, so that
	// a long playlist does not grow the list row by row. The current entry
	// is selected once every row is in.
	const int32 spare = list->CountItems();
	const int32 expected = std::max<int32>(playlist->CountItems(), 0);
	BList batch(std::max<int32>(std::max(spare, expected), 1));
	rows.Reset(expected);
	const BListItem** listed = list->Items();
	int32 batchIDs[kIDsPerBatch];
	int32 batched = 0;
	int32 count = 0;
	for (;; count++) {
		const int32 id = playlist->IDForItemAt(count);
		if (id < 0)
			break;
		const char* name = playlist->NameForItem(id);
		PlayListItem* item;
		if (count < spare) {
			// The rows lie one after another in memory: the rows a little
			// further on, and the labels of nearer ones, are fetched while
			// this one is filled.
			if (count + kRowLookAhead < spare) {
				PrefetchForWrite(listed[count + kRowLookAhead]);
				const PlayListItem* nearer =
				    static_cast<const PlayListItem*>(listed[count + kRowLookAhead / 2]);
				PrefetchForWrite(nearer->LabelText());
			}
			item = static_cast<PlayListItem*>(const_cast<BListItem*>(listed[count]));
			item->SetID(id);
			item->SetLabel(name);
		} else
			item = new PlayListItem(id, name);
		batch.AddItem(item);
		// The index takes the IDs a batch at a time, so that it fetches
		// their slots ahead.
		batchIDs[batched++] = id;
		if (batched == kIDsPerBatch) {
			rows.Append(batchIDs, batched);
			batched = 0;
		}
	}
	rows.Append(batchIDs, batched);

	std::vector<const BListItem*> leftOver;
	if (count < spare)
		leftOver.assign(listed + count, listed + spare);
	list->MakeEmpty();
	for (size_t i = 0; i < leftOver.size(); i++)
		delete leftOver[i];
	list->AddList(&batch);
	_DropRemovalBuffers();
	_ShowCurrent();
}

void Editor::MakeEmpty()
{
	_DeleteAllRows();
}

void Editor::_DeleteAllRows()
{
	// Emptying the list in one call clears a selection without a selection
	// change, where removing the selected row alone would report one with
	// nothing selected: the view posts nothing either way.
	const BListItem** listed = list->Items();
	const std::vector<const BListItem*> items(listed, listed + list->CountItems());
	list->MakeEmpty();
	for (size_t i = 0; i < items.size(); i++)
		delete items[i];
	rows.MakeEmpty();
	_DropRemovalBuffers();
}

void Editor::_DropRemovalBuffers()
{
	// What removals keep for the next one is sized for the list as it was.
	delete survivors;
	survivors = NULL;
	survivorsCapacity = 0;
	std::vector<int32>().swap(removedIDs);
}

void Editor::FrameResized(float width, float height)
{
	const int32 selected = list->CurrentSelection(0);
	if (selected >= 0)
		list->InvalidateItem(selected);
}

void Editor::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case PLAYLIST_ITEMS_ADDED:
		_HandleEntriesAdded(message);
		break;
	case PLAYLIST_ITEMS_REMOVED:
		_HandleEntriesRemoved(message);
		break;
	case PLAYLIST_EMPTIED:
		MakeEmpty();
		break;
	case PLAYLIST_CURRENT_CHANGED:
		// Also the view's kMsgPlaySelectedEntry.
		_HandleCurrentChanged(message);
		break;
	case PLAYLIST_REORDERED:
		Populate();
		break;
	case PLAYLIST_NAMES_CHANGED:
		_HandleNamesChanged(message);
		break;
	case kMsgFreeRemovedRows:
		_FreeRemovedRows();
		break;

	case kMsgSortByName:
	case kMsgSortByPath:
	case kMsgRandomize:
	case kMsgRemoveCurrent:
	case kMsgRemoveAll:
	case kMsgPlay:
	case kMsgPause:
	case kMsgPlayPrevious:
	case kMsgPlayNext:
		_HandleLockedCommand(message->what);
		break;
	case kMsgScrollToSelection:
		// Only the list is involved, so the playlist stays unlocked.
		list->ScrollToSelection();
		break;
	case kMsgVolumeRequest:
		_HandleVolumeRequest(message);
		break;
	case kMsgPositionRequest:
		_HandlePositionRequest(message);
		break;
	case kMsgTick:
		_HandleTick();
		break;

	default:
		BWindow::MessageReceived(message);
		break;
	}
}

void Editor::_HandleEntriesAdded(BMessage* message)
{
	PlaylistLocker locker(playlist);
	if (!locker.IsLocked())
		return;

	// Each entry goes where the host put it, at the index the message gives
	// (clamped to the list's length); only complete ID and index pairs
	// count. Consecutive indexes form a run that goes into the list in one
	// call, so that an append of many entries grows the list, invalidates it
	// and sets its scroll bar once.
	const int32 values = CountValues(message, "ID");
	std::vector<int32> runIDs;
	runIDs.reserve(values);
	std::vector<int32> runEnds;
	int32 runIndex = 0;
	bool placedRight = true;
	int32 id;
	int32 index;
	for (int32 i = 0;
	     message->FindInt32("ID", i, &id) == B_OK && message->FindInt32("index", i, &index) == B_OK;
	     i++) {
		// In 64 bits: a made-up index may be the largest int32.
		if (!runIDs.empty() && static_cast<int64>(index) != static_cast<int64>(runIndex) +
		                                                        static_cast<int64>(runIDs.size())) {
			placedRight = _InsertRun(runIndex, runIDs, &runEnds) && placedRight;
			runIDs.clear();
		}
		if (runIDs.empty())
			runIndex = index;
		runIDs.push_back(id);
	}
	if (!runIDs.empty())
		placedRight = _InsertRun(runIndex, runIDs, &runEnds) && placedRight;

	// The host may have changed again since it sent the message, so that an
	// index no longer names the place of its entry: the list is then read
	// again as the host has it now. Notifications still queued for changes
	// that reading already shows find their rows there, or their IDs gone,
	// and change nothing.
	//
	// The window's rows follow the host's changes in the order the host
	// made them, so a run lands in its place unless the list had been read
	// again after the message was sent: the run's entries are then gone
	// from the host, and its first row shows it. Its last row also shows a
	// host that has moved entries in or out of the run's place since. A run
	// inserted above another in the same message moves it down, in the list
	// and the host alike, so the rows are looked up by ID once all are in.
	for (size_t i = 0; placedRight && i < runEnds.size(); i++)
		placedRight = playlist->IDForItemAt(rows.FirstRowOf(runEnds[i])) == runEnds[i];
	if (!placedRight)
		Populate();
	else
		_ShowCurrent();
}

bool Editor::_InsertRun(int32 index, const std::vector<int32>& ids, std::vector<int32>* ends)
{
	const int32 count = list->CountItems();
	const int32 at = Clamp<int32>(index, 0, count);

	// An ID that already has a row is skipped: a refill read after the
	// host's change has shown it already. One named twice in the run (which
	// no host sends) gets one row, as two messages would give it.
	std::vector<int32> placed;
	placed.reserve(ids.size());
	if (at == count) {
		rows.Reserve(count + static_cast<int32>(ids.size()));
		for (size_t i = 0; i < ids.size(); i++) {
			if (rows.Contains(ids[i]))
				continue;
			rows.Append(ids[i]);
			placed.push_back(ids[i]);
		}
	} else {
		// The run's own IDs are told apart by an index of their own, which
		// looks each up in constant time as the list's index does.
		RowIndex seen;
		seen.Reserve(static_cast<int32>(ids.size()));
		for (size_t i = 0; i < ids.size(); i++) {
			if (rows.Contains(ids[i]) || seen.Contains(ids[i]))
				continue;
			seen.Append(ids[i]);
			placed.push_back(ids[i]);
		}
		if (!placed.empty())
			rows.Insert(at, &placed[0], static_cast<int32>(placed.size()));
	}
	if (placed.empty())
		return true;

	BList batch(static_cast<int32>(placed.size()));
	for (size_t i = 0; i < placed.size(); i++)
		batch.AddItem(new PlayListItem(placed[i], playlist->NameForItem(placed[i])));
	list->AddList(&batch, at);

	ends->push_back(placed.front());
	ends->push_back(placed.back());
	return at == index;
}

void Editor::_HandleEntriesRemoved(BMessage* message)
{
	PlaylistLocker locker(playlist);
	if (!locker.IsLocked())
		return;

	// Each ID takes out the first row carrying it that is still in the
	// list; an ID no row carries is skipped. The index finds those rows by
	// ID and closes up behind them; the list then loses the same rows in
	// one pass.
	// The array the IDs are read into is kept from one removal to the
	// next: allocating it anew would make the heap settle the frees of the
	// rows last removed, on the user's time.
	removedIDs.clear();
	removedIDs.reserve(CountValues(message, "ID"));
	int32 id;
	for (int32 i = 0; message->FindInt32("ID", i, &id) == B_OK; i++)
		removedIDs.push_back(id);
	const std::vector<int32>& doomedRows = rows.RemoveFirstRowsOf(removedIDs);
	if (!doomedRows.empty())
		_RemoveRows(doomedRows);
}

void Editor::_RemoveRows(const std::vector<int32>& doomedRows)
{
	if (doomedRows.size() <= kFewRows)
		_RemoveFewRows(doomedRows);
	else
		_CompactRows(doomedRows);
}

void Editor::_RemoveFewRows(const std::vector<int32>& doomedRows)
{
	// From the bottom up, so the rows still to go keep their indexes.
	for (size_t i = doomedRows.size(); i > 0; i--)
		delete list->RemoveItem(doomedRows[i - 1]);
}

void Editor::_FreeRemovedRows()
{
	// The rows lie far apart and have left the caches since the list let
	// them go: each is fetched a few rows ahead of its deletion.
	const size_t kLookAhead = 8;
	const size_t count = removedRows.size();
	for (size_t i = 0; i < count; i++) {
		if (i + kLookAhead < count)
			PrefetchForRead(removedRows[i + kLookAhead]);
		delete removedRows[i];
	}
	removedRows.clear();
}

void Editor::_CompactRows(const std::vector<int32>& doomedRows)
{
	const int32 oldCount = list->CountItems();
	const int32 selected = list->CurrentSelection(0);
	const bool selectedGoes =
	    selected >= 0 && std::binary_search(doomedRows.begin(), doomedRows.end(), selected);
	// A selected row that goes is deselected first, as removing it would.
	if (selectedGoes)
		list->Deselect(selected);
	const float scrollTop = list->Bounds().top;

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
	// seeing the list without them: they go once the window has redrawn.
	if (removedRows.empty())
		PostMessage(kMsgFreeRemovedRows);
	removedRows.reserve(removedRows.size() + doomedRows.size());

	const BListItem** items = list->Items();
	int32 newSelection = -1;
	size_t next = 0;
	for (int32 row = 0; row < oldCount; row++) {
		BListItem* item = const_cast<BListItem*>(items[row]);
		if (next < doomedRows.size() && doomedRows[next] == row) {
			removedRows.push_back(item);
			next++;
			continue;
		}
		if (row == selected)
			newSelection = survivors->CountItems();
		survivors->AddItem(item);
	}

	list->MakeEmpty();
	list->AddList(survivors);
	survivors->MakeEmpty();

	// The selected row stayed; it only moved up, so selecting it again is
	// no choice of the user's: it must not be played or scrolled to.
	if (newSelection >= 0) {
		list->SetQuietSelection(true);
		list->Select(newSelection, false);
		list->SetQuietSelection(false);
	}

	// Keep the rows the user was looking at, as far as the shorter list
	// still reaches.
	float maxTop = 0;
	const int32 newCount = list->CountItems();
	if (newCount > 0) {
		const float visible = list->Bounds().Height();
		maxTop = std::max(0.0f, list->ItemFrame(newCount - 1).bottom - visible);
	}
	list->ScrollTo(list->Bounds().left, std::min(scrollTop, maxTop));
}

void Editor::_HandleCurrentChanged(BMessage* message)
{
	PlaylistLocker locker(playlist);
	if (!locker.IsLocked())
		return;

	int32 playlistID;
	int32 id;
	int32 entry;
	if (message->FindInt32("Playlist", &playlistID) == B_OK) {
		// The host's announcement: show its current entry.
		_ShowCurrent();
		entry = playlist->CurrentID();
	} else if (message->FindInt32("ID", &id) == B_OK) {
		// The user's choice of a row; a request for the entry already
		// playing does not restart it.
		if (id != playlist->CurrentID())
			playlist->PlayFile(id);
		// An entry removed after the click is not played: the selection
		// goes back to what the host plays rather than stay on nothing.
		_ShowCurrent();
		entry = id;
	} else
		entry = playlist->CurrentID();

	_ResetPositionBar(entry);
}

void Editor::_ShowCurrent()
{
	// The current entry is found by its ID: the host's current index counts
	// entries the list may not show yet, or no longer. Selecting it is the
	// program's doing, so the list asks nothing of the host for it.
	const int32 row = rows.FirstRowOf(playlist->CurrentID());
	if (row >= 0)
		list->Select(row, false);
	else
		list->DeselectAll();
}

void Editor::_ResetPositionBar(int32 id)
{
	const float length = EntryLength(playlist.Get(), id);
	progBar->Reset(NULL, NULL);
	progBar->SetMaxValue(length);
}

void Editor::_HandleNamesChanged(BMessage* message)
{
	PlaylistLocker locker(playlist);
	if (!locker.IsLocked())
		return;

	// For each ID in order, every row whose entry carries it takes the
	// entry's name and is repainted; the index finds those rows.
	int32 id;
	for (int32 i = 0; message->FindInt32("ID", i, &id) == B_OK; i++) {
		rows.ForEachRow(id, RowRelabeller(list, playlist.Get(), id));
	}
}

void Editor::_HandleLockedCommand(uint32 what)
{
	PlaylistLocker locker(playlist);
	if (!locker.IsLocked())
		return;

	switch (what) {
	case kMsgSortByName:
		playlist->Sort();
		break;
	case kMsgSortByPath:
		playlist->SortByPath();
		break;
	case kMsgRandomize:
		playlist->Shuffle();
		break;
	case kMsgRemoveCurrent: {
		// The current entry is also the selected row: selecting a row
		// makes it current.
		const int32 current = playlist->CurrentID();
		if (playlist->CountItems() > 0)
			playlist->Remove(current);
		break;
	}
	case kMsgRemoveAll:
		playlist->MakeEmpty();
		break;
	case kMsgPlay:
		playlist->Play();
		break;
	case kMsgPause:
		playlist->Pause();
		break;
	case kMsgPlayPrevious:
		playlist->PlayPrevious(false);
		break;
	case kMsgPlayNext:
		playlist->PlayNext();
		break;
	}
}

void Editor::_HandleVolumeRequest(BMessage* message)
{
	float volume;
	if (message->FindFloat("vol", &volume) != B_OK)
		return;
	PlaylistLocker locker(playlist);
	if (!locker.IsLocked())
		return;

	// The bar only offers 0 to 2; anything else (a value that is not a
	// number included) is not passed on to the host.
	if (volume >= 0 && volume <= 2)
		playlist->SetVolume(volume);
}

void Editor::_HandlePositionRequest(BMessage* message)
{
	float position;
	if (message->FindFloat("prog", &position) != B_OK)
		return;
	PlaylistLocker locker(playlist);
	if (!locker.IsLocked())
		return;

	if (position >= 0 && position <= progBar->MaxValue())
		playlist->SetPosition(static_cast<double>(position));
}

void Editor::_HandleTick()
{
	PlaylistLocker locker(playlist);
	if (!locker.IsLocked())
		return;

	const float barVolume = volBar->CurrentValue();
	const float volume = playlist->Volume();
	if (volume != barVolume)
		volBar->Update(volume - barVolume, NULL, NULL);

	// A bar value outside its range (above a maximum lowered under it) is
	// left alone until the next reset.
	const float barPosition = progBar->CurrentValue();
	if (barPosition >= 0 && barPosition <= progBar->MaxValue()) {
		const double position = playlist->Position();
		if (position != barPosition)
			progBar->Update(static_cast<float>(position - barPosition), NULL, NULL);
	}
}
