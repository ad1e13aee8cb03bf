#ifndef PLAYER_PLAYLIST_ENTRY_H
#define PLAYER_PLAYLIST_ENTRY_H

#include "EntryCollator.h"

#include <SupportDefs.h>

#include <memory>
#include <string>
#include <string_view>

// What a caller hands the playlist to add an entry; the playlist assigns the ID.
struct PlaylistEntrySpec
{
	std::string path;
	std::string name;
	float rate = 0;
	uint32 frameCount = 0;
	int32 channels = 2;
	int64 size = 0;
	bool isFile = false;

	// A virtual entry of the given length at 44.1 kHz, held within 0 ..
	// MaxVirtualSeconds().
	static PlaylistEntrySpec Virtual(const std::string& name, double seconds);
	// The longest virtual entry: a frame count is 32 bits wide, 2^32 - 1
	// frames at 44.1 kHz (about 27 hours).
	static double MaxVirtualSeconds();
};

// One entry of a playlist: an audio file, or a virtual entry that has a
// length but no file (the demo playlist, console-made entries). Virtual
// entries play on the clock alone.
//
// A playlist holds a million of them, so an entry is one block of memory:
// its fields, then its name and the file part of its path, each ending in
// a zero byte. The name comes first, at a fixed place: a listener reading
// the names of the whole list reads them without the entry's fields. The
// folder part of the path is held once for a run of entries in the same
// folder (shared by counting), and the collation keys are blocks of their
// own, made by the first sort that needs them. The entry's name cannot
// change in place: a rename makes a new entry (Renamed), so a name read
// under the playlist's lock stays as it was read until the old entry is
// freed.
//
// Threads: an entry is changed and read under its playlist's lock; it may
// be freed on any thread (the shared folder is counted atomically).
class PlaylistEntry
{
public:
	struct Free
	{
		void operator()(PlaylistEntry* entry) const;
	};
	typedef std::unique_ptr<PlaylistEntry, Free> Ptr;

	// An entry made from what was added, with the ID and the (escaped)
	// name given; it shares the folder text of neighbour when its path lies
	// in the same folder.
	static Ptr Make(int32 id, const PlaylistEntrySpec& added, std::string_view name,
	                const PlaylistEntry* neighbour);
	// A copy of entry under another name: the same ID, path and fields, the
	// path's key taken over from entry, the name's key not made yet.
	static Ptr Renamed(PlaylistEntry& entry, std::string_view name);

	PlaylistEntry(const PlaylistEntry&) = delete;
	PlaylistEntry& operator=(const PlaylistEntry&) = delete;

	int32 ID() const { return fID; }
	// The name, followed in memory by a zero byte (NameText()).
	std::string_view Name() const { return std::string_view(NameText(), fNameLength); }
	const char* NameText() const { return _Text(); }
	// The path, made from its folder and its file part.
	std::string Path() const;
	std::string_view Folder() const;
	std::string_view File() const
	{
		return std::string_view(_Text() + fNameLength + 1, fFileLength);
	}
	// Copy the name or the path into size bytes, ending in a zero byte,
	// cut short when it does not fit.
	void CopyName(char* destination, size_t size) const;
	void CopyPath(char* destination, size_t size) const;

	float Rate() const { return fRate; }              // frames per second
	uint32 FrameCount() const { return fFrameCount; } // frames in the entry
	int32 Channels() const { return fChannels; }
	int64 Size() const { return fSize; } // bytes on disk; 0 for virtual entries
	bool IsFile() const { return fIsFile; }
	double Length() const { return fRate > 0 ? fFrameCount / double(fRate) : 0.0; }
	// What the file holds now, when it was opened to play.
	void SetFormat(float rate, uint32 frameCount, int32 channels, int64 size);

	// The collation key of the name or the path (EntryCollator), once made.
	bool HasKey(EntryCollator::KeyKind kind) const
	{
		return kind == EntryCollator::kNameKey ? fNameKeyMade : fPathKey != nullptr;
	}
	std::string_view Key(EntryCollator::KeyKind kind) const;
	// The key as a sized key (EntryCollator::SizedKeyView); NULL until made.
	const char* SizedKey(EntryCollator::KeyKind kind) const
	{
		if (kind == EntryCollator::kPathKey)
			return fPathKey;
		return fNameKeyMade ? fNameKey + sizeof(uint32) : nullptr;
	}
	void SetKey(EntryCollator::KeyKind kind, std::string_view key);

private:
	struct SharedFolder;

	PlaylistEntry() = default;
	~PlaylistEntry() = default;
	static Ptr _Allocate(std::string_view name, std::string_view file);
	const char* _Text() const { return reinterpret_cast<const char*>(this + 1); }
	char* _Text() { return reinterpret_cast<char*>(this + 1); }

	int64 fSize = 0;
	SharedFolder* fFolder = nullptr; // NULL: the path has no folder part
	// The collation keys, each a block of its own, so that a sort reads
	// the keys of one kind packed together; NULL until made. The name's
	// block begins with its room (uint32), then the key as a sized key
	// (EntryCollator::PutSizedKey): a rename leaves the room to the next
	// key, which is made only when fNameKeyMade is false. The path's is a
	// sized key.
	char* fNameKey = nullptr;
	char* fPathKey = nullptr;
	int32 fID = -1;
	float fRate = 0;
	uint32 fFrameCount = 0;
	uint32 fFileLength = 0;
	uint32 fNameLength = 0;
	int16 fChannels = 2;
	bool fIsFile = false;
	bool fNameKeyMade = false;
	// The texts follow.
};

#endif
