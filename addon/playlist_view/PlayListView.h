#ifndef PLAYLIST_VIEW_PLAY_LIST_VIEW_H
#define PLAYLIST_VIEW_PLAY_LIST_VIEW_H

#include <PlaylistNotifications.h>

#include <ListView.h>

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

private:
	// Whether the selection now changing is the user's: set while a click
	// or a key is handled.
	bool userSelecting;
	bool quietSelection;
};

#endif
