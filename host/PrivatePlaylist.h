#ifndef HOST_PRIVATE_PLAYLIST_H
#define HOST_PRIVATE_PLAYLIST_H

#include <SupportDefs.h>

class BHandler;
struct file_info;

// One of the host's playlists. Entry IDs and indexes are int32; IDs are
// unique within a playlist and negative IDs mean "none".
//
// Threads: any thread may call Lock(), Unlock() and IsValid(). Every other
// call is made with the lock held; the lock is recursive for its holder.
// Lock() returns false once the playlist has been deleted by the host; the
// object itself lives until the last PlaylistPtr to it is gone.
class PrivatePlaylist
{
public:
	virtual bool Lock() = 0;
	virtual void Unlock() = 0;
	virtual bool IsValid() = 0;

	// The handler receives the notifications of PlaylistNotifications.h in
	// its looper from now on, until the handler or the playlist is gone.
	virtual void AddListener(BHandler* handler) = 0;

	virtual int32 CountItems() = 0;
	// Negative past the last entry.
	virtual int32 IDForItemAt(int32 index) = 0;
	// The entry's display name; never NULL ("" for an unknown ID). The text
	// stays valid while the lock is held and the entry is not renamed.
	virtual const char* NameForItem(int32 id) = 0;
	// Negative when there is no current entry.
	virtual int32 CurrentIndex() = 0;
	virtual int32 CurrentID() = 0;

	virtual void PlayFile(int32 id) = 0;
	virtual void Play() = 0;
	virtual void Pause() = 0;
	virtual void PlayNext() = 0;
	// wrap: whether stepping back from the first entry goes to the last.
	virtual void PlayPrevious(bool wrap) = 0;

	virtual void Sort() = 0;
	virtual void SortByPath() = 0;
	virtual void Shuffle() = 0;
	virtual void Remove(int32 id) = 0;
	virtual void MakeEmpty() = 0;

	// Playing position of the current entry, in seconds.
	virtual double Position() = 0;
	virtual void SetPosition(double seconds) = 0;
	// 0 is silent, 1 the file's own level, 2 twice as loud.
	virtual float Volume() = 0;
	virtual void SetVolume(float volume) = 0;

	virtual status_t GetInfo(int32 id, file_info* info) = 0;

	// Counted handles (PlaylistPtr) keep the object alive.
	virtual void AcquireReference() = 0;
	virtual void ReleaseReference() = 0;

protected:
	virtual ~PrivatePlaylist() {}
};

#endif
