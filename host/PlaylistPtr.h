#ifndef HOST_PLAYLIST_PTR_H
#define HOST_PLAYLIST_PTR_H

#include <SupportDefs.h>

class PrivatePlaylist;

// A counted handle to a host playlist. Built from a playlist ID (the host
// looks it up; an unknown ID gives an empty handle) or from a pointer (NULL
// gives an empty handle). Two handles are equal when they name the same
// playlist. Implemented by the host; an add-on's references to it are
// resolved from the process that loads the add-on.
class PlaylistPtr
{
public:
	PlaylistPtr();
	PlaylistPtr(int32 playlistID);
	PlaylistPtr(PrivatePlaylist* playlist);
	PlaylistPtr(const PlaylistPtr& other);
	~PlaylistPtr();

	PlaylistPtr& operator=(const PlaylistPtr& other);
	bool operator==(const PlaylistPtr& other) const;
	bool operator!=(const PlaylistPtr& other) const;

	PrivatePlaylist* operator->() const;
	PrivatePlaylist* Get() const;

	// Whether the handle names a playlist that still exists.
	bool IsValid() const;

private:
	PrivatePlaylist* fPlaylist;
};

#endif
