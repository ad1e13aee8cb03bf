#ifndef PLAYLIST_VIEW_PLAY_LIST_VIEW_H
#define PLAYLIST_VIEW_PLAY_LIST_VIEW_H

#include <ListView.h>

enum
{
	// Posted to the window when a row becomes selected, by the user or by
	// the program: int32 "ID", the selected entry's ID. The window plays
	// that entry unless it is already the current one.
	kMsgPlaySelectedEntry = 0x706C0007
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
	// regard to case; the search always starts at the top.
	void HotKeySelect(char key);

	// While quiet, selection changes post no play request and do not
	// scroll. The window uses it to restore a selection that only moved to
	// another row while it rebuilt the list, which the user never made.
	void SetQuietSelection(bool quiet) { quietSelection = quiet; }

	// BView hooks
	virtual void AttachedToWindow();
	virtual void KeyDown(const char* bytes, int32 numBytes);

	// BListView hooks
	virtual void SelectionChanged();

private:
	bool quietSelection;
};

#endif
