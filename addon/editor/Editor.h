#ifndef EDITOR_EDITOR_H
#define EDITOR_EDITOR_H

#include <PlaylistPtr.h>

#include <Messenger.h>
#include <Window.h>

#include <vector>

class BButton;
class BMessageRunner;
class PlayListView;
class ProgBar;
class VolBar;

enum
{
	// Sent by the buttons of the right-hand column; no fields.
	kMsgSortByName = 'srtn',
	kMsgSortByPath = 'srtp',
	kMsgRandomize = 'rdom',
	kMsgRemoveCurrent = 'rmve',
	kMsgRemoveAll = 'rall',
	kMsgPlay = 'play',
	kMsgPause = 'paws',
	kMsgPlayPrevious = 'plyp',
	kMsgPlayNext = 'plyn',
	kMsgScrollToSelection = 'scts',

	// Sent by the window's message runner every 0.1 s; no fields.
	kMsgTick = 'runr',

	// Posted by the window to itself when the watcher asks for it again
	// (ActivateForWatcher): it comes to the front; no fields.
	kMsgActivateWindow = 'actw'
};

// The window that edits one host playlist: its entries on the left, the
// command buttons and the volume and position bars on the right. It mirrors
// the host's notifications into its list and turns commands into calls on
// the playlist; it never edits the list on its own initiative.
//
// Threads: constructed on the application thread (up to Show()); from then
// on every method runs on the window's own thread, with the window locked.
// Another thread may only lock the window (the watcher) to read Playlist(),
// call ActivateForWatcher() or make it quit.
class Editor : public BWindow
{
public:
	Editor(PlaylistPtr playlist);
	virtual ~Editor();

	// Rebuilds the list from the playlist.
	void Populate();
	// Empties the list without touching the playlist.
	void MakeEmpty();

	const PlaylistPtr& Playlist() const { return playlist; }

	// The watcher's answer to a request for this window: it comes to the
	// front once it has handled what is queued before. A close of the
	// user's queued before that goes first: the window then quits as asked
	// and sends the request back to watcher (the open-editor request for
	// playlistID), so that it opens a new window.
	void ActivateForWatcher(const BMessenger& watcher, int32 playlistID);

	// BWindow hooks
	virtual void MessageReceived(BMessage* message);
	virtual void FrameResized(float width, float height);
	virtual bool QuitRequested();

private:
	BButton* _AddButton(BView* panel, BRect frame, const char* name, const char* label,
	                    uint32 what);
	void _ResetPositionBar(int32 id);
	// Selects the row of the host's current entry, or nothing when no row
	// carries it.
	void _ShowCurrent();

	// Playlist notifications and the play request
	void _HandleEntriesAdded(BMessage* message);
	void _HandleEntriesRemoved(BMessage* message);
	void _HandleCurrentChanged(BMessage* message);
	void _HandleNamesChanged(BMessage* message);
	// Reads the message's "ID" values into namedIDs.
	void _ReadIDs(BMessage* message);

	// Commands, bar requests and the tick
	void _HandleLockedCommand(uint32 what);
	void _HandleVolumeRequest(BMessage* message);
	void _HandlePositionRequest(BMessage* message);
	void _HandleTick();

	PlaylistPtr playlist;
	// The list, and the window's mirror of the playlist (its rows).
	PlayListView* list;
	BButton* sortNameButton;
	BButton* sortPathButton;
	BButton* randomizeButton;
	BButton* removeButton;
	BButton* removeAllButton;
	BButton* playButton;
	BButton* pauseButton;
	BButton* previousButton;
	BButton* nextButton;
	BButton* viewCurrentButton;
	BMessageRunner* runner;
	VolBar* volBar;
	ProgBar* progBar;

	// The IDs a removal or a renaming names, read into an array kept from
	// one message to the next: allocating it anew would make the heap settle
	// the frees of the rows last removed, on the user's time.
	std::vector<int32> namedIDs;

	// The watcher's requests for this window not yet handled
	// (kMsgActivateWindow), who made them, and for which playlist.
	int32 activationsQueued;
	// Those among them that a full port refused; the next tick makes them.
	int32 activationsRefused;
	BMessenger activationWatcher;
	int32 activationPlaylistID;
};

#endif
