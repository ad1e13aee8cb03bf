#ifndef PLAYER_PLAYLIST_ENTRY_H
#define PLAYER_PLAYLIST_ENTRY_H

#include <SupportDefs.h>

#include <string>

// One entry of a playlist: an audio file, or a virtual entry that has a
// length but no file (the demo playlist, console-made entries). Virtual
// entries play on the clock alone.
struct PlaylistEntry
{
	int32 id = -1;
	std::string path;
	std::string name;
	float rate = 0;        // frames per second
	uint32 frameCount = 0; // frames in the entry
	int32 channels = 2;
	int64 size = 0; // bytes on disk; 0 for virtual entries
	bool isFile = false;
	// The collation keys of the name and the path (EntryCollator), made by
	// the first sort that needs them; a rename clears the name's.
	std::string nameKey;
	std::string pathKey;

	double Length() const { return rate > 0 ? frameCount / double(rate) : 0.0; }
};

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

#endif
