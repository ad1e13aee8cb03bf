#ifndef PLAYER_FILE_LOAD_RESULT_H
#define PLAYER_FILE_LOAD_RESULT_H

#include <SupportDefs.h>

#include <string>
#include <vector>

// What adding the audio files named by one path (a file, a folder, a playlist
// file) to a playlist gave once its last file was read.
struct FileLoadResult
{
	std::vector<int32> ids;            // the entries added, in order
	std::vector<std::string> problems; // "path: reason" for each file that was not added
	// What the folders held that is not taken ("path: skipped: reason"), and
	// one line that counts it ("3 skipped: not audio files"; empty when
	// nothing was).
	std::vector<std::string> skipped;
	std::string skippedSummary;
	// False when the load was abandoned before its last file: the player
	// quit or the playlist was deleted.
	bool complete = true;
};

#endif
