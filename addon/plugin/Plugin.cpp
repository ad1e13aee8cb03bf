#include "Plugin.h"

#include "PlaylistEditorWatcher.h"

#include "Compiler.h"

#include <PlaylistController.h>
#include <PluginInfo.h>

#include <Application.h>

namespace {

const uint32 kPluginVersion = 1;
const uint32 kPluginFlags = 0x00000010;

const char kAboutText[] = "Quillmere: a playlist editor that improves on the player's basic "
                          "playlist window.\n"
                          "By the Quillmere developers.";

// Constant-initialised, so the records are in place as soon as the image is
// loaded, before the host first asks for them.
plugin_descriptor sDescriptor = {
    PLUGIN_DESCRIPTOR_MAGIC,
    PLUGIN_LAYOUT_VERSION,
    "PlaylistEditor",
    kPluginVersion,
    kPluginFlags,
    "Quillmere",
    kAboutText,
    NULL,
    NULL,
    getplugin,
    destroyplugin,
};

plugin_descriptor* sDescriptorList[] = {&sDescriptor, NULL};

// The instance does its work by handling messages, so it offers the host
// no operations of its own.
plugin_instance_ops sInstanceOps = {
    PLUGIN_INSTANCE_MAGIC, PLUGIN_LAYOUT_VERSION, NULL, NULL, NULL, NULL,
};

} // namespace

extern "C" QM_EXPORT plugin_descriptor** get_plugin_list(void)
{
	return sDescriptorList;
}

plugin_instance_ops* getplugin(void** instance, const char* text1, const char* text2, uint32 value,
                               plugin_info* info, HostStreamReader* reader)
{
	PlaylistEditorWatcher* watcher =
	    new PlaylistEditorWatcher(info != NULL ? info->controller : NULL);

	// Adding a handler needs the looper's lock; it is re-entrant, so a host
	// that already holds it (calling from be_app's thread) is not blocked.
	if (be_app != NULL && be_app->Lock()) {
		be_app->AddHandler(watcher);
		be_app->Unlock();
	}

	PlaylistController* controller = info != NULL ? info->controller : NULL;
	if (controller != NULL && controller->Lock()) {
		controller->AddWatcher(watcher);
		controller->Unlock();
	}

	*instance = watcher;
	return &sInstanceOps;
}

void destroyplugin(void* unused, void* instance)
{
	if (instance != NULL)
		delete static_cast<PlaylistEditorWatcher*>(instance);
}
