#include "AudioPlayback.h"

#include "AudioOutput.h"

AudioPlayback::AudioPlayback(AudioOutput& output, const std::string& path)
    : fOutput(output), fPath(path)
{
}

AudioPlayback::~AudioPlayback()
{
	if (_OwnsOutput())
		fOutput.Stop();
}

void AudioPlayback::Start()
{
	if (_OwnsOutput()) {
		fOutput.Resume();
		fLastRunning = true;
		return;
	}
	_FallBackToClock();
	// Opened on the output's thread: the playlist's lock is held here, and a
	// slow disk must not hold it. A file the output then cannot play makes
	// the output drop the track, and this goes on on the clock.
	fTrack = fOutput.StartInBackground(fPath, fClock.Position());
	if (fTrack != 0) {
		fOutput.SetVolume(fVolume);
		fLastPosition = fClock.Position();
		fLastRunning = true;
		fClock.Pause();
		return;
	}
	fTrack = 0;
	fClock.Start();
}

void AudioPlayback::Pause()
{
	if (_OwnsOutput()) {
		fOutput.Pause();
		fLastPosition = fOutput.Position();
		fLastRunning = false;
	}
	fClock.Pause();
}

bool AudioPlayback::IsRunning() const
{
	if (_OwnsOutput())
		return fLastRunning = !fOutput.IsPaused();
	_FallBackToClock();
	return fClock.IsRunning();
}

double AudioPlayback::Position() const
{
	if (_OwnsOutput())
		return fLastPosition = fOutput.Position();
	_FallBackToClock();
	return fClock.Position();
}

void AudioPlayback::Seek(double seconds)
{
	if (_OwnsOutput() && fOutput.Seek(seconds)) {
		fLastPosition = seconds;
		return;
	}
	_FallBackToClock();
	fClock.Seek(seconds);
}

void AudioPlayback::SetVolume(float volume)
{
	fVolume = volume;
	if (_OwnsOutput())
		fOutput.SetVolume(volume);
}

bool AudioPlayback::_OwnsOutput() const
{
	return fTrack != 0 && fOutput.Track() == fTrack;
}

void AudioPlayback::_FallBackToClock() const
{
	if (fTrack == 0 || fOutput.Track() == fTrack)
		return;
	// Another file took the output: go on from where this one was.
	fTrack = 0;
	fClock.Seek(fLastPosition);
	if (fLastRunning)
		fClock.Start();
}
