#include "Transport.h"

#include "PlaybackClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

Transport::SourceFactory sSourceFactory;

// How long the transport thread sleeps at most before looking at the
// position again: an audio output's position can lag behind the clock.
const double kMaxSleep = 0.25;

} // namespace

const char* PlaybackStateName(PlaybackState state)
{
	switch (state) {
	case kPlaybackPlaying:
		return "playing";
	case kPlaybackPaused:
		return "paused";
	case kPlaybackStopped:
		break;
	}
	return "stopped";
}

Transport::Transport(std::recursive_mutex& playlistLock, std::function<void()> entryEnded)
    : fLock(playlistLock), fEntryEnded(std::move(entryEnded))
{
}

Transport::~Transport()
{
	Shutdown();
}

void Transport::SetSourceFactory(SourceFactory factory)
{
	sSourceFactory = std::move(factory);
}

void Transport::Load(double length, const std::string* file)
{
	std::unique_ptr<PlaybackSource> source;
	if (file != nullptr && sSourceFactory)
		source = sSourceFactory(*file);
	if (!source)
		source = std::make_unique<PlaybackClock>();
	source->SetVolume(fVolume);
	fSource = std::move(source);
	fLength = length;
	if (fState == kPlaybackPlaying)
		fSource->Start();
	_Wake();
}

void Transport::Unload()
{
	fSource.reset();
	fLength = 0;
	fState = kPlaybackStopped;
	_Wake();
}

void Transport::Play()
{
	if (!fSource)
		return;
	fState = kPlaybackPlaying;
	fSource->Start();
	_EnsureThread();
	_Wake();
}

void Transport::Pause()
{
	if (fState != kPlaybackPlaying)
		return;
	fState = kPlaybackPaused;
	fSource->Pause();
	_Wake();
}

void Transport::Stop()
{
	if (fSource) {
		fSource->Pause();
		fSource->Seek(0);
	}
	fState = kPlaybackStopped;
	_Wake();
}

double Transport::Position() const
{
	if (!fSource)
		return 0;
	return std::clamp(fSource->Position(), 0.0, fLength);
}

void Transport::SetPosition(double seconds)
{
	if (!fSource || std::isnan(seconds))
		return;
	fSource->Seek(std::clamp(seconds, 0.0, fLength));
	_Wake();
}

void Transport::SetVolume(float volume)
{
	if (std::isnan(volume))
		return;
	fVolume = std::clamp(volume, 0.0f, 2.0f);
	if (fSource)
		fSource->SetVolume(fVolume);
}

void Transport::Shutdown()
{
	{
		std::lock_guard<std::recursive_mutex> lock(fLock);
		fQuit = true;
		fSource.reset();
		fState = kPlaybackStopped;
		fWake.notify_all();
	}
	if (fThread.joinable())
		fThread.join();
}

void Transport::_EnsureThread()
{
	if (!fThread.joinable() && !fQuit)
		fThread = std::thread(&Transport::_Run, this);
}

void Transport::_Wake()
{
	fWake.notify_all();
}

void Transport::_Run()
{
	std::unique_lock<std::recursive_mutex> lock(fLock);
	while (!fQuit) {
		if (fState != kPlaybackPlaying || !fSource) {
			fWake.wait(lock);
			continue;
		}
		double remaining = fLength - fSource->Position();
		if (remaining <= 0) {
			PlaybackSource* ended = fSource.get();
			fEntryEnded();
			// An end callback that loaded nothing new would leave the
			// finished entry playing forever.
			if (fSource.get() == ended && fState == kPlaybackPlaying)
				Stop();
			continue;
		}
		fWake.wait_for(lock, std::chrono::duration<double>(std::min(remaining, kMaxSleep)));
	}
}
