#ifndef PLAYER_PLAYBACK_SOURCE_H
#define PLAYER_PLAYBACK_SOURCE_H

#include <cstdint>

// What playing an entry's file found when it opened it: the file's header
// as it is now (it may have changed since the entry was made).
struct PlaybackFile
{
	float rate = 0;
	uint32_t frames = 0; // the entry's count is 32 bits wide
	int32_t channels = 0;
	int64_t size = 0;
};

// What moves the playing position of one loaded entry forward: the clock
// (virtual entries, or no audio device) or an audio output playing the file.
//
// Threads: called by its transport with the transport's lock held; an
// implementation may run threads of its own but must never take that lock.
class PlaybackSource
{
public:
	virtual ~PlaybackSource() = default;

	// Starts advancing from the current position.
	virtual void Start() = 0;
	// Stops advancing; the position stays.
	virtual void Pause() = 0;
	virtual bool IsRunning() const = 0;
	// Seconds from the start of the entry.
	virtual double Position() const = 0;
	virtual void Seek(double seconds) = 0;
	// 0 .. 2, already checked.
	virtual void SetVolume(float volume) = 0;

	// Arranges for this source to begin by itself the moment `playing`
	// plays its last sample, with nothing between them (an audio output
	// that has the next file queued). False when it cannot; the transport
	// then starts it when it sees the end.
	virtual bool FollowOn(const PlaybackSource& playing) { return false; }
	// True once it began by itself after the source it follows.
	virtual bool HasBegun() const { return false; }

	// Once the source has opened its file, fills *file and returns true,
	// once; false before, after, and for sources without a file.
	virtual bool TakeFile(PlaybackFile* file) { return false; }
};

#endif
