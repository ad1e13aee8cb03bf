#include "Editor.h"

#include "PlayListView.h"
#include "ProgBar.h"
#include "VolBar.h"

#include "Numeric.h"

#include <FileInfo.h>
#include <PlaylistLocker.h>
#include <PlaylistNotifications.h>
#include <PrivatePlaylist.h>

#include <Button.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <ScrollView.h>
#include <View.h>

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

} // namespace

Editor::Editor(PlaylistPtr handle)
    : BWindow(kWindowFrame, "Playlist", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0,
              B_CURRENT_WORKSPACE),
      playlist(), list(NULL), runner(NULL), volBar(NULL), progBar(NULL), activationsQueued(0),
      activationsRefused(0), activationPlaylistID(-1)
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
	// The rows go before the window takes its views down.
	list->RemoveAllRows();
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
		MakeEmpty();
		return;
	}
	list->Refill(playlist.Get());
	// The current entry is selected once every row is in.
	_ShowCurrent();
}

void Editor::MakeEmpty()
{
	list->RemoveAllRows();
	std::vector<int32>().swap(namedIDs);
}

void Editor::ActivateForWatcher(const BMessenger& watcher, int32 playlistID)
{
	// The request waits its turn behind whatever the window has queued,
	// the user's close included; the count tells QuitRequested() that one
	// is still waiting. A window busy enough to have its port full refuses
	// the message: the request is then made at its next tick, which comes
	// after what it has queued too.
	activationsQueued++;
	activationWatcher = watcher;
	activationPlaylistID = playlistID;
	if (PostMessage(kMsgActivateWindow) != B_OK)
		activationsRefused++;
}

bool Editor::QuitRequested()
{
	// The user closed the window before it came to a request for it: the
	// window goes as the user asked, and the request goes back to the
	// watcher, which opens a new window for the playlist.
	if (activationsQueued > 0) {
		activationsQueued = 0;
		activationsRefused = 0;
		BMessage request(CONTROLLER_OPEN_EDITOR);
		if (request.AddInt32("Playlist", activationPlaylistID) == B_OK)
			activationWatcher.SendMessage(&request);
	}
	return BWindow::QuitRequested();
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
	case kMsgActivateWindow:
		if (activationsQueued > 0)
			activationsQueued--;
		Activate(true);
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
			placedRight =
			    list->InsertRun(runIndex, runIDs, playlist.Get(), &runEnds) && placedRight;
			runIDs.clear();
		}
		if (runIDs.empty())
			runIndex = index;
		runIDs.push_back(id);
	}
	if (!runIDs.empty())
		placedRight = list->InsertRun(runIndex, runIDs, playlist.Get(), &runEnds) && placedRight;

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
		placedRight = playlist->IDForItemAt(list->RowOf(runEnds[i])) == runEnds[i];
	if (!placedRight)
		Populate();
	else
		_ShowCurrent();
}

void Editor::_HandleEntriesRemoved(BMessage* message)
{
	// A removal reads nothing of the host's but that its playlist is still
	// there: the playlist is let go before the rows are, so that the host's
	// next change (and its disposal of the entries it removed) need not
	// wait for the window's pass over a long list.
	{
		PlaylistLocker locker(playlist);
		if (!locker.IsLocked())
			return;
	}

	// Each ID takes out the first row carrying it that is still in the
	// list; an ID no row carries is skipped.
	_ReadIDs(message);
	list->RemoveIDs(namedIDs);
}

void Editor::_ReadIDs(BMessage* message)
{
	namedIDs.clear();
	namedIDs.reserve(CountValues(message, "ID"));
	int32 id;
	for (int32 i = 0; message->FindInt32("ID", i, &id) == B_OK; i++)
		namedIDs.push_back(id);
}

void Editor::_HandleCurrentChanged(BMessage* message)
{
	int32 playlistID;
	int32 id;
	const bool announced = message->FindInt32("Playlist", &playlistID) == B_OK;
	const bool requested = !announced && message->FindInt32("ID", &id) == B_OK;
	// The view counts its requests until the window has answered them,
	// whether or not the playlist can be locked for this one.
	if (requested)
		list->PlayRequestHandled();

	PlaylistLocker locker(playlist);
	if (!locker.IsLocked())
		return;

	int32 entry = playlist->CurrentID();
	if (announced) {
		// The host's announcement: show its current entry.
		_ShowCurrent();
	} else if (requested) {
		// The user's choice of a row; a request for the entry already
		// playing does not restart it.
		if (id != entry)
			playlist->PlayFile(id);
		// An entry removed after the click is not played: the selection
		// goes back to what the host plays rather than stay on nothing,
		// and the position bar goes on measuring that entry.
		_ShowCurrent();
		if (playlist->CurrentID() != id)
			return;
		entry = id;
	}
	_ResetPositionBar(entry);
}

void Editor::_ShowCurrent()
{
	// The current entry is found by its ID: the host's current index counts
	// entries the list may not show yet, or no longer. Selecting it is the
	// program's doing, so the list asks nothing of the host for it.
	list->SelectID(playlist->CurrentID());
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

	// Every row whose entry is named takes the entry's name and is
	// repainted; the index finds those rows, all of them in one pass.
	_ReadIDs(message);
	list->RenameIDs(namedIDs, playlist.Get());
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
	if (activationsRefused > 0) {
		activationsQueued -= activationsRefused;
		activationsRefused = 0;
		Activate(true);
	}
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
