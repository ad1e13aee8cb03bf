#ifndef BENCH_EDITOR_SESSION_H
#define BENCH_EDITOR_SESSION_H

// One player playlist and one Editor window open on it, as the add-on's
// watcher would open it. Benchmarks change the playlist through the player
// (which notifies the window as it notifies any listener) or send the window
// a message, then wait with Sync() until the window has handled it, redrawn
// what changed and handed the frame to the display.
//
// Threads: used by the benchmark thread alone. The window runs on its own
// thread; everything read or changed in it here is done with the window
// locked (HoldWindow, WithWindow).

#include <PlaylistPtr.h>

#include <Messenger.h>

#include <string>
#include <vector>

class Editor;
class Playlist;
class PlayListView;

class EditorSession
{
public:
	// A playlist of `entries` entries named by EntryName(); the first one
	// is current and playback is paused.
	explicit EditorSession(int32 entries);
	~EditorSession();

	// The name of the nth entry a session makes, about as long as a track
	// title; no name starts with the letter Z.
	static std::string EntryName(int32 n);

	// Opens the editor and waits until it shows its first frame.
	void Open();
	// Quits the window and waits until it is gone.
	void Close();

	// Waits until the window has handled everything sent to it so far and
	// presented the frame that shows it. False when the window is gone or
	// does not answer in time.
	bool Sync();
	// Sends the message to the window and waits for it (Sync).
	bool Deliver(BMessage* message);

	// Locks the window, so that it handles nothing until ReleaseWindow():
	// a notification the player sends meanwhile waits in its queue.
	bool HoldWindow();
	void ReleaseWindow();
	// Waits until the player has freed what its changes so far removed or
	// replaced, which it does on a thread of its own once each change is
	// made: the window's part is then timed without that cleanup running
	// beside it, as the player's own benchmarks time its sort.
	static void SettleHost();

	Playlist* Host() const { return fHost; }
	Editor* Window() const { return fWindow; }
	PlayListView* List() const;
	const BMessenger& Messenger() const { return fMessenger; }

	// Entry IDs in the playlist's order.
	std::vector<int32> IDs();

private:
	PlaylistPtr fPlaylist;
	Playlist* fHost;
	Editor* fWindow;
	BMessenger fMessenger;
};

#endif
