#include "Playlist.h"

#include "OutsideText.h"

#include <FileInfo.h>
#include <Message.h>
#include <PlaylistNotifications.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace {

bool NameLess(const PlaylistEntry& a, const PlaylistEntry& b)
{
	const std::string& x = a.name;
	const std::string& y = b.name;
	size_t length = std::min(x.size(), y.size());
	for (size_t i = 0; i < length; i++) {
		int cx = std::tolower(static_cast<unsigned char>(x[i]));
		int cy = std::tolower(static_cast<unsigned char>(y[i]));
		if (cx != cy)
			return cx < cy;
	}
	return x.size() < y.size();
}

bool PathLess(const PlaylistEntry& a, const PlaylistEntry& b)
{
	return a.path < b.path;
}

void CopyText(char* destination, size_t size, const std::string& text)
{
	std::snprintf(destination, size, "%s", text.c_str());
}

} // namespace

Playlist::Playlist(int32 id, const std::string& name)
    : fID(id), fName(EscapedText(name)), fRandom(std::random_device()()),
      fTransport(std::make_unique<Transport>(fLock, [this]() { _EntryEnded(); }))
{
}

Playlist::~Playlist()
{
	fTransport->Shutdown();
}

void Playlist::MarkDeleted()
{
	{
		std::lock_guard<std::recursive_mutex> lock(fLock);
		if (fDeleted)
			return;
		fDeleted = true;
		fTransport->Unload();
		fListeners = ListenerList();
	}
	// The transport thread needs the lock to see that it has to end.
	fTransport->Shutdown();
}

bool Playlist::Lock()
{
	if (fDeleted)
		return false;
	fLock.lock();
	if (fDeleted) {
		fLock.unlock();
		return false;
	}
	return true;
}

void Playlist::Unlock()
{
	fLock.unlock();
}

bool Playlist::IsValid()
{
	return !fDeleted;
}

void Playlist::AddListener(BHandler* handler)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	if (!fDeleted)
		fListeners.Add(handler);
}

int32 Playlist::CountItems()
{
	return int32(fEntries.size());
}

int32 Playlist::IDForItemAt(int32 index)
{
	const PlaylistEntry* entry = EntryAt(index);
	return entry != nullptr ? entry->id : -1;
}

const char* Playlist::NameForItem(int32 id)
{
	const PlaylistEntry* entry = EntryFor(id);
	return entry != nullptr ? entry->name.c_str() : "";
}

int32 Playlist::CurrentIndex()
{
	return fCurrentID < 0 ? -1 : IndexOf(fCurrentID);
}

int32 Playlist::CurrentID()
{
	return fCurrentID;
}

void Playlist::PlayFile(int32 id)
{
	const PlaylistEntry* entry = EntryFor(id);
	if (entry == nullptr || fDeleted)
		return;
	_SetCurrent(id, false);
	fTransport->Play();
	_NotifyCurrentChanged();
}

void Playlist::Play()
{
	if (fDeleted)
		return;
	if (fCurrentID < 0) {
		if (fEntries.empty())
			return;
		_SetCurrent(fEntries.front()->id, true);
	}
	fTransport->Play();
}

void Playlist::Pause()
{
	fTransport->Pause();
}

void Playlist::PlayNext()
{
	if (fEntries.empty() || fDeleted)
		return;
	int32 index = CurrentIndex();
	if (index + 1 >= CountItems()) {
		// Past the last entry playback ends, the last entry staying current.
		fTransport->Stop();
		return;
	}
	PlayFile(fEntries[index + 1]->id);
}

void Playlist::PlayPrevious(bool wrap)
{
	if (fEntries.empty() || fDeleted)
		return;
	int32 index = CurrentIndex();
	if (index < 0)
		index = 0;
	else if (index > 0)
		index--;
	else if (wrap)
		index = CountItems() - 1;
	// Without wrapping, stepping back from the first entry restarts it.
	PlayFile(fEntries[index]->id);
}

void Playlist::Sort()
{
	_ReorderBy(NameLess);
}

void Playlist::SortByPath()
{
	_ReorderBy(PathLess);
}

void Playlist::Shuffle()
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	if (fDeleted)
		return;
	std::shuffle(fEntries.begin(), fEntries.end(), fRandom);
	_ReindexFrom(0);
	BMessage message(PLAYLIST_REORDERED);
	_Notify(&message);
}

void Playlist::Remove(int32 id)
{
	RemoveEntries({id});
}

void Playlist::MakeEmpty()
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	if (fDeleted)
		return;
	fEntries.clear();
	fIndexByID.clear();
	fCurrentID = -1;
	fTransport->Unload();
	BMessage message(PLAYLIST_EMPTIED);
	_Notify(&message);
}

double Playlist::Position()
{
	return fTransport->Position();
}

void Playlist::SetPosition(double seconds)
{
	fTransport->SetPosition(seconds);
}

float Playlist::Volume()
{
	return fTransport->Volume();
}

void Playlist::SetVolume(float volume)
{
	fTransport->SetVolume(volume);
}

status_t Playlist::GetInfo(int32 id, file_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	std::memset(info, 0, sizeof(*info));
	const PlaylistEntry* entry = EntryFor(id);
	if (entry == nullptr)
		return B_BAD_VALUE;
	CopyText(info->name, sizeof(info->name), entry->name);
	CopyText(info->path, sizeof(info->path), entry->path);
	if (entry->isFile) {
		struct stat status;
		if (::stat(entry->path.c_str(), &status) != 0)
			return B_ERROR;
		info->size = status.st_size;
	}
	info->rate = entry->rate;
	info->frame_count = entry->frameCount;
	info->channels = entry->channels;
	info->sample_bits = 16;
	return B_OK;
}

void Playlist::AcquireReference()
{
	fReferences.fetch_add(1, std::memory_order_relaxed);
}

void Playlist::ReleaseReference()
{
	if (fReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
		delete this;
}

std::vector<int32> Playlist::AddEntries(const std::vector<PlaylistEntrySpec>& specs, int32 index)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	std::vector<int32> ids;
	if (fDeleted || specs.empty())
		return ids;
	if (index < 0 || index > CountItems())
		index = CountItems();

	std::vector<std::unique_ptr<PlaylistEntry>> added;
	added.reserve(specs.size());
	for (const PlaylistEntrySpec& wanted : specs) {
		auto entry = std::make_unique<PlaylistEntry>();
		entry->id = fNextEntryID++;
		entry->path = wanted.path;
		entry->name = EscapedText(wanted.name);
		entry->rate = wanted.rate;
		entry->frameCount = wanted.frameCount;
		entry->channels = wanted.channels;
		entry->size = wanted.size;
		entry->isFile = wanted.isFile;
		ids.push_back(entry->id);
		added.push_back(std::move(entry));
	}
	fEntries.insert(fEntries.begin() + index, std::make_move_iterator(added.begin()),
	                std::make_move_iterator(added.end()));
	_ReindexFrom(index);

	BMessage message(PLAYLIST_ITEMS_ADDED);
	for (size_t i = 0; i < ids.size(); i++) {
		message.AddInt32("ID", ids[i]);
		message.AddInt32("index", index + int32(i));
	}
	_Notify(&message);

	// A playlist with entries always has a current one, so that playing
	// starts somewhere and an editor has a row to select.
	if (fCurrentID < 0)
		_SetCurrent(ids.front(), true);
	return ids;
}

int32 Playlist::RemoveEntries(const std::vector<int32>& ids)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	if (fDeleted)
		return 0;

	std::unordered_set<int32> doomed;
	BMessage message(PLAYLIST_ITEMS_REMOVED);
	size_t first = fEntries.size();
	for (int32 id : ids) {
		auto found = fIndexByID.find(id);
		if (found == fIndexByID.end() || !doomed.insert(id).second)
			continue;
		message.AddInt32("ID", id);
		first = std::min(first, size_t(found->second));
	}
	if (doomed.empty())
		return 0;

	// The entry after the current one takes its place, or the one before
	// it when nothing follows.
	int32 successor = fCurrentID;
	if (doomed.count(fCurrentID) != 0) {
		successor = -1;
		int32 current = IndexOf(fCurrentID);
		for (int32 i = current + 1; i < CountItems() && successor < 0; i++) {
			if (doomed.count(fEntries[i]->id) == 0)
				successor = fEntries[i]->id;
		}
		for (int32 i = current - 1; i >= 0 && successor < 0; i--) {
			if (doomed.count(fEntries[i]->id) == 0)
				successor = fEntries[i]->id;
		}
	}

	auto kept = std::remove_if(fEntries.begin() + first, fEntries.end(),
	                           [&doomed](const std::unique_ptr<PlaylistEntry>& entry) {
		                           return doomed.count(entry->id) != 0;
	                           });
	fEntries.erase(kept, fEntries.end());
	for (int32 id : doomed)
		fIndexByID.erase(id);
	_ReindexFrom(first);
	_Notify(&message);

	if (successor != fCurrentID) {
		if (successor >= 0)
			_SetCurrent(successor, true);
		else {
			fCurrentID = -1;
			fTransport->Unload();
		}
	}
	return int32(doomed.size());
}

int32 Playlist::RenameEntries(const std::vector<std::pair<int32, std::string>>& names)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	if (fDeleted)
		return 0;
	BMessage message(PLAYLIST_NAMES_CHANGED);
	int32 renamed = 0;
	for (const auto& [id, name] : names) {
		auto found = fIndexByID.find(id);
		if (found == fIndexByID.end())
			continue;
		fEntries[found->second]->name = EscapedText(name);
		message.AddInt32("ID", id);
		renamed++;
	}
	if (renamed > 0)
		_Notify(&message);
	return renamed;
}

const PlaylistEntry* Playlist::EntryAt(int32 index) const
{
	if (index < 0 || size_t(index) >= fEntries.size())
		return nullptr;
	fLastIndex = index;
	return fEntries[index].get();
}

const PlaylistEntry* Playlist::EntryFor(int32 id) const
{
	return EntryAt(IndexOf(id));
}

int32 Playlist::IndexOf(int32 id) const
{
	// A listener reading the list asks for an entry's ID by index and then
	// for that ID's name: the entry just reached answers without a lookup.
	if (fLastIndex >= 0 && size_t(fLastIndex) < fEntries.size() && fEntries[fLastIndex]->id == id)
		return fLastIndex;
	auto found = fIndexByID.find(id);
	return found != fIndexByID.end() ? found->second : -1;
}

void Playlist::_ReindexFrom(size_t first)
{
	for (size_t i = first; i < fEntries.size(); i++)
		fIndexByID[fEntries[i]->id] = int32(i);
}

// Makes the entry current and loads it, keeping the transport's state (a
// playing playlist plays the new entry from its start).
void Playlist::_SetCurrent(int32 id, bool announce)
{
	const PlaylistEntry* entry = EntryFor(id);
	if (entry == nullptr)
		return;
	fCurrentID = id;
	fTransport->Load(entry->Length(), entry->isFile ? &entry->path : nullptr);
	if (announce)
		_NotifyCurrentChanged();
}

void Playlist::_ReorderBy(bool (*less)(const PlaylistEntry&, const PlaylistEntry&))
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	if (fDeleted)
		return;
	std::stable_sort(fEntries.begin(), fEntries.end(),
	                 [less](const std::unique_ptr<PlaylistEntry>& a,
	                        const std::unique_ptr<PlaylistEntry>& b) { return less(*a, *b); });
	_ReindexFrom(0);
	BMessage message(PLAYLIST_REORDERED);
	_Notify(&message);
}

// Called by the transport thread, with the lock held, when the loaded entry
// has played to its end.
void Playlist::_EntryEnded()
{
	int32 index = CurrentIndex();
	if (index < 0 || index + 1 >= CountItems()) {
		fTransport->Stop();
		return;
	}
	_SetCurrent(fEntries[index + 1]->id, true);
}

void Playlist::_Notify(BMessage* message)
{
	if (!fDeleted)
		fListeners.Send(message);
}

void Playlist::_NotifyCurrentChanged()
{
	BMessage message(PLAYLIST_CURRENT_CHANGED);
	message.AddInt32("Playlist", fID);
	_Notify(&message);
}
