#include <image.h>

#include "app/AddOnImage.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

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

bool ReadAt(int fd, void* buffer, size_t size, off_t offset)
{
	ssize_t got = pread(fd, buffer, size, offset);
	return got == ssize_t(size);
}

// What can be checked of an image before the dynamic loader maps it: the
// loader maps segments as the headers describe them, and touching a page of
// a mapping past the end of a cut file (an interrupted copy) raises SIGBUS
// inside dlopen. A file that is not ELF at all is left to the loader, whose
// message says so. Opened without blocking, and checked on the descriptor,
// so a named pipe in the folder cannot hold the caller.
bool CheckImageFile(const char* path, std::string* error)
{
	int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (fd < 0) {
		*error = std::string(path) + ": " + std::strerror(errno);
		return false;
	}
	struct stat status;
	bool ok = fstat(fd, &status) == 0;
	if (!ok || !S_ISREG(status.st_mode)) {
		close(fd);
		*error = std::string(path) + ": not a regular file";
		return false;
	}
	const off_t size = status.st_size;
	auto fail = [&](const std::string& reason) {
		close(fd);
		*error = std::string(path) + ": " + reason;
		return false;
	};
	auto truncated = [&](off_t needed) {
		return fail("truncated image: " + std::to_string(size) + " bytes where its headers need " +
		            std::to_string(needed));
	};

	ElfW(Ehdr) header;
	if (!ReadAt(fd, &header, sizeof(header), 0) ||
	    std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
		close(fd);
		return true;
	}
	if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32))
		return fail("an image for another word size");
	if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0)
		return fail("an image without valid program headers");
	off_t headersEnd = off_t(header.e_phoff) + off_t(header.e_phnum) * off_t(sizeof(ElfW(Phdr)));
	if (headersEnd > size)
		return truncated(headersEnd);
	if (header.e_shnum > 0) {
		off_t sectionsEnd =
		    off_t(header.e_shoff) + off_t(header.e_shnum) * off_t(header.e_shentsize);
		if (sectionsEnd > size)
			return truncated(sectionsEnd);
	}
	std::vector<ElfW(Phdr)> segments(header.e_phnum);
	if (!ReadAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), off_t(header.e_phoff)))
		return truncated(headersEnd);
	for (const ElfW(Phdr) & segment : segments) {
		off_t end = off_t(segment.p_offset) + off_t(segment.p_filesz);
		if (segment.p_type != PT_NULL && end > size)
			return truncated(end);
	}
	close(fd);
	return true;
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
	if (!CheckImageFile(path, &sLastError))
		return B_BAD_VALUE;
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
