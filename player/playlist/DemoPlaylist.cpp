#include "DemoPlaylist.h"

std::vector<PlaylistEntrySpec> DemoPlaylistEntries()
{
	struct Demo
	{
		const char* name;
		const char* path;
		double seconds;
	};
	static const Demo kDemo[] = {
	    {"Morning Tide", "demo/side-b/03", 245},
	    {"Anchors Aweigh", "demo/side-a/04", 187.5},
	    {"4 AM Static", "demo/side-c/01", 9},
	    {"Quiet Harbour", "demo/side-a/01", 312},
	    {"Long Night Drive", "demo/side-d/01", 3905},
	    {"bright lights", "demo/side-b/01", 201},
	    {"Zephyr", "demo/side-c/03", 58},
	    {"1999 Again", "demo/side-a/02", 266},
	    {"Echo Chamber", "demo/side-b/02", 431},
	    {"Kite Song", "demo/side-c/02", 3},
	    {"Velvet Rain", "demo/side-a/03", 1204},
	    {"Ghost Notes", "demo/side-d/02", 142},
	};
	std::vector<PlaylistEntrySpec> entries;
	for (const Demo& demo : kDemo) {
		PlaylistEntrySpec entry = PlaylistEntrySpec::Virtual(demo.name, demo.seconds);
		entry.path = demo.path;
		entries.push_back(entry);
	}
	return entries;
}
