#ifndef PLAYER_PLAYBACK_CLOCK_H
#define PLAYER_PLAYBACK_CLOCK_H

#include "PlaybackSource.h"

#include <chrono>

// A playing position that advances with the monotonic clock while running.
// Plays virtual entries, and files when there is no audio output.
//
// Threads: not synchronised; its transport calls it under the playlist lock.
class PlaybackClock : public PlaybackSource
{
public:
	// PlaybackSource hooks
	void Start() override;
	void Pause() override;
	bool IsRunning() const override { return fRunning; }
	double Position() const override;
	void Seek(double seconds) override;
	void SetVolume(float volume) override {}

private:
	typedef std::chrono::steady_clock Clock;

	double fBase = 0; // the position when the clock last started or was set
	Clock::time_point fStartedAt;
	bool fRunning = false;
};

#endif
