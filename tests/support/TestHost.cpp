#include "TestHost.h"

#include "ApplicationThread.h"

#include "display/Display.h"

#include <Application.h>
#include <Message.h>
#include <OS.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <random>
#include <thread>

// Records a call under the record's own mutex.
#define RECORD(statement)                                                                          \
	do {                                                                                           \
		std::lock_guard<std::mutex> recordGuard(fRecordLock);                                      \
		statement;                                                                                 \
	} while (0)

// A lock guard for the host's own changes; the changes are not recorded as
// calls of the add-on. Letting go of the outermost level sends what the
// changes announced.
class TestPlaylistLock
{
public:
	explicit TestPlaylistLock(TestPlaylist& playlist) : fPlaylist(playlist)
	{
		fPlaylist.fLock.lock();
		fPlaylist.fDepth++;
	}
	~TestPlaylistLock() { fPlaylist._Release(); }
	TestPlaylistLock(const TestPlaylistLock&) = delete;
	TestPlaylistLock& operator=(const TestPlaylistLock&) = delete;

private:
	TestPlaylist& fPlaylist;
};

// #pragma mark - TestPlaylist

TestPlaylist::TestPlaylist(int32 playlistID) : fPlaylistID(playlistID)
{
}

TestPlaylist::~TestPlaylist()
{
}

int32 TestPlaylist::Append(const char* name, float rate, uint32 frameCount)
{
	TestPlaylistLock guard(*this);
	return Insert(static_cast<int32>(fEntries.size()), name, rate, frameCount);
}

std::vector<int32> TestPlaylist::AppendMany(int32 count, const char* prefix)
{
	TestPlaylistLock guard(*this);
	std::vector<int32> ids;
	BMessage added(PLAYLIST_ITEMS_ADDED);
	for (int32 i = 0; i < count; i++) {
		TestEntry entry;
		entry.id = fNextID++;
		entry.name = std::string(prefix) + std::to_string(i);
		entry.path = "/music/" + entry.name;
		added.AddInt32("ID", entry.id);
		added.AddInt32("index", static_cast<int32>(fEntries.size()));
		fEntries.push_back(entry);
		fIndexDirty = true;
		ids.push_back(entry.id);
	}
	_Notify(added);
	return ids;
}

int32 TestPlaylist::Insert(int32 index, const char* name, float rate, uint32 frameCount)
{
	TestPlaylistLock guard(*this);
	TestEntry entry;
	entry.id = fNextID++;
	entry.name = name != NULL ? name : "";
	entry.path = "/music/" + entry.name;
	entry.rate = rate;
	entry.frameCount = frameCount;
	index = std::clamp<int32>(index, 0, static_cast<int32>(fEntries.size()));
	fEntries.insert(fEntries.begin() + index, entry);
	fIndexDirty = true;
	if (fCurrent >= index)
		fCurrent++;

	BMessage added(PLAYLIST_ITEMS_ADDED);
	added.AddInt32("ID", entry.id);
	added.AddInt32("index", index);
	_Notify(added);
	return entry.id;
}

void TestPlaylist::RemoveIDs(const std::vector<int32>& ids)
{
	TestPlaylistLock guard(*this);
	BMessage removed(PLAYLIST_ITEMS_REMOVED);
	for (int32 id : ids) {
		const int32 index = _IndexOf(id);
		if (index < 0)
			continue;
		_RemoveAt(index);
		removed.AddInt32("ID", id);
	}
	_Notify(removed);
}

void TestPlaylist::Rename(int32 id, const char* name)
{
	TestPlaylistLock guard(*this);
	const int32 index = _IndexOf(id);
	if (index >= 0)
		fEntries[index].name = name;
	BMessage renamed(PLAYLIST_NAMES_CHANGED);
	renamed.AddInt32("ID", id);
	_Notify(renamed);
}

void TestPlaylist::SetCurrent(int32 index)
{
	TestPlaylistLock guard(*this);
	fCurrent = index >= 0 && index < static_cast<int32>(fEntries.size()) ? index : -1;
	_AnnounceCurrent();
}

void TestPlaylist::SetHostPosition(double seconds)
{
	TestPlaylistLock guard(*this);
	fPosition = seconds;
}

void TestPlaylist::SetHostVolume(float volume)
{
	TestPlaylistLock guard(*this);
	fVolume = volume;
}

void TestPlaylist::Reverse()
{
	TestPlaylistLock guard(*this);
	std::reverse(fEntries.begin(), fEntries.end());
	fIndexDirty = true;
	if (fCurrent >= 0)
		fCurrent = static_cast<int32>(fEntries.size()) - 1 - fCurrent;
	_Notify(BMessage(PLAYLIST_REORDERED));
}

void TestPlaylist::SetNotifying(bool notifying)
{
	fNotifying = notifying;
}

void TestPlaylist::SetHolding(bool holding)
{
	TestPlaylistLock guard(*this);
	if (!holding)
		ReleaseHeld();
	fHolding = holding;
}

int32 TestPlaylist::ReleaseHeld(int32 count)
{
	TestPlaylistLock guard(*this);
	const int32 held = static_cast<int32>(fHeld.size());
	const int32 sent = count < 0 ? held : std::min(count, held);
	for (int32 i = 0; i < sent; i++)
		_Post(fHeld[i]);
	fHeld.erase(fHeld.begin(), fHeld.begin() + sent);
	return sent;
}

int32 TestPlaylist::CountHeld()
{
	TestPlaylistLock guard(*this);
	return static_cast<int32>(fHeld.size());
}

void TestPlaylist::SetLockFails(bool fails)
{
	fLockFails = fails;
}

void TestPlaylist::Restart()
{
	TestPlaylistLock guard(*this);
	fHeld.clear();
	fHolding = false;
	fNotifying = true;
	fLockFails = false;
	fEntries.clear();
	fIndexDirty = true;
	fNextID = 1;
	fCurrent = -1;
	fPosition = 0;
	fVolume = 1;
	fPlaying = false;
	// Listeners that are gone are forgotten, so that a playlist reused for
	// many windows does not send to all of them for ever.
	fListeners.erase(std::remove_if(fListeners.begin(), fListeners.end(),
	                                [](const BMessenger& listener) { return !listener.IsValid(); }),
	                 fListeners.end());
	_Notify(BMessage(PLAYLIST_EMPTIED));
	ClearCalls();
}

PlaylistCalls TestPlaylist::Calls() const
{
	std::lock_guard<std::mutex> guard(fRecordLock);
	return fCalls;
}

void TestPlaylist::ClearCalls()
{
	std::lock_guard<std::mutex> guard(fRecordLock);
	fCalls = PlaylistCalls();
}

std::vector<BMessenger> TestPlaylist::Listeners() const
{
	std::lock_guard<std::recursive_mutex> guard(const_cast<std::recursive_mutex&>(fLock));
	return fListeners;
}

std::vector<TestEntry> TestPlaylist::Entries()
{
	TestPlaylistLock guard(*this);
	return fEntries;
}

std::vector<int32> TestPlaylist::IDs()
{
	TestPlaylistLock guard(*this);
	std::vector<int32> ids;
	ids.reserve(fEntries.size());
	for (const TestEntry& entry : fEntries)
		ids.push_back(entry.id);
	return ids;
}

int32 TestPlaylist::CurrentIDNow()
{
	TestPlaylistLock guard(*this);
	return fCurrent >= 0 ? fEntries[fCurrent].id : -1;
}

double TestPlaylist::HostPosition()
{
	TestPlaylistLock guard(*this);
	return fPosition;
}

float TestPlaylist::HostVolume()
{
	TestPlaylistLock guard(*this);
	return fVolume;
}

int32 TestPlaylist::_IndexOf(int32 id) const
{
	// Constant time, as a host's lookups are, so that tests of long lists
	// measure the add-on and not this host.
	if (fIndexDirty) {
		fIndexOfID.clear();
		for (size_t i = 0; i < fEntries.size(); i++)
			fIndexOfID.emplace(fEntries[i].id, static_cast<int32>(i));
		fIndexDirty = false;
	}
	auto found = fIndexOfID.find(id);
	return found != fIndexOfID.end() ? found->second : -1;
}

void TestPlaylist::_Notify(const BMessage& message)
{
	if (!fNotifying)
		return;
	if (fHolding) {
		fHeld.push_back(message);
		return;
	}
	_Post(message);
}

void TestPlaylist::_Post(const BMessage& message)
{
	std::lock_guard<std::mutex> guard(fOutboxLock);
	fOutbox.push_back(Outgoing{message, fListeners, 0});
}

void TestPlaylist::_Release()
{
	const bool outermost = --fDepth == 0;
	fLock.unlock();
	if (outermost)
		_DeliverOutbox();
}

// Sends what waits, oldest first, with the playlist's lock free: a window
// whose port is full takes messages again only once it has the lock it may
// be waiting for. One thread sends at a time, so that the order holds; one
// that releases the lock while another sends leaves its messages to it. A
// listener that is gone makes SendMessage fail, and is skipped; that is how
// a host tolerates windows that quit without unregistering.
void TestPlaylist::_DeliverOutbox()
{
	std::unique_lock<std::mutex> guard(fOutboxLock);
	if (fDelivering)
		return;
	fDelivering = true;
	while (!fOutbox.empty()) {
		Outgoing& next = fOutbox.front();
		while (next.sent < next.listeners.size()) {
			BMessenger listener = next.listeners[next.sent];
			guard.unlock();
			listener.SendMessage(&next.message);
			guard.lock();
			next.sent++;
		}
		fOutbox.pop_front();
	}
	fDelivering = false;
}

void TestPlaylist::_AnnounceCurrent()
{
	BMessage current(PLAYLIST_CURRENT_CHANGED);
	current.AddInt32("Playlist", fPlaylistID);
	_Notify(current);
}

void TestPlaylist::_RemoveAt(int32 index)
{
	fEntries.erase(fEntries.begin() + index);
	fIndexDirty = true;
	if (fCurrent == index)
		fCurrent = -1;
	else if (fCurrent > index)
		fCurrent--;
}

bool TestPlaylist::Lock()
{
	if (fLockFails || !fValid) {
		RECORD(fCalls.lock++; fCalls.failedLock++);
		return false;
	}
	fLock.lock();
	fDepth++;
	RECORD(fCalls.lock++);
	return true;
}

void TestPlaylist::Unlock()
{
	RECORD(fCalls.unlock++);
	_Release();
}

bool TestPlaylist::IsValid()
{
	return fValid;
}

void TestPlaylist::AddListener(BHandler* handler)
{
	RECORD(fCalls.addListener++);
	fListeners.push_back(BMessenger(handler));
}

int32 TestPlaylist::CountItems()
{
	RECORD(fCalls.countItems++);
	return static_cast<int32>(fEntries.size());
}

int32 TestPlaylist::IDForItemAt(int32 index)
{
	RECORD(fCalls.idForItemAt++);
	if (index < 0 || index >= static_cast<int32>(fEntries.size()))
		return -1;
	return fEntries[index].id;
}

const char* TestPlaylist::NameForItem(int32 id)
{
	RECORD(fCalls.nameForItem++);
	const int32 index = _IndexOf(id);
	return index >= 0 ? fEntries[index].name.c_str() : "";
}

int32 TestPlaylist::CurrentIndex()
{
	RECORD(fCalls.currentIndex++);
	return fCurrent;
}

int32 TestPlaylist::CurrentID()
{
	RECORD(fCalls.currentID++);
	return fCurrent >= 0 ? fEntries[fCurrent].id : -1;
}

void TestPlaylist::PlayFile(int32 id)
{
	RECORD(fCalls.playFile.push_back(id));
	const int32 index = _IndexOf(id);
	if (index < 0)
		return;
	fCurrent = index;
	fPosition = 0;
	fPlaying = true;
	_AnnounceCurrent();
}

void TestPlaylist::Play()
{
	RECORD(fCalls.play++);
	fPlaying = true;
}

void TestPlaylist::Pause()
{
	RECORD(fCalls.pause++);
	fPlaying = false;
}

void TestPlaylist::PlayNext()
{
	RECORD(fCalls.playNext++);
	if (fCurrent + 1 < static_cast<int32>(fEntries.size())) {
		fCurrent++;
		fPosition = 0;
		_AnnounceCurrent();
	}
}

void TestPlaylist::PlayPrevious(bool wrap)
{
	RECORD(fCalls.playPrevious.push_back(wrap));
	if (fCurrent > 0) {
		fCurrent--;
		fPosition = 0;
		_AnnounceCurrent();
	}
}

void TestPlaylist::Sort()
{
	RECORD(fCalls.sort++);
	const int32 current = fCurrent >= 0 ? fEntries[fCurrent].id : -1;
	fIndexDirty = true;
	std::stable_sort(fEntries.begin(), fEntries.end(),
	                 [](const TestEntry& a, const TestEntry& b) { return a.name < b.name; });
	fCurrent = _IndexOf(current);
	_Notify(BMessage(PLAYLIST_REORDERED));
}

void TestPlaylist::SortByPath()
{
	RECORD(fCalls.sortByPath++);
	const int32 current = fCurrent >= 0 ? fEntries[fCurrent].id : -1;
	fIndexDirty = true;
	std::stable_sort(fEntries.begin(), fEntries.end(),
	                 [](const TestEntry& a, const TestEntry& b) { return a.path < b.path; });
	fCurrent = _IndexOf(current);
	_Notify(BMessage(PLAYLIST_REORDERED));
}

void TestPlaylist::Shuffle()
{
	RECORD(fCalls.shuffle++);
	const int32 current = fCurrent >= 0 ? fEntries[fCurrent].id : -1;
	std::mt19937 random(12345);
	std::shuffle(fEntries.begin(), fEntries.end(), random);
	fIndexDirty = true;
	fCurrent = _IndexOf(current);
	_Notify(BMessage(PLAYLIST_REORDERED));
}

void TestPlaylist::Remove(int32 id)
{
	RECORD(fCalls.remove.push_back(id));
	const int32 index = _IndexOf(id);
	if (index < 0)
		return;
	_RemoveAt(index);
	BMessage removed(PLAYLIST_ITEMS_REMOVED);
	removed.AddInt32("ID", id);
	_Notify(removed);
}

void TestPlaylist::MakeEmpty()
{
	RECORD(fCalls.makeEmpty++);
	fEntries.clear();
	fIndexDirty = true;
	fCurrent = -1;
	_Notify(BMessage(PLAYLIST_EMPTIED));
}

double TestPlaylist::Position()
{
	RECORD(fCalls.position++);
	return fPosition;
}

void TestPlaylist::SetPosition(double seconds)
{
	RECORD(fCalls.setPosition.push_back(seconds));
	fPosition = seconds;
}

float TestPlaylist::Volume()
{
	RECORD(fCalls.volume++);
	return fVolume;
}

void TestPlaylist::SetVolume(float volume)
{
	RECORD(fCalls.setVolume.push_back(volume));
	fVolume = volume;
}

status_t TestPlaylist::GetInfo(int32 id, file_info* info)
{
	RECORD(fCalls.getInfo.push_back(id));
	const int32 index = _IndexOf(id);
	if (index < 0)
		return B_BAD_VALUE;
	const TestEntry& entry = fEntries[index];
	strncpy(info->name, entry.name.c_str(), sizeof(info->name) - 1);
	strncpy(info->path, entry.path.c_str(), sizeof(info->path) - 1);
	info->rate = entry.rate;
	info->frame_count = entry.frameCount;
	return B_OK;
}

void TestPlaylist::AcquireReference()
{
	fReferences++;
}

void TestPlaylist::ReleaseReference()
{
	if (--fReferences == 0)
		delete this;
}

// #pragma mark - TestController

TestController::TestController()
{
}

TestController::~TestController()
{
}

void TestController::OpenEditor(int32 playlistID)
{
	BMessage request(CONTROLLER_OPEN_EDITOR);
	request.AddInt32("Playlist", playlistID);
	SendToWatchers(&request);
}

void TestController::SendToWatchers(BMessage* message)
{
	for (BHandler* watcher : Watchers())
		BMessenger(watcher).SendMessage(message);
}

std::vector<BHandler*> TestController::Watchers() const
{
	std::lock_guard<std::mutex> guard(fWatchersLock);
	return fWatchers;
}

bool TestController::Lock()
{
	fLock.lock();
	fLocks++;
	fDepth++;
	return true;
}

void TestController::Unlock()
{
	fDepth--;
	fLock.unlock();
}

status_t TestController::AddWatcher(BHandler* handler)
{
	std::lock_guard<std::mutex> guard(fWatchersLock);
	fAdds++;
	fWatchers.push_back(handler);
	return B_OK;
}

status_t TestController::RemoveWatcher(BHandler* handler)
{
	std::lock_guard<std::mutex> guard(fWatchersLock);
	fRemoves++;
	auto found = std::find(fWatchers.begin(), fWatchers.end(), handler);
	if (found == fWatchers.end())
		return B_BAD_VALUE;
	fWatchers.erase(found);
	return B_OK;
}

// #pragma mark - TestHost

std::mutex TestHost::sLock;
std::map<int32, TestPlaylist*> TestHost::sPlaylists;
int32 TestHost::sNextPlaylistID = 1;

TestPlaylist* TestHost::CreatePlaylist()
{
	std::lock_guard<std::mutex> guard(sLock);
	TestPlaylist* playlist = new TestPlaylist(sNextPlaylistID++);
	sPlaylists[playlist->PlaylistID()] = playlist;
	return playlist;
}

TestPlaylist* TestHost::Find(int32 playlistID)
{
	std::lock_guard<std::mutex> guard(sLock);
	auto found = sPlaylists.find(playlistID);
	return found != sPlaylists.end() ? found->second : NULL;
}

void TestHost::DeletePlaylist(int32 playlistID)
{
	TestPlaylist* playlist = NULL;
	{
		std::lock_guard<std::mutex> guard(sLock);
		auto found = sPlaylists.find(playlistID);
		if (found == sPlaylists.end())
			return;
		playlist = found->second;
		sPlaylists.erase(found);
	}
	playlist->fValid = false;
	playlist->ReleaseReference();
}

void TestHost::Reset()
{
	std::vector<int32> ids;
	{
		std::lock_guard<std::mutex> guard(sLock);
		for (const auto& entry : sPlaylists)
			ids.push_back(entry.first);
	}
	for (int32 id : ids)
		DeletePlaylist(id);
}

// #pragma mark - PlaylistPtr

// The handle's counting is the player's (host/PlaylistPtr.cpp); looking
// up an ID is each host's own.
PlaylistPtr::PlaylistPtr(int32 playlistID) : fPlaylist(NULL)
{
	// Looked up and referenced under the registry lock, so the playlist
	// cannot be deleted in between.
	std::lock_guard<std::mutex> guard(TestHost::sLock);
	auto found = TestHost::sPlaylists.find(playlistID);
	if (found != TestHost::sPlaylists.end()) {
		fPlaylist = found->second;
		fPlaylist->AcquireReference();
	}
}

// #pragma mark - TestApplication

void TestApplication::Start(bool pixels)
{
	kit::Display::UseHeadless(pixels);
	qmtest::ApplicationThread::Start("application/x-vnd.quillmere-addon-test");
}

void TestApplication::Stop()
{
	qmtest::ApplicationThread::Stop(qmtest::ApplicationThread::kAskTheWindows);
}

bool SyncLooper(const BMessenger& target, bigtime_t timeout)
{
	BMessage sync(kit::kMsgSyncWindow);
	BMessage reply;
	const status_t status = target.SendMessage(&sync, &reply, timeout, timeout);
	return status == B_OK || status == B_NO_REPLY;
}
