#ifndef QUILLMERE_MEDIA_SNDFILE_LOCK_H
#define QUILLMERE_MEDIA_SNDFILE_LOCK_H

#include <sndfile.h>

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

#endif
