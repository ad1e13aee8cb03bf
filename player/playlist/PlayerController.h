#ifndef PLAYER_PLAYER_CONTROLLER_H
#define PLAYER_PLAYER_CONTROLLER_H

#include "ListenerList.h"

#include <PlaylistController.h>

#include <mutex>

// The player's controller: the add-ons' watchers register with it, and it
// asks them to open a playlist's editor.
//
// Threads: every method may be called from any thread. Lock() is recursive,
// and the watcher list is guarded by the same lock.
class PlayerController : public PlaylistController
{
public:
	PlayerController() = default;
	~PlayerController() override = default;

	// Posts CONTROLLER_OPEN_EDITOR with "Playlist" to every watcher; returns
	// how many received it. Watchers that are gone are dropped.
	int32 OpenEditor(int32 playlistID);
	int32 CountWatchers();

	// PlaylistController hooks
	bool Lock() override;
	void Unlock() override;
	status_t AddWatcher(BHandler* handler) override;
	status_t RemoveWatcher(BHandler* handler) override;

private:
	std::recursive_mutex fLock;
	ListenerList fWatchers;
};

#endif
