#ifndef EDITOR_PLAYLIST_LOCKER_H
#define EDITOR_PLAYLIST_LOCKER_H

#include <PlaylistPtr.h>
#include <PrivatePlaylist.h>

// Holds a playlist's lock for a scope, in the manner of BAutolock: the
// lock is taken on construction when the handle names a playlist, and let
// go on destruction when it was taken. A playlist the host has deleted
// refuses the lock; IsLocked() then says so and the caller drops its work.
class PlaylistLocker
{
public:
	explicit PlaylistLocker(const PlaylistPtr& playlist)
	    : fPlaylist(playlist.Get()), fLocked(fPlaylist != NULL && fPlaylist->Lock())
	{
	}
	~PlaylistLocker()
	{
		if (fLocked)
			fPlaylist->Unlock();
	}
	bool IsLocked() const { return fLocked; }

private:
	// Not copyable: declared and never defined.
	PlaylistLocker(const PlaylistLocker&);
	PlaylistLocker& operator=(const PlaylistLocker&);

	PrivatePlaylist* const fPlaylist;
	const bool fLocked;
};

#endif
