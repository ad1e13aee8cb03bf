// PNG output of pixel buffers through cairo's PNG writer.

#include "render/Canvas.h"

#include <cairo.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace kit {

namespace {

// Where cairo's PNG writer sends its bytes: a descriptor, with the first
// failure kept so that the caller can tell why.
struct PngSink
{
	int fd = -1;
	int error = 0;
};

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length)
{
	auto sink = static_cast<PngSink*>(closure);
	while (length > 0) {
		ssize_t written = ::write(sink->fd, data, length);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0) {
			sink->error = written < 0 ? errno : ENOSPC;
			return CAIRO_STATUS_WRITE_ERROR;
		}
		data += written;
		length -= unsigned(written);
	}
	return CAIRO_STATUS_SUCCESS;
}

// What a path names once its symbolic links are followed (up to the
// system's own limit of hops), in *target; false with *error when that is
// something other than a regular file or nothing at all: a pipe, a device,
// a folder or a socket is never replaced.
bool ResolveTarget(const std::string& path, std::string* target, std::string* error)
{
	std::string current = path;
	for (int hop = 0; hop < 40; hop++) {
		struct stat status;
		if (::lstat(current.c_str(), &status) != 0) {
			if (errno == ENOENT) {
				*target = current;
				return true;
			}
			*error = std::strerror(errno);
			return false;
		}
		if (S_ISREG(status.st_mode)) {
			*target = current;
			return true;
		}
		if (!S_ISLNK(status.st_mode)) {
			*error = S_ISDIR(status.st_mode) ? "is a folder" : "not a regular file";
			return false;
		}
		std::string link(size_t(status.st_size > 0 ? status.st_size : 256) + 1, '\0');
		ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
		if (length < 0) {
			*error = std::strerror(errno);
			return false;
		}
		link.resize(size_t(length));
		// A relative link is read from the folder that holds it.
		const size_t slash = current.rfind('/');
		if (!link.empty() && link[0] != '/' && slash != std::string::npos)
			link.insert(0, current, 0, slash + 1);
		current = link;
	}
	*error = std::strerror(ELOOP);
	return false;
}

// Whether the target is (still) a regular file or nothing.
bool MayReplace(const std::string& target)
{
	struct stat status;
	if (::lstat(target.c_str(), &status) != 0)
		return errno == ENOENT;
	return S_ISREG(status.st_mode);
}

} // namespace

// The picture is written to a temporary file beside the target and renamed
// over it once complete, so that a write that fails part way (a full disk)
// leaves the old file as it was.
status_t WritePng(const PixelBuffer& buffer, const char* path, std::string* error)
{
	auto fail = [error](const std::string& message, status_t status) {
		if (error != nullptr)
			*error = message;
		return status;
	};
	if (path == nullptr || *path == '\0')
		return fail("no file name given", B_BAD_VALUE);
	if (buffer.width <= 0 || buffer.height <= 0)
		return fail("the image is empty", B_BAD_VALUE);

	// Only a regular file is renamed over: a link is followed and what it
	// names is replaced (the link stays), and anything else is refused.
	std::string target, why;
	if (!ResolveTarget(path, &target, &why))
		return fail(why, B_NOT_ALLOWED);

	// A name of its own for each try, beside the target; created with the
	// permissions a new file gets (the process's umask applies).
	static std::atomic<uint32> sCount{0};
	PngSink sink;
	std::string temporary;
	for (int attempt = 0; attempt < 100 && sink.fd < 0; attempt++) {
		temporary = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(sCount++);
		sink.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
		if (sink.fd < 0 && errno != EEXIST)
			break;
	}
	if (sink.fd < 0)
		return fail(std::strerror(errno), B_ERROR);

	// cairo only reads the pixels while writing, so pointing a surface at
	// the const buffer is safe.
	cairo_surface_t* surface = cairo_image_surface_create_for_data(
	    reinterpret_cast<unsigned char*>(const_cast<uint32*>(buffer.pixels.data())),
	    CAIRO_FORMAT_ARGB32, buffer.width, buffer.height, buffer.stride);
	cairo_status_t status = cairo_surface_status(surface);
	if (status == CAIRO_STATUS_SUCCESS)
		status = cairo_surface_write_to_png_stream(surface, &WriteToSink, &sink);
	cairo_surface_destroy(surface);
	if (status == CAIRO_STATUS_SUCCESS && ::fsync(sink.fd) != 0)
		sink.error = errno;
	// A file replaced keeps its permissions.
	struct stat old;
	if (::stat(target.c_str(), &old) == 0)
		::fchmod(sink.fd, old.st_mode & 07777);
	if (::close(sink.fd) != 0 && sink.error == 0)
		sink.error = errno;
	// Something other than a file put in the target's place meanwhile is
	// left as it is.
	const bool written = status == CAIRO_STATUS_SUCCESS && sink.error == 0;
	if (written && !MayReplace(target)) {
		::unlink(temporary.c_str());
		return fail("not a regular file", B_NOT_ALLOWED);
	}
	if (written && ::rename(temporary.c_str(), target.c_str()) != 0)
		sink.error = errno;
	if (status != CAIRO_STATUS_SUCCESS || sink.error != 0) {
		::unlink(temporary.c_str());
		return fail(sink.error != 0 ? std::strerror(sink.error) : cairo_status_to_string(status),
		            B_ERROR);
	}
	return B_OK;
}

} // namespace kit
