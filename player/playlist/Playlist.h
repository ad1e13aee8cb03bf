#ifndef PLAYER_PLAYLIST_H
#define PLAYER_PLAYLIST_H

#include "EntryCollator.h"
#include "ListenerList.h"
#include "PlaylistEntry.h"
#include "Transport.h"

#include <Message.h>
#include <PrivatePlaylist.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

// The player's playlist: entries with IDs that are unique and never reused,
// found by index and by ID in constant time, a playback transport, and the
// listeners that are told of every change (PlaylistNotifications.h). A
// change is announced after it is made, by posting one message per batch
// (many IDs in one message), so a listener never runs inside the change.
//
// Threads: Lock(), Unlock(), IsValid() and the reference counting may be
// called from any thread. Everything else is called with the lock held (the
// lock is recursive); the player's own batch operations take it themselves.
// Playback has a lock of its own (the transport's), taken after this one
// and never held while this one is taken: the transport thread tells the
// playlist of an entry's end with no lock held, and the playlist then
// takes its lock to follow. The object is deleted by the last
// ReleaseReference(), which must not be made with the lock held.
//
// Every hold of the lock is counted (Lock(), which the batch operations
// take through a PlaylistLocker as any caller does), and
// what a hold announces is sent when the outermost hold ends, after the
// lock is released: a listener woken by it then finds the playlist free
// instead of waking only to wait for the lock. Entries removed meanwhile
// are freed then too, with no lock held. A send lock, taken before the
// playlist lock is released, keeps the notifications in the order they
// were made.
class Playlist : public PrivatePlaylist
{
public:
	Playlist(int32 id, const std::string& name);

	int32 ID() const { return fID; }
	// The playlist's own name, for the console; changed under the lock. Names
	// (the playlist's and its entries') are kept escaped (EscapedText), so that
	// what a file, a tag or a console line brings in prints as one line.
	const std::string& Name() const { return fName; }
	void SetName(const std::string& name);

	// Marks the playlist deleted: Lock() fails from now on, playback stops
	// and the listeners are forgotten. The object stays until its last
	// handle is gone.
	void MarkDeleted();

	// PrivatePlaylist hooks
	bool Lock() override;
	void Unlock() override;
	bool IsValid() override;
	void AddListener(BHandler* handler) override;
	int32 CountItems() override;
	int32 IDForItemAt(int32 index) override;
	const char* NameForItem(int32 id) override;
	int32 CurrentIndex() override;
	int32 CurrentID() override;
	void PlayFile(int32 id) override;
	void Play() override;
	void Pause() override;
	void PlayNext() override;
	void PlayPrevious(bool wrap) override;
	void Sort() override;
	void SortByPath() override;
	void Shuffle() override;
	void Remove(int32 id) override;
	void MakeEmpty() override;
	double Position() override;
	void SetPosition(double seconds) override;
	float Volume() override;
	void SetVolume(float volume) override;
	status_t GetInfo(int32 id, file_info* info) override;
	void AcquireReference() override;
	void ReleaseReference() override;

	// Batch operations, one notification each. They take the lock, and do
	// nothing once the playlist is deleted.

	// Inserts the entries at index (appends when index is negative or past
	// the end); returns their new IDs in order.
	std::vector<int32> AddEntries(const std::vector<PlaylistEntrySpec>& entries, int32 index = -1);
	// Removes every listed entry that exists, in one pass; returns how many.
	int32 RemoveEntries(const std::vector<int32>& ids);
	// Renames every listed entry that exists; returns how many.
	int32 RenameEntries(const std::vector<std::pair<int32, std::string>>& names);

	// Lookups; with the lock held. NULL when there is no such entry.
	const PlaylistEntry* EntryAt(int32 index) const;
	const PlaylistEntry* EntryFor(int32 id) const;
	int32 IndexOf(int32 id) const;
	PlaybackState State() const { return fTransport->State(); }
	int32 CountListeners();

	// Makes Shuffle() repeatable, for tests.
	void SetShuffleSeed(uint32 seed) { fRandom.seed(seed); }

private:
	~Playlist() override;

	void _Release();
	// The slot of an ID in fIndexByID; -1 when the table has none.
	int32 _SlotOf(int32 id) const;
	void _ReindexFrom(size_t first);
	void _SetCurrent(int32 id, bool announce);
	void _ReorderBy(EntryCollator::KeyKind kind);
	void _QueueNext();
	void _EntryEnded(uint64 load, int32 playing);
	void _FileOpened(int32 id, const PlaybackFile& file);
	void _Notify(BMessage* message);
	void _NotifyCurrentChanged();

	const int32 fID;
	std::string fName;

	std::recursive_mutex fLock;
	// How deep the lock is held through Lock() and batch operations;
	// changed with the lock held.
	int32 fHolds = 0;
	// What those holds announced and removed, sent and freed when the
	// outermost one ends.
	std::vector<std::unique_ptr<BMessage>> fPending;
	// Removed entries, and the old entries of renamed ones.
	std::vector<PlaylistEntry::Ptr> fRemoved;
	// Orders the sends of notifications and guards fListeners.
	std::mutex fSendLock;
	std::atomic<bool> fDeleted{false};
	std::atomic<int32> fReferences{0};

	// An entry in the list's order, with its ID beside it: finding an
	// entry's index by its ID, or renumbering the entries after a change,
	// reads the list alone, not every entry. A listener reading names
	// reads each where its entry's fields end, without the fields.
	struct Listed
	{
		PlaylistEntry::Ptr entry;
		int32 id;
	};

	std::vector<Listed> fEntries;
	// Each entry's index by ID, a slot per ID from fFirstTableID on (IDs
	// are handed out in order and never reused), -1 for an ID that is gone:
	// four bytes per ID handed out since the playlist was last emptied.
	std::vector<int32> fIndexByID;
	int32 fFirstTableID = 1;
	// The index EntryAt() or IDForItemAt() reached last, tried first by
	// IndexOf().
	mutable int32 fLastIndex = -1;
	int32 fNextEntryID = 1;
	int32 fCurrentID = -1;

	ListenerList fListeners;
	std::mt19937 fRandom;
	std::unique_ptr<Transport> fTransport;
};

#endif
