/*
 * Builds playlist entries as single malloc blocks, with the fields first and then the name and
 * file texts, and keeps the folder text in a counted block that entries can share. Make() and
 * Renamed() both go through _Allocate(), then attach a folder and fill in the fields; Free undoes
 * all of it when the owning Ptr lets go. Collation keys arrive later through SetKey(), and a
 * rename hands their blocks to the new entry. Texts and keys are raw bytes found by offset, so the
 * lengths stored in the fields must match what was allocated.
 */
#include "PlaylistEntry.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

// A million entries are a million of these and their texts: the fields
// stay packed (eight bytes fewer a field is 8 MB fewer a million).
static_assert(sizeof(void*) != 8 || sizeof(PlaylistEntry) == 56, "an entry's fields grew");

namespace {

const float kVirtualRate = 44100;

// The folder part of a path, up to and with its last slash; empty when it
// has none.
std::string_view FolderOf(std::string_view path)
{
	// "/music/a.mp3" gives "/music/". Keeping the slash lets Path() and CopyPath() join folder and
	// file with no separator.
	const size_t slash = path.rfind('/');
	return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

void* AllocateOrThrow(size_t size)
{
	void* block = std::malloc(size);
	if (block == nullptr)
		throw std::bad_alloc();
	return block;
}

// Appends up to the room left of text to destination, keeping a byte for
// the final zero; returns the room left.
size_t AppendCut(char* destination, size_t used, size_t size, std::string_view text)
{
	// Needs used <= size - 1, or the unsigned subtraction wraps; the callers return early for size
	// 0. With size 8, used 5 and a text of 4, two bytes are copied and 7 comes back, the offset
	// where the next piece or the final zero goes.
	const size_t count = std::min(text.size(), size - 1 - used);
	if (count > 0)
		std::memcpy(destination + used, text.data(), count);
	return used + count;
}

} // namespace

double PlaylistEntrySpec::MaxVirtualSeconds()
{
	return std::numeric_limits<uint32>::max() / double(kVirtualRate);
}

PlaylistEntrySpec PlaylistEntrySpec::Virtual(const std::string& name, double seconds)
{
	const float kRate = kVirtualRate;
	const double maxSeconds = MaxVirtualSeconds();
	// Written as a negation so that NaN, which fails every comparison, becomes 0 along with
	// negative lengths.
	if (!(seconds > 0))
		seconds = 0;
	if (seconds > maxSeconds)
		seconds = maxSeconds;

	PlaylistEntrySpec entry;
	entry.name = name;
	entry.rate = kRate;
	// The clamp above keeps the rounded product within 32 bits; 1.5 seconds gives 66150 frames.
	entry.frameCount = uint32(std::llround(seconds * kRate));
	return entry;
}

// A folder's text, held once for the entries that lie in it.
struct PlaylistEntry::SharedFolder
{
	std::atomic<int32> references;
	uint32 length;

	const char* Text() const { return reinterpret_cast<const char*>(this + 1); }

	static SharedFolder* Make(std::string_view text)
	{
		void* block = AllocateOrThrow(sizeof(SharedFolder) + text.size());
		SharedFolder* folder = new (block) SharedFolder;
		// The count starts at one for the entry being made; each further entry that shares the
		// folder calls Acquire().
		folder->references.store(1, std::memory_order_relaxed);
		folder->length = uint32(text.size());
		std::memcpy(reinterpret_cast<char*>(folder + 1), text.data(), text.size());
		return folder;
	}

	void Acquire() { references.fetch_add(1, std::memory_order_relaxed); }

	void Release()
	{
		// The last holder frees the block. Acquire-release ordering makes the other threads' use
		// of the folder finish before that happens.
		if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
			this->~SharedFolder();
			std::free(this);
		}
	}
};

// Placement new on malloc memory cannot be paired with delete, so the destructor is called by
// hand. What the fields point to is released first, while they can still be read.
void PlaylistEntry::Free::operator()(PlaylistEntry* entry) const
{
	if (entry->fFolder != nullptr)
		entry->fFolder->Release();
	std::free(entry->fNameKey);
	std::free(entry->fPathKey);
	entry->~PlaylistEntry();
	std::free(entry);
}

PlaylistEntry::Ptr PlaylistEntry::_Allocate(std::string_view name, std::string_view file)
{
	// One byte after each text holds its zero. On a 64-bit build, a name of 4 and a file part of 5
	// take 56 + 5 + 6 = 67 bytes.
	const size_t size = sizeof(PlaylistEntry) + name.size() + 1 + file.size() + 1;
	Ptr entry(new (AllocateOrThrow(size)) PlaylistEntry);
	char* text = entry->_Text();
	if (!name.empty())
		std::memcpy(text, name.data(), name.size());
	text[name.size()] = '\0';
	if (!file.empty())
		std::memcpy(text + name.size() + 1, file.data(), file.size());
	text[name.size() + 1 + file.size()] = '\0';
	entry->fNameLength = uint32(name.size());
	entry->fFileLength = uint32(file.size());
	return entry;
}

PlaylistEntry::Ptr PlaylistEntry::Make(int32 id, const PlaylistEntrySpec& added,
                                       std::string_view name, const PlaylistEntry* neighbour)
{
	const std::string_view path = added.path;
	const std::string_view folder = FolderOf(path);
	Ptr entry = _Allocate(name, path.substr(folder.size()));
	if (!folder.empty()) {
		// Only this one neighbour is compared, so a folder is shared along a run of entries and
		// may be held again elsewhere in the list.
		if (neighbour != nullptr && neighbour->Folder() == folder) {
			entry->fFolder = neighbour->fFolder;
			entry->fFolder->Acquire();
		} else {
			entry->fFolder = SharedFolder::Make(folder);
		}
	}
	entry->fID = id;
	entry->fIsFile = added.isFile;
	entry->SetFormat(added.rate, added.frameCount, added.channels, added.size);
	return entry;
}

PlaylistEntry::Ptr PlaylistEntry::Renamed(PlaylistEntry& entry, std::string_view name)
{
	Ptr renamed = _Allocate(name, entry.File());
	renamed->fFolder = entry.fFolder;
	if (renamed->fFolder != nullptr)
		renamed->fFolder->Acquire();
	// Both key blocks change owner, and the old entry's pointers are cleared so that they are not
	// freed twice. The new entry's fNameKeyMade stays false: the name block is passed on for its
	// room, not for the key in it.
	renamed->fNameKey = entry.fNameKey;
	renamed->fPathKey = entry.fPathKey;
	entry.fNameKey = nullptr;
	entry.fPathKey = nullptr;
	entry.fNameKeyMade = false;
	renamed->fID = entry.fID;
	renamed->fIsFile = entry.fIsFile;
	renamed->SetFormat(entry.fRate, entry.fFrameCount, entry.fChannels, entry.fSize);
	return renamed;
}

std::string_view PlaylistEntry::Folder() const
{
	return fFolder != nullptr ? std::string_view(fFolder->Text(), fFolder->length)
	                          : std::string_view();
}

std::string PlaylistEntry::Path() const
{
	std::string path;
	path.reserve(Folder().size() + File().size());
	path.append(Folder());
	path.append(File());
	return path;
}

void PlaylistEntry::CopyName(char* destination, size_t size) const
{
	if (size == 0)
		return;
	destination[AppendCut(destination, 0, size, Name())] = '\0';
}

void PlaylistEntry::CopyPath(char* destination, size_t size) const
{
	if (size == 0)
		return;
	// If the folder alone fills the buffer, used is size - 1 and the second call copies nothing.
	// With size 5, "/m/" and "ab.x" give "/m/a".
	size_t used = AppendCut(destination, 0, size, Folder());
	used = AppendCut(destination, used, size, File());
	destination[used] = '\0';
}

void PlaylistEntry::SetFormat(float rate, uint32 frameCount, int32 channels, int64 size)
{
	fRate = rate;
	fFrameCount = frameCount;
	// Files of more than a few channels are refused before they get here;
	// held within the field all the same.
	fChannels = int16(std::clamp<int32>(channels, std::numeric_limits<int16>::min(),
	                                    std::numeric_limits<int16>::max()));
	fSize = size;
}

namespace {

uint32 NameKeyRoom(const char* keys)
{
	uint32 room;
	std::memcpy(&room, keys, sizeof(room));
	return room;
}

// Must equal the offset that SizedKey() skips in a name's block.
const size_t kRoomBytes = sizeof(uint32);

} // namespace

std::string_view PlaylistEntry::Key(EntryCollator::KeyKind kind) const
{
	const char* key = SizedKey(kind);
	return key != nullptr ? EntryCollator::SizedKeyView(key) : std::string_view();
}

void PlaylistEntry::SetKey(EntryCollator::KeyKind kind, std::string_view key)
{
	if (kind == EntryCollator::kPathKey) {
		// The new block is complete before the old one is freed, so a failed allocation leaves the
		// entry's key as it was.
		char* block = static_cast<char*>(AllocateOrThrow(EntryCollator::SizedKeyBytes(key)));
		EntryCollator::PutSizedKey(block, key);
		std::free(fPathKey);
		fPathKey = block;
		return;
	}
	// The room only changes with a new block: with room for 12, a key of 8 is written in place and
	// the room stays 12, while a key of 20 gets a new block.
	if (fNameKey == nullptr || key.size() > NameKeyRoom(fNameKey)) {
		// A name's key made again after a rename takes the room of the
		// last one when it fits.
		const uint32 room = uint32(key.size());
		char* block =
		    static_cast<char*>(AllocateOrThrow(kRoomBytes + EntryCollator::SizedKeyBytes(key)));
		std::memcpy(block, &room, sizeof(room));
		std::free(fNameKey);
		fNameKey = block;
	}
	EntryCollator::PutSizedKey(fNameKey + kRoomBytes, key);
	fNameKeyMade = true;
}
