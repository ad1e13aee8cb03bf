#ifndef PLAYER_MEDIA_LIBRARY_H
#define PLAYER_MEDIA_LIBRARY_H

#include "PlaylistEntry.h"

#include <memory>
#include <string>
#include <vector>

class AudioOutput;
class Console;

// The player's use of the media library: turning files, folders and .m3u
// playlists into entries (their headers and tags read with libsndfile), and
// playing file entries on the default audio output when there is one.
//
// Threads: Open and Close on the main thread (the output's owner); Scan from
// any thread; the playback sources it makes are used under their
// playlist's lock.
class MediaLibrary
{
public:
	MediaLibrary();
	~MediaLibrary();

	// Opens the audio output and makes file entries play on it; false, with
	// the reason in *error, when there is none (entries then play on the
	// clock).
	bool OpenOutput(std::string* error);
	void CloseOutput();

	// Makes the console's `add` read paths through this library.
	void AttachTo(Console& console);

	// The entries for a file, a folder (recursively) or a playlist file, in
	// order; every file that cannot be read adds a line to *problems. False
	// when nothing could be read.
	static bool Scan(const std::string& path, std::vector<PlaylistEntrySpec>* entries,
	                 std::vector<std::string>* problems);

private:
	std::unique_ptr<AudioOutput> fOutput;
};

#endif
