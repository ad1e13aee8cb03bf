#ifndef HOST_PLUGIN_INFO_H
#define HOST_PLUGIN_INFO_H

#include <SupportDefs.h>

class PlaylistController;

// What the host hands to a plug-in's create function.
struct plugin_info
{
	PlaylistController* controller; // always the first field
	uint32 host_version;
	const char* host_name;
};

#endif
