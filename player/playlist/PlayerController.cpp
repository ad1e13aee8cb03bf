#include "PlayerController.h"

#include <Message.h>
#include <PlaylistNotifications.h>

int32 PlayerController::OpenEditor(int32 playlistID)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	BMessage request(CONTROLLER_OPEN_EDITOR);
	request.AddInt32("Playlist", playlistID);
	return fWatchers.Send(&request);
}

int32 PlayerController::CountWatchers()
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	return fWatchers.Count();
}

bool PlayerController::Lock()
{
	fLock.lock();
	return true;
}

void PlayerController::Unlock()
{
	fLock.unlock();
}

status_t PlayerController::AddWatcher(BHandler* handler)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	return fWatchers.Add(handler) ? B_OK : B_BAD_HANDLER;
}

status_t PlayerController::RemoveWatcher(BHandler* handler)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	return fWatchers.Remove(handler) ? B_OK : B_BAD_VALUE;
}
