#ifndef PLUGIN_PLUGIN_H
#define PLUGIN_PLUGIN_H

// The image's entry points besides get_plugin_list (PluginDescriptor.h):
// the host reaches these two only through the descriptor.

#include <PluginDescriptor.h>

// Makes the instance, a PlaylistEditorWatcher, joined to be_app and
// registered with the host controller found in info. The two texts, the
// value and the reader are not needed.
plugin_instance_ops* getplugin(void** instance, const char* text1, const char* text2, uint32 value,
                               plugin_info* info, HostStreamReader* reader);

// Deletes an instance made by getplugin; NULL does nothing.
void destroyplugin(void* unused, void* instance);

#endif
