#ifndef EDITOR_EDITOR_H
#define EDITOR_EDITOR_H

#include "RowIndex.h"

#include <PlaylistPtr.h>

#include <Window.h>

#include <vector>

class BButton;
class BList;
class BListItem;
class BMessageRunner;
class PlayListItem;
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

	// Posted by the window to itself after it took many rows out of its
	// list: it deletes them, once the list without them is on screen; no
	// fields.
	kMsgFreeRemovedRows = 'frrw'
};

// The window that edits one host playlist: its entries on the left, the
// command buttons and the volume and position bars on the right. It mirrors
// the host's notifications into its list and turns commands into calls on
// the playlist; it never edits the list on its own initiative.
//
// Threads: constructed on the application thread (up to Show()); from then
// on every method runs on the window's own thread, with the window locked.
// Another thread may only lock the window (the watcher) to read Playlist(),
// activate it or make it quit.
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

	// BWindow hooks
	virtual void MessageReceived(BMessage* message);
	virtual void FrameResized(float width, float height);

private:
	BButton* _AddButton(BView* panel, BRect frame, const char* name, const char* label,
	                    uint32 what);
	void _DeleteAllRows();
	// Gives back what removals keep from one to the next, once the list has
	// been read again or emptied.
	void _DropRemovalBuffers();
	void _ResetPositionBar(int32 id);
	// Selects the row of the host's current entry, or nothing when no row
	// carries it.
	void _ShowCurrent();
	// Inserts rows for the IDs that have none before row index, clamped to
	// the list, and adds the first and last of them to ends; false when the
	// index had to be clamped.
	bool _InsertRun(int32 index, const std::vector<int32>& ids, std::vector<int32>* ends);
	void _RemoveRows(const std::vector<int32>& rows);
	void _RemoveFewRows(const std::vector<int32>& rows);
	void _CompactRows(const std::vector<int32>& rows);
	// Deletes the rows taken out of the list (removedRows).
	void _FreeRemovedRows();

	// Playlist notifications and the play request
	void _HandleEntriesAdded(BMessage* message);
	void _HandleEntriesRemoved(BMessage* message);
	void _HandleCurrentChanged(BMessage* message);
	void _HandleNamesChanged(BMessage* message);

	// Commands, bar requests and the tick
	void _HandleLockedCommand(uint32 what);
	void _HandleVolumeRequest(BMessage* message);
	void _HandlePositionRequest(BMessage* message);
	void _HandleTick();

	PlaylistPtr playlist;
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

	// The entry ID of every row and the rows of every ID, kept in step with
	// the list through every change to it: notifications find their rows
	// by ID instead of walking the list.
	RowIndex rows;
	// What a removal of many rows works with, kept from one to the next
	// until the list is read again: the IDs the message names, and a list
	// with room for every row, into which the rows that stay are gathered
	// (owned; NULL until a removal needs it).
	std::vector<int32> removedIDs;
	BList* survivors;
	int32 survivorsCapacity;
	// Rows out of the list, deleted once the window has shown the list
	// without them (_FreeRemovedRows, on a message the window posts itself).
	std::vector<BListItem*> removedRows;
};

#endif
