#include "AudioPlayback.h"

#include "AudioOutput.h"

#include <algorithm>
#include <cstdint>

AudioPlayback::AudioPlayback(AudioOutput& output, const std::string& path)
    : fOutput(output), fPath(path)
{
}

AudioPlayback::~AudioPlayback()
{
	if (_OwnsOutput())
		fOutput.Stop();
	else if (fTrack != 0)
		fOutput.Unqueue(fTrack);
}

void AudioPlayback::Start()
{
	if (_OwnsOutput() || _IsQueued()) {
		// Queued: it follows the file before it as soon as it is open.
		fOutput.Resume();
		fLastRunning = true;
		return;
	}
	_FallBackToClock();
	// Opened on the output's thread: a slow disk must not hold the
	// transport's lock. A file the output then cannot play makes the output
	// drop the track, and this goes on on the clock.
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
	if (_IsQueued())
		return false;
	_FallBackToClock();
	return fClock.IsRunning();
}

double AudioPlayback::Position() const
{
	if (_OwnsOutput())
		return fLastPosition = fOutput.Position();
	if (_IsQueued())
		return 0;
	_FallBackToClock();
	return fClock.Position();
}

void AudioPlayback::Seek(double seconds)
{
	if (_OwnsOutput() && fOutput.Seek(seconds)) {
		fLastPosition = seconds;
		return;
	}
	if (_IsQueued()) {
		// From the start of the file or not at all: it begins where it
		// would have anyway when the seek is to its start.
		if (seconds <= 0)
			return;
		fOutput.Unqueue(fTrack);
		fTrack = 0;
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

bool AudioPlayback::FollowOn(const PlaybackSource& playing)
{
	const AudioPlayback* previous = dynamic_cast<const AudioPlayback*>(&playing);
	if (previous == nullptr || !previous->_OwnsOutput() || fTrack != 0)
		return false;
	fTrack = fOutput.QueueInBackground(fPath, previous->fTrack);
	// Not running until it begins: dropped from the queue (a file that
	// cannot be opened), it waits on its clock for the transport to start it.
	fLastPosition = 0;
	fLastRunning = false;
	return fTrack != 0;
}

bool AudioPlayback::HasBegun() const
{
	return _OwnsOutput();
}

bool AudioPlayback::TakeFile(PlaybackFile* file)
{
	AudioOutput::OpenedFile opened;
	if (fFileTaken || fTrack == 0 || !fOutput.OpenedFileOf(fTrack, &opened))
		return false;
	fFileTaken = true;
	*file = PlaybackFile();
	file->rate = float(opened.rate);
	file->frames = uint32_t(std::min<int64_t>(opened.frames, UINT32_MAX));
	file->channels = opened.channels;
	file->size = opened.size;
	return true;
}

bool AudioPlayback::_OwnsOutput() const
{
	return fTrack != 0 && fOutput.Track() == fTrack;
}

bool AudioPlayback::_IsQueued() const
{
	return fTrack != 0 && fOutput.IsQueued(fTrack);
}

void AudioPlayback::_FallBackToClock() const
{
	if (fTrack == 0 || fOutput.Track() == fTrack || fOutput.IsQueued(fTrack))
		return;
	// Another file took the output: go on from where this one was.
	fTrack = 0;
	fClock.Seek(fLastPosition);
	if (fLastRunning)
		fClock.Start();
}
