#ifndef PLAYER_PLAYER_OPTIONS_H
#define PLAYER_PLAYER_OPTIONS_H

#include <string>
#include <vector>

// The player's command line:
//   quillmere-player [--headless] [--verbose] [--add-ons DIR] [--script FILE] [PATH ...]
struct PlayerOptions
{
	bool headless = false;
	// Whether the libraries' own diagnostics reach standard error.
	bool verbose = false;
	std::string addOnFolder; // empty: the folder next to the executable
	std::string script;      // empty: commands come from standard input
	std::vector<std::string> paths;
	bool help = false;

	// False, with a one-line message in *error, for a bad command line.
	bool Parse(int argc, const char* const* argv, std::string* error);

	static const char* Usage();
};

#endif
