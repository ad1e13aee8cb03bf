// The host's counted playlist handle. The add-on's references to these
// methods are resolved from the player's executable, which exports them.

#include <PlaylistPtr.h>

#include "PlaylistRegistry.h"

#include <PrivatePlaylist.h>

PlaylistPtr::PlaylistPtr() : fPlaylist(nullptr)
{
}

PlaylistPtr::PlaylistPtr(int32 playlistID) : fPlaylist(nullptr)
{
	*this = PlaylistRegistry::Default().Find(playlistID);
}

PlaylistPtr::PlaylistPtr(PrivatePlaylist* playlist) : fPlaylist(playlist)
{
	if (fPlaylist != nullptr)
		fPlaylist->AcquireReference();
}

PlaylistPtr::PlaylistPtr(const PlaylistPtr& other) : PlaylistPtr(other.fPlaylist)
{
}

PlaylistPtr::~PlaylistPtr()
{
	if (fPlaylist != nullptr)
		fPlaylist->ReleaseReference();
}

PlaylistPtr& PlaylistPtr::operator=(const PlaylistPtr& other)
{
	// Acquire before releasing, so that assigning a handle to itself (or
	// to another handle of the same playlist) never frees the playlist.
	if (other.fPlaylist != nullptr)
		other.fPlaylist->AcquireReference();
	if (fPlaylist != nullptr)
		fPlaylist->ReleaseReference();
	fPlaylist = other.fPlaylist;
	return *this;
}

bool PlaylistPtr::operator==(const PlaylistPtr& other) const
{
	return fPlaylist == other.fPlaylist;
}

bool PlaylistPtr::operator!=(const PlaylistPtr& other) const
{
	return fPlaylist != other.fPlaylist;
}

PrivatePlaylist* PlaylistPtr::operator->() const
{
	return fPlaylist;
}

PrivatePlaylist* PlaylistPtr::Get() const
{
	return fPlaylist;
}

bool PlaylistPtr::IsValid() const
{
	return fPlaylist != nullptr && fPlaylist->IsValid();
}
