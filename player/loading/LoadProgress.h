#ifndef PLAYER_LOAD_PROGRESS_H
#define PLAYER_LOAD_PROGRESS_H

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

// Tells how far the loading of one path has got:
// "quillmere-player: PATH: read 120 of 500 files". Only a load of many files,
// or one still going after half a second, is shown, so adding a few files
// prints nothing. On a terminal the line is redrawn in place, at most ten
// times a second, and ends with a newline when the load does; elsewhere (a
// log) a line is written at most once a second, and the last count always.
// A load that ended before its last file says ", stopped", however few files
// it had found and however soon it ended.
//
// Threads: one thread at a time (the loader's worker).
class LoadProgress
{
public:
	typedef std::chrono::steady_clock Clock;

	// output NULL shows nothing; inPlace: output is a terminal.
	LoadProgress(FILE* output, bool inPlace, const std::string& path, Clock::time_point start);

	// read of found files are read; last: the load has ended; stopped: it
	// ended early (its files were not all listed or read, or it never began).
	void Update(size_t read, size_t found, bool last, Clock::time_point now, bool stopped = false);

private:
	FILE* fOutput;
	bool fInPlace;
	std::string fPath;
	Clock::time_point fStart;
	bool fShown = false;
	Clock::time_point fLastShown;
};

#endif
