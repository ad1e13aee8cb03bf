#ifndef QUILLMERE_MEDIA_AUDIO_PATHS_H
#define QUILLMERE_MEDIA_AUDIO_PATHS_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Why a folder's walk passed something over.
enum SkipReason
{
	kSkippedNotAudio,          // no audio file extension (cover.jpg, notes.txt)
	kSkippedPlaylist,          // a playlist file inside a folder
	kSkippedNotRegular,        // a named pipe, a socket, a device
	kSkippedBrokenLink,        // a symbolic link to nothing
	kSkippedFolderReadAlready, // a second way (a link) into a folder this walk read
	kSkipReasonCount
};

struct SkippedPath
{
	std::string path;
	SkipReason reason;
};

// "not an audio file", "a playlist file", ...
const char* SkipReasonText(SkipReason reason);

// One line for what a load passed over, "" when nothing:
// "3 skipped: not audio files", "4 skipped: 2 not audio files, 1 playlist
// file, 1 not a regular file".
std::string SkippedSummary(const std::vector<SkippedPath>& skipped);

// The audio files named by what a user gave: files, folders and playlist files.
struct AudioPaths
{
	std::vector<std::string> files;    // in the order found, duplicates kept
	std::vector<std::string> problems; // one line each, "path: reason"
	std::vector<SkippedPath> skipped;  // what folders held that is not taken
	bool stopped = false;              // the walk was stopped before its end
};

// Puts a folder's names in the order it is read: given the names, returns
// their indexes in that order. Without one the order is that of the bytes.
typedef std::function<std::vector<size_t>(const std::vector<std::string>& names)> NameOrder;

// The most entries one call walks: files found, folder entries and playlist
// lines together. A walk that reaches it ends with a problem saying so
// (playlists that each name the next one twice would otherwise give 2^N).
const size_t kMaxEntriesPerLoad = 1000000;
// A playlist file larger than this is not read.
const size_t kMaxPlaylistFileBytes = 64 * 1024 * 1024;
// The most problems one call lists; the rest are counted in a last line,
// "and N more".
const size_t kMaxProblemsPerLoad = 100;

// Expands the inputs in order, without decoding anything:
// - a playlist file (.m3u, .m3u8) gives its entries, relative ones resolved
//   against the playlist's folder; blank lines, comments and #EXTINF lines are
//   skipped, LF, CRLF and CR line ends and a leading byte order mark are
//   accepted, and an entry may itself be a folder or another playlist file;
//   stream addresses (http://...) are reported as not supported;
// - a folder gives the audio files below it, recursively, in the order given
//   by `order` (files and folders interleaved); files whose extension is not
//   an audio one (cover.jpg, notes.txt), playlist files, named pipes and the
//   like in it are passed over and listed in `skipped`. A folder is entered
//   once per walk: one that is being read, or that contains the folder
//   named (the same device and inode, reached through a link), is reported
//   as containing itself and not entered; one read already through another
//   link is passed over;
// - any other file is taken as it is: libsndfile decides later whether it can
//   read it.
// A missing input, a missing playlist entry or an unreadable folder adds a
// problem and the rest goes on. A playlist's bad lines are reported by their
// number and the name they give, the playlist's path said only with the
// first of them ("/x/list.m3u, line 2: a.wav: No such file or directory",
// then "line 5: b.wav: ..."). A playlist file met again while it is being
// expanded (a loop) is not expanded again and is reported once, as are
// folder loops.
// stopped, when given, is asked at every step; once it answers true the walk
// ends at once with what it has (result.stopped). maxEntries bounds the walk
// (see kMaxEntriesPerLoad).
// found, when given, is handed each file as it is found, in the same order,
// instead of result.files (a long playlist file's first files can then be
// read while the rest is listed).
AudioPaths CollectAudioPaths(const std::vector<std::string>& inputs,
                             const std::function<bool()>& stopped = nullptr,
                             size_t maxEntries = kMaxEntriesPerLoad,
                             const NameOrder& order = nullptr,
                             const std::function<void(std::string path)>& found = nullptr);

// True when the name ends in an extension of a format libsndfile reads
// (case-insensitive): wav, flac, ogg, oga, opus, aiff, mp3, ...
bool IsAudioFileName(const std::string& path);

// True for .m3u and .m3u8 (case-insensitive).
bool IsPlaylistFileName(const std::string& path);

#endif
