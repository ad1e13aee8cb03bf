#ifndef PLAYER_ADD_ON_LOADER_H
#define PLAYER_ADD_ON_LOADER_H

#include <PluginDescriptor.h>
#include <PluginInfo.h>
#include <image.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class PlaylistController;

// Loads add-on images the platform's way: open the image, look up
// get_plugin_list by its plain name, check each descriptor's magic and
// layout version, and make one instance per descriptor with a plugin_info
// that carries the controller. Anything wrong with an image is reported as
// one line naming the file and the reason, and the player goes on without
// it.
//
// Threads: instances are made and destroyed on the application thread with
// be_app locked (the add-on adds its handlers to be_app); the loader itself
// is used by that thread only. Images stay mapped until UnloadImages(), so
// no code of an add-on disappears while one of its windows may still run.
class AddOnLoader
{
public:
	typedef std::function<void(const std::string& line)> Reporter;

	// Failures go to the reporter (by default a line on standard error).
	explicit AddOnLoader(PlaylistController* controller, Reporter reporter = nullptr);
	~AddOnLoader();

	// Loads every regular file in the folder, in name order; returns how
	// many instances were made.
	int32 LoadFolder(const std::string& folder);
	// Loads one image; returns how many instances it gave.
	int32 LoadImage(const std::string& path);

	int32 CountInstances() const { return int32(fInstances.size()); }
	// The images that gave at least one instance, in load order.
	std::vector<image_id> Images() const;

	// Destroys every instance, newest first.
	void DestroyAll();
	// Unmaps the images; every instance must have been destroyed.
	void UnloadImages();

	// The add-ons folder next to the executable: ../add-ons from the folder
	// the running binary is in.
	static std::string DefaultFolder();

private:
	struct Instance
	{
		std::string path;
		plugin_descriptor* descriptor;
		void* instance;
		std::unique_ptr<plugin_info> info;
	};

	bool _CheckDescriptor(const std::string& path, int32 index, const plugin_descriptor* d);
	void _Report(const std::string& path, const std::string& reason);

	PlaylistController* fController;
	Reporter fReporter;
	std::vector<Instance> fInstances;
	std::vector<image_id> fImages;
};

#endif
