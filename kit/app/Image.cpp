#include <image.h>

#include "app/AddOnImage.h"

#include <dlfcn.h>
#include <mutex>
#include <string>
#include <unordered_map>

#include <unistd.h>

namespace {

struct Images
{
	std::mutex mutex;
	std::unordered_map<image_id, void*> handles;
	image_id nextID = 1;
};

Images& LoadedImages()
{
	static Images* sImages = new Images;
	return *sImages;
}

thread_local std::string sLastError;

void* HandleFor(image_id image)
{
	Images& images = LoadedImages();
	std::lock_guard<std::mutex> guard(images.mutex);
	auto found = images.handles.find(image);
	return found == images.handles.end() ? NULL : found->second;
}

} // namespace

image_id load_add_on(const char* path)
{
	sLastError.clear();
	if (path == NULL) {
		sLastError = "no path given";
		return B_BAD_VALUE;
	}
	if (access(path, F_OK) != 0) {
		sLastError = std::string(path) + ": no such file";
		return B_ENTRY_NOT_FOUND;
	}
	// RTLD_NOW finds unresolved references at load time, where they can be
	// reported; RTLD_LOCAL keeps the add-on's own symbols out of the global
	// scope, while its references still resolve against the executable and
	// the kit already loaded.
	void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
	if (handle == NULL) {
		const char* error = dlerror();
		sLastError = error ? error : "cannot load the add-on";
		return B_ERROR;
	}
	Images& images = LoadedImages();
	std::lock_guard<std::mutex> guard(images.mutex);
	image_id id = images.nextID++;
	images.handles[id] = handle;
	return id;
}

status_t unload_add_on(image_id image)
{
	void* handle;
	{
		Images& images = LoadedImages();
		std::lock_guard<std::mutex> guard(images.mutex);
		auto found = images.handles.find(image);
		if (found == images.handles.end())
			return B_BAD_IMAGE_ID;
		handle = found->second;
		images.handles.erase(found);
	}
	dlclose(handle);
	return B_OK;
}

status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location)
{
	sLastError.clear();
	if (name == NULL || location == NULL) {
		sLastError = "no symbol name or location given";
		return B_BAD_VALUE;
	}
	void* handle = HandleFor(image);
	if (handle == NULL) {
		sLastError = "no such image";
		return B_BAD_IMAGE_ID;
	}
	dlerror();
	void* symbol = dlsym(handle, name);
	if (symbol == NULL) {
		const char* error = dlerror();
		sLastError = error ? error : std::string(name) + ": symbol is NULL";
		return B_ENTRY_NOT_FOUND;
	}
	*location = symbol;
	return B_OK;
}

namespace kit {

const char* AddOnLastError()
{
	return sLastError.c_str();
}

} // namespace kit
