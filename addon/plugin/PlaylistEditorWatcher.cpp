#include "PlaylistEditorWatcher.h"

#include "Editor.h"

#include <PlaylistController.h>
#include <PlaylistNotifications.h>
#include <PlaylistPtr.h>

#include <Application.h>
#include <Message.h>

namespace {

const int32 kEditorListBlockSize = 20;

} // namespace

PlaylistEditorWatcher::PlaylistEditorWatcher(PlaylistController* controller)
    : BHandler((const char*)NULL), controller(controller), editors(kEditorListBlockSize)
{
}

PlaylistEditorWatcher::~PlaylistEditorWatcher()
{
	if (controller != NULL && controller->Lock()) {
		controller->RemoveWatcher(this);
		controller->Unlock();
	}

	if (be_app != NULL && be_app->Lock()) {
		be_app->RemoveHandler(this);
		be_app->Unlock();
	}

	// Quit() consumes the lock and deletes the window; a window that has
	// already gone cannot be locked and is skipped.
	for (int32 index = 0; index < editors.CountItems(); index++) {
		if (editorMessengers[index].LockTarget())
			static_cast<Editor*>(editors.ItemAt(index))->Quit();
	}
}

void PlaylistEditorWatcher::MessageReceived(BMessage* message)
{
	// Nothing else is meant for the watcher, and nothing is passed on.
	if (message->what == CONTROLLER_OPEN_EDITOR)
		_OpenEditor(message);
}

void PlaylistEditorWatcher::_OpenEditor(BMessage* message)
{
	int32 playlistID;
	if (message->FindInt32("Playlist", &playlistID) != B_OK)
		return;
	PlaylistPtr requested(playlistID);
	if (!requested.IsValid())
		return;

	int32 index = 0;
	while (index < editors.CountItems()) {
		if (!editorMessengers[index].LockTarget()) {
			// The user closed this window and it deleted itself.
			_ForgetEditor(index);
			continue;
		}
		// The window comes to the front on its own thread, after what it
		// has queued; a close of the user's among that sends the request
		// back here.
		Editor* editor = static_cast<Editor*>(editors.ItemAt(index));
		const bool found = editor->Playlist() == requested;
		if (found)
			editor->ActivateForWatcher(BMessenger(this), playlistID);
		editor->Unlock();
		if (found)
			return;
		index++;
	}

	// The new window lays itself out, fills itself and shows itself.
	Editor* editor = new Editor(requested);
	editors.AddItem(editor);
	editorMessengers.push_back(BMessenger(editor));
}

void PlaylistEditorWatcher::_ForgetEditor(int32 index)
{
	editors.RemoveItem(index);
	editorMessengers.erase(editorMessengers.begin() + index);
}
