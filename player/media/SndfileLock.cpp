#include "SndfileLock.h"

#include "ErrorText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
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

namespace {

// Opens the path without blocking and checks that what was opened is a
// regular file; -1, with the error, otherwise.
int OpenRegularFile(const std::string& path, struct stat* status, std::string* error)
{
	if (path.find('\0') != std::string::npos) {
		SetError(error, "a path cannot contain a NUL byte");
		return -1;
	}
	int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (fd < 0) {
		SetError(error, std::strerror(errno));
		return -1;
	}
	if (::fstat(fd, status) != 0 || !S_ISREG(status->st_mode)) {
		bool folder = S_ISDIR(status->st_mode);
		::close(fd);
		SetError(error, folder ? "is a folder" : "not a regular file");
		return -1;
	}
	return fd;
}

// Opens the file with open() under the open mutex, unless it was refused
// before (*refusedBefore, and the caller's descriptor is the caller's to
// close); a refusal is remembered.
SNDFILE* OpenRemembered(const struct stat& status, const std::function<SNDFILE*()>& open,
                        bool* refusedBefore, std::string* error)
{
	FileVersion version = VersionOf(status);
	std::lock_guard<std::mutex> lock(SndfileOpenMutex());
	auto refused = RefusedFiles().find(version);
	*refusedBefore = refused != RefusedFiles().end();
	if (*refusedBefore) {
		SetError(error, refused->second);
		return nullptr;
	}
	SNDFILE* file = open();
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

} // namespace

SNDFILE* OpenSndfile(const std::string& path, SF_INFO* info, std::string* error, int64_t* size)
{
	struct stat status;
	int fd = OpenRegularFile(path, &status, error);
	if (fd < 0)
		return nullptr;
	// Reads of a regular file do not block anyway; the flag goes so that
	// libsndfile sees an ordinary descriptor.
	int flags = ::fcntl(fd, F_GETFL);
	if (flags >= 0)
		::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
	if (size != nullptr)
		*size = int64_t(status.st_size);
	bool refusedBefore = false;
	// libsndfile closes the descriptor on failure, and at sf_close otherwise.
	SNDFILE* file = OpenRemembered(
	    status,
	    [&]() {
		    *info = SF_INFO();
		    return sf_open_fd(fd, SFM_READ, info, SF_TRUE);
	    },
	    &refusedBefore, error);
	if (refusedBefore)
		::close(fd);
	return file;
}

SndfileHeadSource::~SndfileHeadSource()
{
	if (fFD >= 0)
		::close(fFD);
}

sf_count_t SndfileHeadSource::_Length(void* source)
{
	return static_cast<SndfileHeadSource*>(source)->fSize;
}

sf_count_t SndfileHeadSource::_Seek(sf_count_t offset, int whence, void* data)
{
	SndfileHeadSource* source = static_cast<SndfileHeadSource*>(data);
	sf_count_t base = whence == SEEK_CUR   ? source->fPosition
	                  : whence == SEEK_END ? source->fSize
	                                       : 0;
	if (base + offset < 0)
		return -1;
	source->fPosition = base + offset;
	return source->fPosition;
}

sf_count_t SndfileHeadSource::_Read(void* buffer, sf_count_t count, void* data)
{
	SndfileHeadSource* source = static_cast<SndfileHeadSource*>(data);
	if (count <= 0)
		return 0;
	char* out = static_cast<char*>(buffer);
	sf_count_t done = 0;
	const sf_count_t held = sf_count_t(source->fHead.size());
	if (source->fPosition < held) {
		done = std::min(count, held - source->fPosition);
		std::memcpy(out, source->fHead.data() + source->fPosition, size_t(done));
	}
	// What lies past the bytes held, read where it is.
	while (done < count && source->fPosition + done < source->fSize) {
		ssize_t got =
		    ::pread(source->fFD, out + done, size_t(count - done), off_t(source->fPosition + done));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			break;
		done += got;
	}
	source->fPosition += done;
	return done;
}

sf_count_t SndfileHeadSource::_Write(const void*, sf_count_t, void*)
{
	return 0;
}

sf_count_t SndfileHeadSource::_Tell(void* source)
{
	return static_cast<SndfileHeadSource*>(source)->fPosition;
}

SNDFILE* OpenSndfileHeader(const std::string& path, SF_INFO* info, std::string* error,
                           SndfileHeadSource* source)
{
	struct stat status;
	int fd = OpenRegularFile(path, &status, error);
	if (fd < 0)
		return nullptr;
	source->fFD = fd;
	source->fSize = status.st_size;
	source->fPosition = 0;
	source->fHead.resize(
	    size_t(std::min<sf_count_t>(source->fSize, SndfileHeadSource::kHeadBytes)));
	size_t held = 0;
	while (held < source->fHead.size()) {
		ssize_t got = ::pread(fd, &source->fHead[held], source->fHead.size() - held, off_t(held));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			break;
		held += size_t(got);
	}
	source->fHead.resize(held);
	static SF_VIRTUAL_IO sCalls = {&SndfileHeadSource::_Length, &SndfileHeadSource::_Seek,
	                               &SndfileHeadSource::_Read, &SndfileHeadSource::_Write,
	                               &SndfileHeadSource::_Tell};
	bool refusedBefore = false;
	return OpenRemembered(
	    status,
	    [&]() {
		    *info = SF_INFO();
		    return sf_open_virtual(&sCalls, SFM_READ, info, source);
	    },
	    &refusedBefore, error);
}
