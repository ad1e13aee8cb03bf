#ifndef PLUGIN_PLAYLIST_EDITOR_WATCHER_H
#define PLUGIN_PLAYLIST_EDITOR_WATCHER_H

#include <Handler.h>
#include <List.h>
#include <Messenger.h>

#include <vector>

class PlaylistController;

// The plug-in instance: a handler of be_app that the host controller asks
// to show the editor of a playlist. It brings that playlist's window to the
// front, or opens one.
//
// Threads: messages are handled on the application thread. The watcher
// touches an editor window only while holding that window's lock, taken
// through a messenger so that a window that has gone (windows quit and
// delete themselves) is never read.
class PlaylistEditorWatcher : public BHandler
{
public:
	PlaylistEditorWatcher(PlaylistController* controller);
	virtual ~PlaylistEditorWatcher();

	// How many windows the watcher still lists, gone ones not yet pruned
	// included.
	int32 CountEditors() const { return editors.CountItems(); }

	// BHandler hooks
	virtual void MessageReceived(BMessage* message);

private:
	void _OpenEditor(BMessage* message);
	void _ForgetEditor(int32 index);

	PlaylistController* controller;
	// The editor windows this watcher opened (not owned), and beside each a
	// messenger to it. A window's address may be reused once it has gone;
	// its messenger's target never is, so the messenger decides whether the
	// entry still names the window it was made for.
	BList editors;
	std::vector<BMessenger> editorMessengers;
};

#endif
