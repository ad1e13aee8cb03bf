#ifndef PLAYLIST_VIEW_PLAY_LIST_VIEW_H
#define PLAYLIST_VIEW_PLAY_LIST_VIEW_H

#include "RowIndex.h"

#include <PlaylistNotifications.h>

#include <ListView.h>

#include <vector>

class BList;
class PlayListItem;
class PrivatePlaylist;

enum
{
	// Posted to the window when the user selects a row by a click or a
	// key: int32 "ID", the selected entry's ID. The window plays that entry
	// unless it is already the current one. A selection the program makes
	// (the window showing the host's current entry) posts nothing, so that
	// what it shows can never turn into a request to play something else.
	// It shares the code of the host's current-entry notification, so that
	// the window's one handler of that code answers both.
	kMsgPlaySelectedEntry = PLAYLIST_CURRENT_CHANGED,

	// Posted by the view to itself after it took many rows out of the
	// list: it deletes them, once the list without them is on screen; no
	// fields.
	kMsgFreeRemovedRows = 'frrw'
};

// The editor window's list of playlist entries, and the window's mirror of
// the playlist: one row (PlayListItem) per entry, owned by the view, an
// index from entry ID to row, and the first byte of every row's label for
// the letter keys. The rows change only through the operations below, each
// of which keeps the three in step; the list's own AddItem, RemoveItem and
// MakeEmpty are not used on it. The playlist they read IDs and names from
// is locked by the caller.
//
// Threads: used only on the owning window's thread.
class PlayListView : public BListView
{
public:
	PlayListView(BRect frame);
	// Deletes the rows still in the list.
	virtual ~PlayListView();

	// Reads the playlist's entries, in its order, into the rows.
	void Refill(PrivatePlaylist* playlist);
	// Removes and deletes every row.
	void RemoveAllRows();
	// Inserts rows for the IDs that have none before row index, clamped to
	// the list, labelled with the playlist's names, and adds the first and
	// last of them to ends; false when the index had to be clamped.
	bool InsertRun(int32 index, const std::vector<int32>& ids, PrivatePlaylist* playlist,
	               std::vector<int32>* ends);
	// For each ID in order, takes out and deletes the first row still
	// carrying it; an ID that no row carries is skipped. The selected row,
	// when it stays, stays selected, and the rows the user was looking at
	// stay in view as far as the shorter list reaches.
	void RemoveIDs(const std::vector<int32>& ids);
	// Gives every row carrying one of the IDs the playlist's name for it and
	// repaints it.
	void RenameIDs(const std::vector<int32>& ids, PrivatePlaylist* playlist);
	// The first row carrying id; negative when none does.
	int32 RowOf(int32 id) const;

	// Selects the row carrying id, or nothing when no row does: the
	// program's selection, which asks the host for nothing. While a choice
	// of the user's is on its way to the window, the selection shows that
	// choice and is left alone.
	void SelectID(int32 id);
	// The window has handled one of the play requests the view posted.
	void PlayRequestHandled();

	// Selects the first row whose label starts with key, compared without
	// regard to case; the search always starts at the top. It stands for
	// the user's key press, so the selection it makes asks to play.
	void HotKeySelect(char key);

	// BHandler hooks
	virtual void MessageReceived(BMessage* message);

	// BView hooks
	virtual void AttachedToWindow();
	virtual void MouseDown(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);

	// BListView hooks
	virtual void SelectionChanged();

private:
	// The rows changed: the letter keys' table is made again when next
	// used.
	void _RowsChanged();
	// Gives back what removals keep from one to the next, once the list
	// has been read again or emptied.
	void _DropRemovalBuffers();
	void _RemoveFewRows(const std::vector<int32>& rows);
	void _CompactRows(const std::vector<int32>& rows);
	// Deletes the rows taken out of the list (removedRows).
	void _FreeRemovedRows();
	// Fills firstBytes from the rows.
	void _MakeFirstBytes();
	// The first row from 0 on whose first byte is one of the two, or -1.
	int32 _FindFirstByte(unsigned char a, unsigned char b) const;

	// The entry ID of every row and the rows of every ID, in step with the
	// rows: notifications find their rows by ID instead of walking the
	// list.
	RowIndex index;
	// Every row's first label byte in row order, so that a letter key scans
	// one byte a row in one block (about 100 KB for 100,000 rows) instead of
	// reaching every row object. Emptied when the rows change and made on
	// the first key after; a relabelled row updates its byte.
	std::vector<char> firstBytes;

	// What a removal of many rows works with, kept from one to the next
	// until the list is read again: a list with room for every row, into
	// which the rows that stay are gathered (owned; NULL until a removal
	// needs it).
	BList* survivors;
	int32 survivorsCapacity;
	// Rows out of the list, deleted once the window has shown the list
	// without them (_FreeRemovedRows, on a message the view posts itself).
	std::vector<PlayListItem*> removedRows;

	// Whether the selection now changing is the user's: set while a click
	// or a key is handled.
	bool userSelecting;
	// Set while the view itself puts back a selection that only moved to
	// another row: the change neither asks to play nor scrolls.
	bool quietSelection;
	// The play requests posted and not yet handled by the window.
	int32 requestsInFlight;
};

#endif
