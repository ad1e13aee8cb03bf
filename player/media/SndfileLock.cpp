#include "SndfileLock.h"

#include "ErrorText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <tuple>

namespace {

// What identifies one version of a file's contents.
typedef std::tuple<dev_t, ino_t, off_t, int64_t, int64_t> FileVersion;

FileVersion VersionOf(const struct stat& status)
{
	return FileVersion(status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec,
	                   status.st_mtim.tv_nsec);
}

// Files libsndfile refused, with its reason; under SndfileOpenMutex. Bounded,
// so that a disk of bad files cannot grow it without end.
std::map<FileVersion, std::string>& RefusedFiles()
{
	static std::map<FileVersion, std::string> sRefused;
	return sRefused;
}

const size_t kMaxRemembered = 65536;

// libsndfile's reasons are its decoders' own ("Format not recognised",
// "Error : unknown error in flac decoder", "Bad channel count", and for a
// damaged MP3 stream that the file "does not exist or is not a regular
// file", which is not true of a file the caller has just opened and
// checked). The player says in its own words what each means to the user:
// one line, the same for every decoder.
std::string ReasonForRefusal(int code, const std::string& libraryText, off_t size)
{
	const std::string damaged = "damaged or not an audio file";
	if (size == 0)
		return damaged + " (it is empty)";
	switch (code) {
	case SF_ERR_UNRECOGNISED_FORMAT:
		return damaged + " (no audio format recognised)";
	case SF_ERR_SYSTEM: {
		std::string text = OneLine(libraryText);
		const std::string prefix = "System error : ";
		if (text.compare(0, prefix.size(), prefix) == 0)
			text.erase(0, prefix.size());
		return "cannot be read: " + text;
	}
	case SF_ERR_UNSUPPORTED_ENCODING:
		return damaged + " (its encoding cannot be decoded)";
	}
	if (libraryText.rfind("File does not exist or is not a regular file", 0) == 0 ||
	    libraryText.find("decoder") != std::string::npos)
		return damaged + " (its data cannot be decoded)";
	return damaged + " (its header cannot be read)";
}

} // namespace

std::mutex& SndfileOpenMutex()
{
	static std::mutex sMutex;
	return sMutex;
}

SNDFILE* OpenSndfile(const std::string& path, SF_INFO* info, std::string* error, int64_t* size)
{
	if (path.find('\0') != std::string::npos) {
		SetError(error, "a path cannot contain a NUL byte");
		return nullptr;
	}
	int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (fd < 0) {
		SetError(error, std::strerror(errno));
		return nullptr;
	}
	struct stat status;
	if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
		bool folder = S_ISDIR(status.st_mode);
		::close(fd);
		SetError(error, folder ? "is a folder" : "not a regular file");
		return nullptr;
	}
	// Reads of a regular file do not block anyway; the flag goes so that
	// libsndfile sees an ordinary descriptor.
	int flags = ::fcntl(fd, F_GETFL);
	if (flags >= 0)
		::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

	if (size != nullptr)
		*size = int64_t(status.st_size);
	FileVersion version = VersionOf(status);
	std::lock_guard<std::mutex> lock(SndfileOpenMutex());
	auto refused = RefusedFiles().find(version);
	if (refused != RefusedFiles().end()) {
		::close(fd);
		SetError(error, refused->second);
		return nullptr;
	}
	*info = SF_INFO();
	// libsndfile closes the descriptor on failure, and at sf_close otherwise.
	SNDFILE* file = sf_open_fd(fd, SFM_READ, info, SF_TRUE);
	if (file == nullptr) {
		std::string reason =
		    ReasonForRefusal(sf_error(nullptr), sf_strerror(nullptr), status.st_size);
		if (RefusedFiles().size() >= kMaxRemembered)
			RefusedFiles().clear();
		RefusedFiles()[version] = reason;
		SetError(error, reason);
	}
	return file;
}
