#ifndef HOST_PLAYLIST_NOTIFICATIONS_H
#define HOST_PLAYLIST_NOTIFICATIONS_H

// Message codes the host sends to every listener of a playlist, and the
// controller's request to open a playlist's editor. All fields are int32.
enum
{
	// "ID" (several), "index" (several): entries were added; the i-th "ID"
	// was inserted at the i-th "index".
	PLAYLIST_ITEMS_ADDED = 0x706C0001,
	// "ID" (several): entries were removed.
	PLAYLIST_ITEMS_REMOVED = 0x706C0002,
	// No fields: the playlist was emptied.
	PLAYLIST_EMPTIED = 0x706C0003,
	// "Playlist" (the playlist's ID): the current entry changed.
	PLAYLIST_CURRENT_CHANGED = 0x706C0007,
	// No fields: the order of the whole list changed (sort, shuffle).
	PLAYLIST_REORDERED = 0x706C0100,
	// "ID" (several): the display names of these entries changed.
	PLAYLIST_NAMES_CHANGED = 0x706C0101,

	// "Playlist" (a playlist ID): sent by the controller to every watcher.
	CONTROLLER_OPEN_EDITOR = 0x63740003
};

#endif
