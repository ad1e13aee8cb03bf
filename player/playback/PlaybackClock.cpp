#include "PlaybackClock.h"

void PlaybackClock::Start()
{
	if (fRunning)
		return;
	fStartedAt = Clock::now();
	fRunning = true;
}

void PlaybackClock::Pause()
{
	if (!fRunning)
		return;
	fBase = Position();
	fRunning = false;
}

double PlaybackClock::Position() const
{
	if (!fRunning)
		return fBase;
	return fBase + std::chrono::duration<double>(Clock::now() - fStartedAt).count();
}

void PlaybackClock::Seek(double seconds)
{
	fBase = seconds;
	fStartedAt = Clock::now();
}
