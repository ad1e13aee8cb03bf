/*
 * Loads add-on images, asks each for its descriptor list and creates an instance from every
 * descriptor that passes the checks. Images that yield at least one instance stay loaded and are
 * remembered beside the instances made from them. Problems go to the reporter and cost only the
 * image or descriptor concerned. Teardown runs the other way: instances are destroyed before their
 * images are unloaded, since the destroy functions belong to the add-ons.
 */
#include "AddOnLoader.h"

#include "OutsideText.h"

#include "app/AddOnImage.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string Hex(uint32 value)
{
	char text[16];
	std::snprintf(text, sizeof(text), "0x%08x", unsigned(value));
	return text;
}

} // namespace

AddOnLoader::AddOnLoader(PlaylistController* controller, Reporter reporter)
    : fController(controller), fReporter(std::move(reporter))
{
	// An empty reporter is replaced here, so the other methods can call it without checking.
	if (!fReporter) {
		fReporter = [](const std::string& line) {
			std::fprintf(stderr, "quillmere-player: %s\n", EscapedText(line).c_str());
		};
	}
}

AddOnLoader::~AddOnLoader()
{
	// The images stay mapped: at exit nothing gains from unmapping them,
	// and code of theirs may still be referenced by the kit's last clean-up.
	DestroyAll();
}

// Returns the number of instances made, not of images loaded; one image may add several.
int32 AddOnLoader::LoadFolder(const std::string& folder)
{
	DIR* directory = opendir(folder.c_str());
	if (directory == nullptr) {
		fReporter("add-ons folder " + folder + ": " + std::strerror(errno));
		return 0;
	}
	std::vector<std::string> paths;
	while (dirent* item = readdir(directory)) {
		std::string path = folder + "/" + item->d_name;
		struct stat status;
		// stat follows symbolic links, so a link to a regular file is accepted, while folders and
		// names starting with a dot are skipped.
		if (item->d_name[0] != '.' && ::stat(path.c_str(), &status) == 0 &&
		    S_ISREG(status.st_mode)) {
			paths.push_back(path);
		}
	}
	closedir(directory);
	// readdir gives no fixed order; sorting makes the load order repeatable.
	std::sort(paths.begin(), paths.end());

	int32 made = 0;
	for (const std::string& path : paths)
		made += LoadImage(path);
	return made;
}

int32 AddOnLoader::LoadImage(const std::string& path)
{
	image_id image = load_add_on(path.c_str());
	if (image < 0) {
		_Report(path, std::string("cannot load the image: ") + kit::AddOnLastError());
		return 0;
	}
	void* symbol = nullptr;
	if (get_image_symbol(image, PLUGIN_LIST_SYMBOL, B_SYMBOL_TYPE_TEXT, &symbol) != B_OK ||
	    symbol == nullptr) {
		_Report(path, std::string("no " PLUGIN_LIST_SYMBOL " symbol: ") + kit::AddOnLastError());
		unload_add_on(image);
		return 0;
	}
	plugin_descriptor** list = reinterpret_cast<get_plugin_list_fn>(symbol)();
	if (list == nullptr) {
		_Report(path, PLUGIN_LIST_SYMBOL " returned no descriptor list");
		unload_add_on(image);
		return 0;
	}

	int32 made = 0;
	// The list ends at a null pointer. A rejected descriptor still uses up its index, so reports
	// give its real position.
	for (int32 index = 0; list[index] != nullptr; index++) {
		plugin_descriptor* descriptor = list[index];
		if (!_CheckDescriptor(path, index, descriptor))
			continue;
		auto info = std::make_unique<plugin_info>();
		info->controller = fController;
		info->host_version = 1;
		info->host_name = "Quillmere reference player";
		void* instance = nullptr;
		plugin_instance_ops* ops =
		    descriptor->create_fn(&instance, nullptr, nullptr, 0, info.get(), nullptr);
		// Either a returned ops table or an instance pointer counts as success; only when both are
		// null has creation failed.
		if (ops == nullptr && instance == nullptr) {
			_Report(path, "descriptor " + std::to_string(index) + " made no instance");
			continue;
		}
		// Moving the unique_ptr leaves the plugin_info at the same address, so the pointer given
		// to create_fn stays good for as long as the instance is kept.
		fInstances.push_back({path, descriptor, instance, std::move(info)});
		made++;
	}
	if (made == 0) {
		unload_add_on(image);
		return 0;
	}
	fImages.push_back(image);
	return made;
}

std::vector<image_id> AddOnLoader::Images() const
{
	return fImages;
}

// Destroys the newest instance first. Each one is taken off the list before its destroy function
// runs, and the local copy keeps its plugin_info alive until that call returns.
void AddOnLoader::DestroyAll()
{
	while (!fInstances.empty()) {
		Instance instance = std::move(fInstances.back());
		fInstances.pop_back();
		if (instance.descriptor->destroy_fn != nullptr)
			instance.descriptor->destroy_fn(nullptr, instance.instance);
	}
}

void AddOnLoader::UnloadImages()
{
	DestroyAll();
	for (image_id image : fImages)
		unload_add_on(image);
	fImages.clear();
}

std::string AddOnLoader::DefaultFolder()
{
	char path[4096];
	// readlink adds no terminator, so the string is built from the returned length. An executable
	// at /opt/q/bin/player gives /opt/q/bin/../add-ons.
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return "../add-ons";
	std::string executable(path, size_t(length));
	size_t slash = executable.rfind('/');
	std::string folder = slash == std::string::npos ? "." : executable.substr(0, slash);
	return folder + "/../add-ons";
}

bool AddOnLoader::_CheckDescriptor(const std::string& path, int32 index, const plugin_descriptor* d)
{
	std::string which = "descriptor " + std::to_string(index);
	// The magic is tested first because the other fields mean nothing if this is not a descriptor.
	if (d->magic != PLUGIN_DESCRIPTOR_MAGIC) {
		_Report(path, which + " has the wrong magic " + Hex(d->magic) + " (expected " +
		                  Hex(PLUGIN_DESCRIPTOR_MAGIC) + ")");
		return false;
	}
	if (d->layout_version != PLUGIN_LAYOUT_VERSION) {
		_Report(path, which + " has layout version " + std::to_string(d->layout_version) +
		                  " (expected " + std::to_string(PLUGIN_LAYOUT_VERSION) + ")");
		return false;
	}
	if (d->create_fn == nullptr) {
		_Report(path, which + " has no create function");
		return false;
	}
	return true;
}

void AddOnLoader::_Report(const std::string& path, const std::string& reason)
{
	fReporter("add-on " + path + ": " + reason);
}
