#ifndef PLAYER_DEMO_PLAYLIST_H
#define PLAYER_DEMO_PLAYLIST_H

#include "PlaylistEntry.h"

#include <vector>

// The built-in playlist the player starts with when it is given no files:
// virtual entries whose names start with different letters and digits and
// whose lengths go from a few seconds to over an hour, in an order that is
// neither by name nor by path, so sorting visibly changes it.
std::vector<PlaylistEntrySpec> DemoPlaylistEntries();

#endif
