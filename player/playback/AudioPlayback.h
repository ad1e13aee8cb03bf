#ifndef PLAYER_AUDIO_PLAYBACK_H
#define PLAYER_AUDIO_PLAYBACK_H

#include "PlaybackClock.h"
#include "PlaybackSource.h"

#include <SupportDefs.h>

#include <string>

class AudioOutput;

// Plays one file entry through the process's audio output. The output
// plays one file at a time, and may have the next one queued behind it: the
// playback that started last owns it, and a playback that lost it (another
// playlist started a file) carries on, on the clock, from where the output
// was. A file the output cannot open plays on the clock too.
//
// Threads: as PlaybackSource (its transport's lock is held); the output's
// own lock is taken for microseconds per call.
class AudioPlayback : public PlaybackSource
{
public:
	AudioPlayback(AudioOutput& output, const std::string& path);
	~AudioPlayback() override;

	// PlaybackSource hooks
	void Start() override;
	void Pause() override;
	bool IsRunning() const override;
	double Position() const override;
	void Seek(double seconds) override;
	void SetVolume(float volume) override;
	bool FollowOn(const PlaybackSource& playing) override;
	bool HasBegun() const override;
	bool TakeFile(PlaybackFile* file) override;

private:
	bool _OwnsOutput() const;
	// Queued on the output behind the file playing there.
	bool _IsQueued() const;
	// Hands playing back to the clock at the output's position.
	void _FallBackToClock() const;

	AudioOutput& fOutput;
	std::string fPath;
	// The output's track while this plays on it or is queued there; the
	// position and state it had when last asked, to go on from on the clock.
	mutable uint64 fTrack = 0;
	mutable double fLastPosition = 0;
	mutable bool fLastRunning = false;
	float fVolume = 1;
	bool fFileTaken = false;
	mutable PlaybackClock fClock; // the position while not on the output
};

#endif
