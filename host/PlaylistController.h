#ifndef HOST_PLAYLIST_CONTROLLER_H
#define HOST_PLAYLIST_CONTROLLER_H

#include <SupportDefs.h>

class BHandler;

// The host's controller. Watchers registered with AddWatcher receive
// CONTROLLER_OPEN_EDITOR (see PlaylistNotifications.h) in their looper.
// Lock() and Unlock() bracket AddWatcher and RemoveWatcher; they may be
// called from any thread.
class PlaylistController
{
public:
	virtual bool Lock() = 0;
	virtual void Unlock() = 0;
	virtual status_t AddWatcher(BHandler* handler) = 0;
	virtual status_t RemoveWatcher(BHandler* handler) = 0;

protected:
	virtual ~PlaylistController() {}
};

#endif
