#ifndef PLAYER_PLAYLIST_REGISTRY_H
#define PLAYER_PLAYLIST_REGISTRY_H

#include <PlaylistPtr.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

class Playlist;

// The player's live playlists by playlist ID, which PlaylistPtr(int32)
// looks up. IDs count up from 1 and are never reused. The registry holds
// one reference to each live playlist; deleting a playlist drops it from
// the registry and marks it deleted, and the object goes with its last
// handle.
//
// Threads: every method may be called from any thread.
class PlaylistRegistry
{
public:
	static PlaylistRegistry& Default();

	// A new, empty playlist; an empty name gives "Playlist N".
	PlaylistPtr Create(const std::string& name = "");
	// False when no live playlist has that ID.
	bool Delete(int32 id);
	// Deletes every playlist (at exit).
	void DeleteAll();

	// An empty handle for an unknown or deleted ID.
	PlaylistPtr Find(int32 id) const;
	// The live playlists in ID order.
	std::vector<PlaylistPtr> List() const;

	// The playlist behind a handle this player made (every PrivatePlaylist
	// in this process is a Playlist); NULL for an empty handle.
	static Playlist* Cast(const PlaylistPtr& handle);

private:
	mutable std::mutex fLock;
	std::map<int32, PlaylistPtr> fPlaylists;
	int32 fNextID = 1;
};

#endif
