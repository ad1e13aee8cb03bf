#ifndef QUILLMERE_MEDIA_SNDFILE_LOCK_H
#define QUILLMERE_MEDIA_SNDFILE_LOCK_H

#include <mutex>

// libsndfile keeps the error of a failed open in process-wide variables, so two
// threads opening files at once (the scanner and the audio output) could read
// each other's error text. Every open in this library, and the read of its
// error, happens under this one mutex. Reading an open file needs no lock.
std::mutex& SndfileOpenMutex();

#endif
