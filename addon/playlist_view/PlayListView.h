#ifndef PLAYLIST_VIEW_PLAY_LIST_VIEW_H
#define PLAYLIST_VIEW_PLAY_LIST_VIEW_H

#include <PlaylistNotifications.h>

#include <ListView.h>

#include <vector>

enum
{
	// Posted to the window when the user selects a row by a click or a
	// key: int32 "ID", the selected entry's ID. The window plays that entry
	// unless it is already the current one. A selection the program makes
	// (the window showing the host's current entry) posts nothing, so that
	// what it shows can never turn into a request to play something else.
	// It shares the code of the host's current-entry notification, so that
	// the window's one handler of that code answers both.
	kMsgPlaySelectedEntry = PLAYLIST_CURRENT_CHANGED
};

// The editor window's list of playlist entries (PlayListItem rows).
//
// Threads: used only on the owning window's thread.
class PlayListView : public BListView
{
public:
	PlayListView(BRect frame);
	virtual ~PlayListView();

	// Selects the first row whose label starts with key, compared without
	// regard to case; the search always starts at the top. It stands for
	// the user's key press, so the selection it makes asks to play.
	void HotKeySelect(char key);
	// Gives the row at index a new label; the way to relabel a row that is
	// in the list, so that the letter keys see the new label.
	void SetRowLabel(int32 index, const char* label);

	// While quiet, selection changes do not scroll. The window uses it to
	// restore a selection that only moved to another row while it rebuilt
	// the list, which must not move what the user is looking at.
	void SetQuietSelection(bool quiet) { quietSelection = quiet; }

	// BView hooks
	virtual void AttachedToWindow();
	virtual void MouseDown(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);

	// BListView hooks
	virtual void SelectionChanged();
	// The rows change: the letter keys' table is made again when next used.
	virtual bool AddItem(BListItem* item);
	virtual bool AddItem(BListItem* item, int32 index);
	virtual bool AddList(BList* newItems);
	virtual bool AddList(BList* newItems, int32 index);
	virtual bool RemoveItem(BListItem* item);
	virtual BListItem* RemoveItem(int32 index);
	virtual bool RemoveItems(int32 index, int32 count);
	virtual void MakeEmpty();

private:
	// Fills firstBytes from the rows.
	void _MakeFirstBytes();
	// The first row from 0 on whose first byte is one of the two, or -1.
	int32 _FindFirstByte(unsigned char a, unsigned char b) const;

	// Whether the selection now changing is the user's: set while a click
	// or a key is handled.
	bool userSelecting;
	bool quietSelection;
	// Every row's first label byte in row order, so that a letter key scans
	// one byte a row in one block (about 100 KB for 100,000 rows) instead of
	// reaching every row object. Made on the first key after the rows
	// changed; a relabelled row (SetRowLabel) updates its byte.
	std::vector<char> firstBytes;
	bool firstBytesValid;
};

#endif
