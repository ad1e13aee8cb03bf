#ifndef QUILLMERE_MEDIA_SNDFILE_LOCK_H
#define QUILLMERE_MEDIA_SNDFILE_LOCK_H

#include <sndfile.h>

#include <cstdint>
#include <mutex>
#include <string>

// libsndfile keeps the error of a failed open in process-wide variables, so two
// threads opening files at once (the scanner and the audio output) could read
// each other's error text. Every open in this library, and the read of its
// error, happens under this one mutex. Reading an open file needs no lock.
std::mutex& SndfileOpenMutex();

// Opens an audio file for reading the one safe way: the path is opened
// without blocking (a named pipe or a device put there since the caller last
// looked would block an ordinary open for ever), the opened descriptor is
// checked to be a regular file, and that descriptor is handed to libsndfile,
// so what is decoded is what was checked. On failure returns NULL and sets
// error to one line saying why.
//
// A file libsndfile has refused is remembered (by device, inode, size and
// modification time) and refused again without being handed to it: its Ogg
// Vorbis reader leaks about 6 KB on every failed open, which a folder scanned
// again and again would pile up. A file that changes is tried afresh.
// Safe to call from any thread.
// *size, when given, gets the file's size in bytes.
SNDFILE* OpenSndfile(const std::string& path, SF_INFO* info, std::string* error,
                     int64_t* size = nullptr);

// The bytes libsndfile reads of a file opened for its header and tags
// (OpenSndfileHeader). libsndfile parses a header in many small reads and
// seeks, each a system call on a descriptor; here the file's first
// kHeadBytes are read at once and served from memory, and what lies beyond
// them is read with pread. Owns the descriptor; keep it until sf_close of
// the file opened on it. Used by one thread at a time.
class SndfileHeadSource
{
public:
	static constexpr sf_count_t kHeadBytes = 64 * 1024;

	SndfileHeadSource() = default;
	~SndfileHeadSource();
	SndfileHeadSource(const SndfileHeadSource&) = delete;
	SndfileHeadSource& operator=(const SndfileHeadSource&) = delete;

	// The file's size when it was opened.
	int64_t FileSize() const { return fSize; }

private:
	friend SNDFILE* OpenSndfileHeader(const std::string& path, SF_INFO* info, std::string* error,
	                                  SndfileHeadSource* source);

	// libsndfile's virtual I/O.
	static sf_count_t _Length(void* source);
	static sf_count_t _Seek(sf_count_t offset, int whence, void* source);
	static sf_count_t _Read(void* buffer, sf_count_t count, void* source);
	static sf_count_t _Write(const void* buffer, sf_count_t count, void* source);
	static sf_count_t _Tell(void* source);

	int fFD = -1;
	sf_count_t fSize = 0;
	sf_count_t fPosition = 0;
	std::string fHead;
};

// As OpenSndfile (the same checks, the same memory of refused files), for
// reading a file's header and tags rather than its audio: through source,
// which the caller keeps until it has closed the file.
SNDFILE* OpenSndfileHeader(const std::string& path, SF_INFO* info, std::string* error,
                           SndfileHeadSource* source);

#endif
