#ifndef HOST_PLAYLIST_LOCKER_H
#define HOST_PLAYLIST_LOCKER_H

#include <PlaylistPtr.h>
#include <PrivatePlaylist.h>

// Holds a playlist's lock for a scope, in the manner of BAutolock: the lock
// is taken on construction when there is a playlist, and let go on
// destruction when it was taken. A playlist the host has deleted refuses
// the lock; IsLocked() then says so and the caller drops its work. The one
// locker for a playlist, used by the add-on and by the host alike.
//
// Threads: a locker belongs to the thread that made it (the playlist's lock
// is owned by a thread).
class PlaylistLocker
{
public:
	explicit PlaylistLocker(const PlaylistPtr& playlist)
	    : fPlaylist(playlist.Get()), fLocked(fPlaylist != NULL && fPlaylist->Lock())
	{
	}
	explicit PlaylistLocker(PrivatePlaylist* playlist)
	    : fPlaylist(playlist), fLocked(fPlaylist != NULL && fPlaylist->Lock())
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
