#ifndef TESTS_SUPPORT_TEST_HOST_H
#define TESTS_SUPPORT_TEST_HOST_H

// An in-memory host for the add-on's tests: playlists that record every
// call made on them and notify their listeners the way a host does, a
// controller, the registry that playlist IDs are looked up in, and the
// PlaylistPtr implementation of test executables (the player has its own;
// an executable links one or the other).
//
// Threads: every method may be called from any thread. A playlist's own
// state is guarded by its recursive lock (the one the add-on takes); the
// call record has a mutex of its own, so tests can read it at any time.

#include <FileInfo.h>
#include <PlaylistController.h>
#include <PlaylistNotifications.h>
#include <PlaylistPtr.h>
#include <PrivatePlaylist.h>

#include <Handler.h>
#include <Messenger.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct TestEntry
{
	int32 id = -1;
	std::string name;
	std::string path;
	float rate = 44100;
	uint32 frameCount = 0;
};

// What the add-on did to one playlist.
struct PlaylistCalls
{
	int32 lock = 0;       // Lock() calls, successful or not
	int32 failedLock = 0; // of which refused
	int32 unlock = 0;
	int32 addListener = 0;
	int32 countItems = 0;
	int32 idForItemAt = 0;
	int32 nameForItem = 0;
	int32 currentIndex = 0;
	int32 currentID = 0;
	int32 play = 0;
	int32 pause = 0;
	int32 playNext = 0;
	int32 sort = 0;
	int32 sortByPath = 0;
	int32 shuffle = 0;
	int32 makeEmpty = 0;
	int32 position = 0;
	int32 volume = 0;
	std::vector<int32> playFile;    // IDs
	std::vector<bool> playPrevious; // wrap arguments
	std::vector<int32> remove;      // IDs
	std::vector<double> setPosition;
	std::vector<float> setVolume;
	std::vector<int32> getInfo; // IDs
};

class TestPlaylist : public PrivatePlaylist
{
public:
	int32 PlaylistID() const { return fPlaylistID; }

	// The host's side: each change takes the lock, makes the change and
	// notifies every listener, as a host would.
	int32 Append(const char* name, float rate = 44100, uint32 frameCount = 0);
	// Appends count entries named "<prefix><n>" in one notification.
	std::vector<int32> AppendMany(int32 count, const char* prefix = "Entry ");
	int32 Insert(int32 index, const char* name, float rate = 44100, uint32 frameCount = 0);
	void RemoveIDs(const std::vector<int32>& ids);
	void Rename(int32 id, const char* name);
	// Makes the entry at index current (-1 for none) and announces it.
	void SetCurrent(int32 index);
	void SetHostPosition(double seconds);
	void SetHostVolume(float volume);
	void Reverse();

	// Stops or resumes notifications, for tests that send their own.
	void SetNotifying(bool notifying);
	// While holding, notifications wait in a queue instead of being sent,
	// as if the host had gone on changing the playlist before they arrived.
	// Holding ends by sending what is held, so that listeners always hear
	// the changes in the order they were made.
	void SetHolding(bool holding);
	// Sends the first `count` notifications held back (all of them when
	// count is negative), in order; returns how many it sent.
	int32 ReleaseHeld(int32 count = -1);
	int32 CountHeld();
	// Makes Lock() fail (as for a deleted playlist) while set.
	void SetLockFails(bool fails);
	// Makes the playlist as a new one is, for a program that reuses it: no
	// entries (the listeners still there hear that it was emptied), IDs
	// counted from 1 again, no current entry, volume 1 and position 0,
	// nothing held back and not holding, notifying, Lock() succeeding, no
	// calls recorded.
	void Restart();

	// What the add-on called, and clears the record.
	PlaylistCalls Calls() const;
	void ClearCalls();
	// How deep the lock is held now, by whichever thread.
	int32 LockDepth() const { return fDepth.load(); }
	std::vector<BMessenger> Listeners() const;
	std::vector<TestEntry> Entries();
	// The entries' IDs in order: Entries() without copying names and paths.
	std::vector<int32> IDs();
	int32 CurrentIDNow();
	double HostPosition();
	float HostVolume();

	// PrivatePlaylist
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

private:
	friend class TestHost;
	friend class TestPlaylistLock;
	TestPlaylist(int32 playlistID);
	~TestPlaylist() override;

	// Callers hold fLock.
	int32 _IndexOf(int32 id) const;
	void _Notify(const BMessage& message);
	// Queues the message for every listener, to be sent once the lock is
	// let go (_Release).
	void _Post(const BMessage& message);
	void _AnnounceCurrent();
	// Releases one level of the lock; the outermost one sends what waits.
	void _Release();
	void _DeliverOutbox();
	void _RemoveAt(int32 index);

	const int32 fPlaylistID;
	std::atomic<int32> fReferences{1};
	std::atomic<bool> fValid{true};
	std::atomic<bool> fLockFails{false};
	std::atomic<bool> fNotifying{true};
	std::atomic<int32> fDepth{0};

	std::recursive_mutex fLock;
	std::vector<TestEntry> fEntries;
	mutable std::unordered_map<int32, int32> fIndexOfID;
	mutable bool fIndexDirty = true;
	int32 fNextID = 1;
	int32 fCurrent = -1;
	double fPosition = 0;
	float fVolume = 1;
	bool fPlaying = false;
	std::vector<BMessenger> fListeners;
	bool fHolding = false;
	std::vector<BMessage> fHeld;

	// The notifications waiting to be sent, each with the listeners it goes
	// to and how many of them have it.
	struct Outgoing
	{
		BMessage message;
		std::vector<BMessenger> listeners;
		size_t sent;
	};
	std::mutex fOutboxLock;
	std::deque<Outgoing> fOutbox;
	bool fDelivering = false;

	mutable std::mutex fRecordLock;
	PlaylistCalls fCalls;
};

class TestController : public PlaylistController
{
public:
	TestController();
	~TestController() override;

	// Sends the open-editor request for the playlist to every watcher.
	void OpenEditor(int32 playlistID);
	// Sends any message to every watcher.
	void SendToWatchers(BMessage* message);

	std::vector<BHandler*> Watchers() const;
	int32 LockCount() const { return fLocks.load(); }
	int32 LockDepth() const { return fDepth.load(); }
	int32 AddCount() const { return fAdds.load(); }
	int32 RemoveCount() const { return fRemoves.load(); }

	// PlaylistController
	bool Lock() override;
	void Unlock() override;
	status_t AddWatcher(BHandler* handler) override;
	status_t RemoveWatcher(BHandler* handler) override;

private:
	std::recursive_mutex fLock;
	mutable std::mutex fWatchersLock;
	std::vector<BHandler*> fWatchers;
	std::atomic<int32> fLocks{0};
	std::atomic<int32> fDepth{0};
	std::atomic<int32> fAdds{0};
	std::atomic<int32> fRemoves{0};
};

// The registry PlaylistPtr(int32) looks playlists up in.
class TestHost
{
public:
	static TestPlaylist* CreatePlaylist();
	static TestPlaylist* Find(int32 playlistID);
	// The host deletes the playlist: it leaves the registry, Lock() and
	// IsValid() fail from now on, and the object lives until the last
	// handle to it is gone.
	static void DeletePlaylist(int32 playlistID);
	// Deletes every playlist still registered (a test's end).
	static void Reset();

private:
	friend class PlaylistPtr;
	static std::mutex sLock;
	static std::map<int32, TestPlaylist*> sPlaylists;
	static int32 sNextPlaylistID;
};

// be_app, running on a thread of its own, with windows on the headless
// display: for test programs (GoogleTest's or a fuzzer's) that need one
// application from start to end. Start() returns once the application
// handles messages; without pixels, windows record their drawing instead
// of rasterizing it (see kit::Display::UseHeadless). Stop() quits it (and
// its windows) and deletes it.
class TestApplication
{
public:
	static void Start(bool pixels = true);
	static void Stop();
};

// Waits until the looper behind target has handled every message queued
// before this call (a window also redraws and presents its frame). False
// when the looper is gone or the wait times out, so a broken loop fails the
// test instead of hanging it.
bool SyncLooper(const BMessenger& target, bigtime_t timeout = 10000000);

#endif
