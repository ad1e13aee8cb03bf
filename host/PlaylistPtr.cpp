// The host's counted playlist handle. The add-on's references to these
// methods are resolved from the player's executable, which exports them.
// The add-on's test host counts its handles with this file too; how an ID
// becomes a playlist, PlaylistPtr(int32), is each host's own (the player's is
// in PlaylistRegistry.cpp).

#include <PlaylistPtr.h>

#include <PrivatePlaylist.h>

PlaylistPtr::PlaylistPtr() : fPlaylist(nullptr)
{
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

// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): safe by its order, below.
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
