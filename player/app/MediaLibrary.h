#ifndef PLAYER_MEDIA_LIBRARY_H
#define PLAYER_MEDIA_LIBRARY_H

#include <memory>
#include <string>

class Console;

// The player's use of the media library: adding files, folders and .m3u
// playlists to playlists in the background (their headers and tags read with
// libsndfile by a PlaylistLoader, progress on standard error), and playing
// file entries on the default audio output when there is one.
//
// Threads: everything here on the main thread (the output's owner); the
// console starts loads from its own thread and they run on the loader's
// worker; the playback sources made here are used under their playlist's
// lock.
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

	// Loads show their progress redrawn in place (standard error reaches a
	// terminal) or as lines; before the first load.
	void SetProgressInPlace(bool inPlace);

	// Makes the console's `add` (and the paths given at start) load through
	// this library.
	void AttachTo(Console& console);

	// Ends the loads: the one being read stops after its current file, and
	// the worker is joined. Before the playlists go and the output closes.
	void StopLoading();

private:
	// The audio output and the loader; a build without the media library
	// (NoMediaLibrary.cpp) has neither and says so.
	struct Parts;
	std::unique_ptr<Parts> fParts;
};

#endif
