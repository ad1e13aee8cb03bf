#include "PlaylistRegistry.h"

#include "Playlist.h"

PlaylistRegistry& PlaylistRegistry::Default()
{
	static PlaylistRegistry registry;
	return registry;
}

PlaylistPtr PlaylistRegistry::Create(const std::string& name)
{
	std::lock_guard<std::mutex> lock(fLock);
	int32 id = fNextID++;
	PlaylistPtr handle(new Playlist(id, name.empty() ? "Playlist " + std::to_string(id) : name));
	fPlaylists[id] = handle;
	return handle;
}

bool PlaylistRegistry::Delete(int32 id)
{
	PlaylistPtr doomed;
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto found = fPlaylists.find(id);
		if (found == fPlaylists.end())
			return false;
		doomed = found->second;
		fPlaylists.erase(found);
	}
	// Outside the registry's lock: marking waits for the playlist's lock.
	Cast(doomed)->MarkDeleted();
	return true;
}

void PlaylistRegistry::DeleteAll()
{
	std::map<int32, PlaylistPtr> doomed;
	{
		std::lock_guard<std::mutex> lock(fLock);
		doomed.swap(fPlaylists);
	}
	for (auto& [id, handle] : doomed)
		Cast(handle)->MarkDeleted();
}

PlaylistPtr PlaylistRegistry::Find(int32 id) const
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fPlaylists.find(id);
	return found != fPlaylists.end() ? found->second : PlaylistPtr();
}

std::vector<PlaylistPtr> PlaylistRegistry::List() const
{
	std::lock_guard<std::mutex> lock(fLock);
	std::vector<PlaylistPtr> list;
	for (const auto& [id, handle] : fPlaylists)
		list.push_back(handle);
	return list;
}

Playlist* PlaylistRegistry::Cast(const PlaylistPtr& handle)
{
	return static_cast<Playlist*>(handle.Get());
}

// A handle from an ID is a lookup in the registry.
PlaylistPtr::PlaylistPtr(int32 playlistID) : fPlaylist(nullptr)
{
	*this = PlaylistRegistry::Default().Find(playlistID);
}
