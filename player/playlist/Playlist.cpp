#include "Playlist.h"

#include "Disposer.h"
#include "OutsideText.h"

#include <FileInfo.h>
#include <Message.h>
#include <PlaylistLocker.h>
#include <PlaylistNotifications.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// How many entries ahead of a reader's index IDForItemAt fetches a name,
// and how far into the name it fetches a second cache line.
const size_t kReadAhead = 16;
const size_t kNameSpan = 32;

// The transport's hold of an entry's file: its path, or none for a
// virtual entry.
struct TransportFile
{
	explicit TransportFile(const PlaylistEntry& entry)
	    : path(entry.IsFile() ? entry.Path() : std::string())
	{
		file = entry.IsFile() ? &path : nullptr;
	}
	std::string path;
	const std::string* file;
};

} // namespace

Playlist::Playlist(int32 id, const std::string& name)
    : fID(id), fName(EscapedText(name)), fRandom(std::random_device()()),
      fTransport(std::make_unique<Transport>(
          [this](uint64 load, int32 playing) { _EntryEnded(load, playing); },
          [this](int32 entry, const PlaybackFile& file) { _FileOpened(entry, file); }))
{
}

Playlist::~Playlist()
{
	fTransport->Shutdown();
}

void Playlist::SetName(const std::string& name)
{
	fName = EscapedText(name);
}

void Playlist::MarkDeleted()
{
	{
		PlaylistLocker locker(this);
		if (!locker.IsLocked())
			return;
		fDeleted = true;
		fTransport->Unload();
		std::lock_guard<std::mutex> sending(fSendLock);
		fListeners = ListenerList();
	}
	// Without the lock: the transport thread may be waiting for it to tell
	// the playlist of an end, and Shutdown waits for that thread.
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
	fHolds++;
	return true;
}

void Playlist::Unlock()
{
	_Release();
}

bool Playlist::IsValid()
{
	return !fDeleted;
}

void Playlist::AddListener(BHandler* handler)
{
	PlaylistLocker locker(this);
	std::lock_guard<std::mutex> sending(fSendLock);
	if (locker.IsLocked())
		fListeners.Add(handler);
}

int32 Playlist::CountListeners()
{
	std::lock_guard<std::mutex> sending(fSendLock);
	return fListeners.Count();
}

int32 Playlist::CountItems()
{
	return int32(fEntries.size());
}

int32 Playlist::IDForItemAt(int32 index)
{
	if (index < 0 || size_t(index) >= fEntries.size())
		return -1;
	// A listener that reads the whole list asks for the entries in order,
	// and for each one's name: the names a little further on are fetched
	// meanwhile, so that reading the list runs at the memory's pace instead
	// of waiting for each name in turn. A name of ordinary length may
	// straddle two cache lines; both are fetched.
	const size_t ahead = size_t(index) + kReadAhead;
	if (ahead < fEntries.size()) {
		const char* name = fEntries[ahead].entry->NameText();
		__builtin_prefetch(name);
		__builtin_prefetch(name + kNameSpan);
	}
	fLastIndex = index;
	return fEntries[index].id;
}

const char* Playlist::NameForItem(int32 id)
{
	const int32 index = IndexOf(id);
	return index >= 0 ? fEntries[index].entry->NameText() : "";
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
		_SetCurrent(fEntries.front().id, true);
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
	PlayFile(fEntries[index + 1].id);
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
	PlayFile(fEntries[index].id);
}

void Playlist::Sort()
{
	_ReorderBy(EntryCollator::kNameKey);
}

void Playlist::SortByPath()
{
	_ReorderBy(EntryCollator::kPathKey);
}

void Playlist::Shuffle()
{
	PlaylistLocker locker(this);
	if (!locker.IsLocked())
		return;
	std::shuffle(fEntries.begin(), fEntries.end(), fRandom);
	_ReindexFrom(0);
	_QueueNext();
	BMessage message(PLAYLIST_REORDERED);
	_Notify(&message);
}

void Playlist::Remove(int32 id)
{
	RemoveEntries({id});
}

void Playlist::MakeEmpty()
{
	PlaylistLocker locker(this);
	if (!locker.IsLocked())
		return;
	// Freed once the lock is released.
	for (Listed& listed : fEntries)
		fRemoved.push_back(std::move(listed.entry));
	fEntries.clear();
	fIndexByID.clear();
	fFirstTableID = fNextEntryID;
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
	// From memory: what the file gave when it was read. A caller holds the
	// lock every other thread waits for, and the file system stays out of it.
	entry->CopyName(info->name, sizeof(info->name));
	entry->CopyPath(info->path, sizeof(info->path));
	info->size = entry->Size();
	info->rate = entry->Rate();
	info->frame_count = entry->FrameCount();
	info->channels = entry->Channels();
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
	PlaylistLocker locker(this);
	std::vector<int32> ids;
	if (!locker.IsLocked() || specs.empty())
		return ids;
	if (index < 0 || index > CountItems())
		index = CountItems();

	// Each entry shares its folder's text with the one before it when they
	// lie in the same folder (a playlist's files mostly come folder by
	// folder).
	std::vector<Listed> added;
	added.reserve(specs.size());
	ids.reserve(specs.size());
	const PlaylistEntry* neighbour = nullptr;
	for (const PlaylistEntrySpec& wanted : specs) {
		const int32 id = fNextEntryID++;
		PlaylistEntry::Ptr entry =
		    PlaylistEntry::Make(id, wanted, EscapedText(wanted.name), neighbour);
		neighbour = entry.get();
		ids.push_back(id);
		added.push_back(Listed{std::move(entry), id});
		fIndexByID.push_back(-1);
	}
	fEntries.insert(fEntries.begin() + index, std::make_move_iterator(added.begin()),
	                std::make_move_iterator(added.end()));
	_ReindexFrom(index);
	_QueueNext();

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
	PlaylistLocker locker(this);
	if (!locker.IsLocked())
		return 0;

	// The entries to remove, marked by index; an ID listed twice counts once.
	std::vector<bool> doomed(fEntries.size());
	BMessage message(PLAYLIST_ITEMS_REMOVED);
	size_t first = fEntries.size();
	int32 count = 0;
	for (int32 id : ids) {
		const int32 index = IndexOf(id);
		if (index < 0 || doomed[index])
			continue;
		doomed[index] = true;
		message.AddInt32("ID", id);
		first = std::min(first, size_t(index));
		count++;
	}
	if (count == 0)
		return 0;

	// The entry after the current one takes its place, or the one before
	// it when nothing follows.
	int32 successor = fCurrentID;
	const int32 current = CurrentIndex();
	if (current >= 0 && doomed[current]) {
		successor = -1;
		for (int32 i = current + 1; i < CountItems() && successor < 0; i++) {
			if (!doomed[i])
				successor = fEntries[i].id;
		}
		for (int32 i = current - 1; i >= 0 && successor < 0; i--) {
			if (!doomed[i])
				successor = fEntries[i].id;
		}
	}

	// One pass keeps the others in order; the removed ones are freed once
	// the lock is released.
	size_t kept = first;
	for (size_t i = first; i < fEntries.size(); i++) {
		if (doomed[i]) {
			fIndexByID[_SlotOf(fEntries[i].id)] = -1;
			fRemoved.push_back(std::move(fEntries[i].entry));
		} else {
			fEntries[kept++] = std::move(fEntries[i]);
		}
	}
	fEntries.resize(kept);
	_ReindexFrom(first);
	_Notify(&message);

	if (successor != fCurrentID) {
		if (successor >= 0)
			_SetCurrent(successor, true);
		else {
			fCurrentID = -1;
			fTransport->Unload();
		}
	} else {
		_QueueNext();
	}
	return count;
}

int32 Playlist::RenameEntries(const std::vector<std::pair<int32, std::string>>& names)
{
	PlaylistLocker locker(this);
	if (!locker.IsLocked())
		return 0;
	BMessage message(PLAYLIST_NAMES_CHANGED);
	int32 renamed = 0;
	for (const auto& [id, name] : names) {
		const int32 index = IndexOf(id);
		if (index < 0)
			continue;
		// The old entry is freed once the lock is released: a name read
		// from it under this hold stays as it was read.
		PlaylistEntry::Ptr& entry = fEntries[index].entry;
		PlaylistEntry::Ptr copy = PlaylistEntry::Renamed(*entry, EscapedText(name));
		fRemoved.push_back(std::move(entry));
		entry = std::move(copy);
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
	return fEntries[index].entry.get();
}

const PlaylistEntry* Playlist::EntryFor(int32 id) const
{
	return EntryAt(IndexOf(id));
}

int32 Playlist::IndexOf(int32 id) const
{
	// A listener reading the list asks for an entry's ID by index and then
	// for that ID's name: the entry just reached answers without a lookup.
	if (fLastIndex >= 0 && size_t(fLastIndex) < fEntries.size() && fEntries[fLastIndex].id == id)
		return fLastIndex;
	const int32 slot = _SlotOf(id);
	return slot >= 0 ? fIndexByID[slot] : -1;
}

int32 Playlist::_SlotOf(int32 id) const
{
	const int64 slot = int64(id) - fFirstTableID;
	return slot >= 0 && slot < int64(fIndexByID.size()) ? int32(slot) : -1;
}

void Playlist::_ReindexFrom(size_t first)
{
	for (size_t i = first; i < fEntries.size(); i++)
		fIndexByID[_SlotOf(fEntries[i].id)] = int32(i);
}

void Playlist::_Release()
{
	if (--fHolds > 0 || (fPending.empty() && fRemoved.empty())) {
		fLock.unlock();
		return;
	}
	std::vector<std::unique_ptr<BMessage>> pending;
	pending.swap(fPending);
	std::vector<PlaylistEntry::Ptr> removed;
	removed.swap(fRemoved);
	// Taken before the playlist lock is released: whoever takes that next
	// and announces something sends it after these.
	std::unique_lock<std::mutex> sending(fSendLock);
	fLock.unlock();
	for (const std::unique_ptr<BMessage>& message : pending)
		fListeners.Send(message.get());
	sending.unlock();
	// Removed entries, and the notifications that named them, are freed on
	// the disposer's thread; the rest here, with no lock held.
	if (!removed.empty()) {
		Disposer::Default().Dispose(std::move(removed));
		Disposer::Default().Dispose(std::move(pending));
	}
}

// Makes the entry current and loads it, keeping the transport's state (a
// playing playlist plays the new entry from its start).
void Playlist::_SetCurrent(int32 id, bool announce)
{
	const PlaylistEntry* entry = EntryFor(id);
	if (entry == nullptr)
		return;
	fCurrentID = id;
	const TransportFile file(*entry);
	fTransport->Load(id, entry->Length(), file.file);
	_QueueNext();
	if (announce)
		_NotifyCurrentChanged();
}

// Tells the transport which entry follows the current one, so that it
// begins the moment the current one ends. Called after every change that
// may change it.
void Playlist::_QueueNext()
{
	const int32 index = CurrentIndex();
	if (index < 0 || size_t(index) + 1 >= fEntries.size()) {
		fTransport->Queue(-1, 0, nullptr);
		return;
	}
	const PlaylistEntry& next = *fEntries[index + 1].entry;
	const TransportFile file(next);
	fTransport->Queue(next.ID(), next.Length(), file.file);
}

void Playlist::_ReorderBy(EntryCollator::KeyKind kind)
{
	PlaylistLocker locker(this);
	if (!locker.IsLocked())
		return;

	// Every entry's key, and the keys that entries do not have yet, made in
	// one batch. One pass visits each entry once: after a shuffle the
	// entries lie in no order in memory, and each visit is a cache miss, so
	// the entries ahead are fetched meanwhile. The keys themselves are read
	// once, by the sort.
	const size_t count = fEntries.size();
	const size_t kAhead = 16;
	std::vector<uint32> missing;
	std::vector<EntryCollator::KeyText> texts;
	std::vector<const char*> keys(count);
	for (size_t i = 0; i < count; i++) {
		if (i + kAhead < count)
			__builtin_prefetch(fEntries[i + kAhead].entry.get());
		const PlaylistEntry& entry = *fEntries[i].entry;
		keys[i] = entry.SizedKey(kind);
		if (keys[i] == nullptr) {
			missing.push_back(uint32(i));
			if (kind == EntryCollator::kNameKey)
				texts.push_back({entry.Name(), {}});
			else
				texts.push_back({entry.Folder(), entry.File()});
		}
	}
	EntryCollator::ForUser().MakeKeys(kind, texts, [&](size_t job, std::string_view key) {
		PlaylistEntry& entry = *fEntries[missing[job]].entry;
		entry.SetKey(kind, key);
		keys[missing[job]] = entry.SizedKey(kind);
	});
	const std::vector<uint32> order = EntryCollator::Order(keys);

	std::vector<Listed> sorted(fEntries.size());
	for (size_t i = 0; i < order.size(); i++)
		sorted[i] = std::move(fEntries[order[i]]);
	fEntries.swap(sorted);
	_ReindexFrom(0);
	_QueueNext();
	BMessage message(PLAYLIST_REORDERED);
	_Notify(&message);
}

// Told by the transport thread, with no lock held, that the loaded entry
// has played to its end and which entry went on from it (-1: playback
// stopped). The transport moved on by itself, so that no sample is lost;
// the playlist follows here, under its own lock.
void Playlist::_EntryEnded(uint64 load, int32 playing)
{
	PlaylistLocker locker(this);
	// The playlist loaded another entry since (a click, a removal): that
	// one's own end will come.
	if (!locker.IsLocked() || load != fTransport->LoadNumber())
		return;
	if (playing >= 0 && IndexOf(playing) >= 0) {
		fCurrentID = playing;
		_QueueNext();
		_NotifyCurrentChanged();
		return;
	}
	const int32 index = CurrentIndex();
	if (index < 0 || size_t(index) + 1 >= fEntries.size()) {
		// The last entry ended: it stays current, stopped.
		if (playing >= 0)
			fTransport->Stop();
		return;
	}
	// The entry that went on was removed before this was told, or entries
	// were added after the last one: the one after the current plays.
	_SetCurrent(fEntries[index + 1].id, true);
	fTransport->Play();
}

// Every change is made under a counted hold (Lock() or a batch operation),
// so its notification waits for the outermost hold to end and goes out
// after the lock is released, on the one path in _Release.
// Told by the transport thread, with no lock held, what playing an entry
// found in its file: what GetInfo gives from then on, so that a file that
// changed since it was read is described as it is now.
void Playlist::_FileOpened(int32 id, const PlaybackFile& file)
{
	PlaylistLocker locker(this);
	if (!locker.IsLocked())
		return;
	const int32 index = IndexOf(id);
	if (index < 0)
		return;
	fEntries[index].entry->SetFormat(file.rate, file.frames, file.channels, file.size);
}

void Playlist::_Notify(BMessage* message)
{
	if (fDeleted)
		return;
	fPending.push_back(std::make_unique<BMessage>(*message));
}

void Playlist::_NotifyCurrentChanged()
{
	BMessage message(PLAYLIST_CURRENT_CHANGED);
	message.AddInt32("Playlist", fID);
	_Notify(&message);
}
