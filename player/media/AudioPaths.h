#ifndef QUILLMERE_MEDIA_AUDIO_PATHS_H
#define QUILLMERE_MEDIA_AUDIO_PATHS_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The audio files named by what a user gave: files, folders and playlist files.
struct AudioPaths
{
	std::vector<std::string> files;    // in the order found, duplicates kept
	std::vector<std::string> problems; // one line each, "path: reason"
	bool stopped = false;              // the walk was stopped before its end
};

// The most entries one call walks: files found, folder entries and playlist
// lines together. A walk that reaches it ends with a problem saying so
// (playlists that each name the next one twice would otherwise give 2^N).
const size_t kMaxEntriesPerLoad = 1000000;
// A playlist file larger than this is not read.
const size_t kMaxPlaylistFileBytes = 64 * 1024 * 1024;

// Expands the inputs in order, without decoding anything:
// - a playlist file (.m3u, .m3u8) gives its entries, relative ones resolved
//   against the playlist's folder; blank lines, comments and #EXTINF lines are
//   skipped, LF, CRLF and CR line ends and a leading byte order mark are
//   accepted, and an entry may itself be a folder or another playlist file;
//   stream addresses (http://...) are reported as not supported;
// - a folder gives the audio files below it, recursively, in sorted order
//   (byte order of the names, files and folders interleaved); files whose
//   extension is not an audio one (cover.jpg, notes.txt) and playlist files in
//   it are passed over silently;
// - any other file is taken as it is: libsndfile decides later whether it can
//   read it.
// A missing input, a missing playlist entry or an unreadable folder adds a
// problem and the rest goes on. A folder or playlist file met again while it
// is being expanded (a loop) is not expanded again and is reported once.
// stopped, when given, is asked at every step; once it answers true the walk
// ends at once with what it has (result.stopped). maxEntries bounds the walk
// (see kMaxEntriesPerLoad).
// found, when given, is handed each file as it is found, in the same order,
// instead of result.files (a long playlist file's first files can then be
// read while the rest is listed).
AudioPaths CollectAudioPaths(const std::vector<std::string>& inputs,
                             const std::function<bool()>& stopped = nullptr,
                             size_t maxEntries = kMaxEntriesPerLoad,
                             const std::function<void(std::string path)>& found = nullptr);

// True when the name ends in an extension of a format libsndfile reads
// (case-insensitive): wav, flac, ogg, oga, opus, aiff, mp3, ...
bool IsAudioFileName(const std::string& path);

// True for .m3u and .m3u8 (case-insensitive).
bool IsPlaylistFileName(const std::string& path);

#endif
