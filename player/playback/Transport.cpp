#include "Transport.h"

#include "PlaybackClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

namespace {

Transport::SourceFactory sSourceFactory;

// The live transports, for WakeAll.
std::mutex sTransportsLock;
std::set<Transport*> sTransports;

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

Transport::Transport(EntryEnded entryEnded, FileOpened fileOpened)
    : fEntryEnded(std::move(entryEnded)), fFileOpened(std::move(fileOpened))
{
	std::lock_guard<std::mutex> lock(sTransportsLock);
	sTransports.insert(this);
}

Transport::~Transport()
{
	{
		std::lock_guard<std::mutex> lock(sTransportsLock);
		sTransports.erase(this);
	}
	Shutdown();
}

void Transport::SetSourceFactory(SourceFactory factory)
{
	sSourceFactory = std::move(factory);
}

void Transport::WakeAll()
{
	std::lock_guard<std::mutex> lock(sTransportsLock);
	for (Transport* transport : sTransports) {
		// Taken and let go, so that a thread between its look and its wait
		// does not miss the wake.
		{
			std::lock_guard<std::mutex> held(transport->fLock);
		}
		transport->fWake.notify_all();
	}
}

std::unique_ptr<PlaybackSource> Transport::_MakeSource(const Slot& slot) const
{
	std::unique_ptr<PlaybackSource> source;
	if (slot.isFile && sSourceFactory)
		source = sSourceFactory(slot.file);
	if (!source)
		source = std::make_unique<PlaybackClock>();
	source->SetVolume(fVolume);
	return source;
}

void Transport::Load(int32_t entry, double length, const std::string* file)
{
	std::lock_guard<std::mutex> lock(fLock);
	// The old sources go first: they give the audio output up before the
	// new one takes it.
	fNext = Slot();
	fLoaded.source.reset();
	fLoaded.entry = entry;
	fLoaded.length = length;
	fLoaded.isFile = file != nullptr;
	fLoaded.file = file != nullptr ? *file : std::string();
	fLoaded.following = false;
	fLoaded.source = _MakeSource(fLoaded);
	fLoadNumber++;
	// What was queued followed the entry loaded before; the owner queues
	// what follows this one.
	if (fState == kPlaybackPlaying)
		fLoaded.source->Start();
	fWake.notify_all();
}

void Transport::Queue(int32_t entry, double length, const std::string* file)
{
	std::lock_guard<std::mutex> lock(fLock);
	const std::string path = file != nullptr ? *file : std::string();
	if (entry == fNext.entry && fNext.length == length && fNext.isFile == (file != nullptr) &&
	    fNext.file == path)
		return;
	fNext = Slot();
	if (entry < 0)
		return;
	fNext.entry = entry;
	fNext.length = length;
	fNext.isFile = file != nullptr;
	fNext.file = path;
	fNext.source = _MakeSource(fNext);
	_Prepare();
}

void Transport::Unload()
{
	std::lock_guard<std::mutex> lock(fLock);
	fNext = Slot();
	fLoaded = Slot();
	fLoadNumber++;
	fState = kPlaybackStopped;
	fWake.notify_all();
}

bool Transport::HasEntry() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fLoaded.source != nullptr;
}

int32_t Transport::Entry() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fLoaded.entry;
}

int32_t Transport::QueuedEntry() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fNext.entry;
}

uint64_t Transport::LoadNumber() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fLoadNumber;
}

void Transport::Play()
{
	std::lock_guard<std::mutex> lock(fLock);
	if (!fLoaded.source)
		return;
	// Already playing (Load started it): a second start would open its file
	// again, and say again why it cannot be played.
	if (fState != kPlaybackPlaying || !fLoaded.source->IsRunning())
		fLoaded.source->Start();
	fState = kPlaybackPlaying;
	_Prepare();
	_EnsureThread();
	fWake.notify_all();
}

void Transport::Pause()
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fState != kPlaybackPlaying)
		return;
	fState = kPlaybackPaused;
	fLoaded.source->Pause();
	fWake.notify_all();
}

void Transport::Stop()
{
	std::lock_guard<std::mutex> lock(fLock);
	_StopLocked();
}

void Transport::_StopLocked()
{
	if (fLoaded.source) {
		fLoaded.source->Pause();
		fLoaded.source->Seek(0);
	}
	fState = kPlaybackStopped;
	fWake.notify_all();
}

PlaybackState Transport::State() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fState;
}

double Transport::Position() const
{
	std::lock_guard<std::mutex> lock(fLock);
	if (!fLoaded.source)
		return 0;
	return std::clamp(fLoaded.source->Position(), 0.0, fLoaded.length);
}

void Transport::SetPosition(double seconds)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (!fLoaded.source || std::isnan(seconds))
		return;
	fLoaded.source->Seek(std::clamp(seconds, 0.0, fLoaded.length));
	fWake.notify_all();
}

double Transport::Length() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fLoaded.length;
}

float Transport::Volume() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fVolume;
}

void Transport::SetVolume(float volume)
{
	if (std::isnan(volume))
		return;
	std::lock_guard<std::mutex> lock(fLock);
	fVolume = std::clamp(volume, 0.0f, 2.0f);
	if (fLoaded.source)
		fLoaded.source->SetVolume(fVolume);
	if (fNext.source)
		fNext.source->SetVolume(fVolume);
}

void Transport::Shutdown()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fQuit = true;
		fNext = Slot();
		fLoaded = Slot();
		fState = kPlaybackStopped;
		fWake.notify_all();
	}
	if (fThread.joinable())
		fThread.join();
}

// While the loaded entry plays, the one queued is made ready to begin
// the moment it ends.
void Transport::_Prepare()
{
	if (fState != kPlaybackPlaying || !fLoaded.source || !fNext.source || fNext.following)
		return;
	fNext.following = fNext.source->FollowOn(*fLoaded.source);
}

void Transport::_ReportFiles(std::unique_lock<std::mutex>& lock)
{
	for (Slot* slot : {&fLoaded, &fNext}) {
		PlaybackFile file;
		if (!slot->source || !slot->source->TakeFile(&file))
			continue;
		// The file as it is now gives the entry's length.
		if (file.rate > 0 && file.frames > 0)
			slot->length = file.frames / double(file.rate);
		if (!fFileOpened)
			continue;
		const int32_t entry = slot->entry;
		lock.unlock();
		fFileOpened(entry, file);
		lock.lock();
		// The slots may have changed meanwhile; the rest is seen next time.
		return;
	}
}

void Transport::_EnsureThread()
{
	if (!fThread.joinable() && !fQuit)
		fThread = std::thread(&Transport::_Run, this);
}

void Transport::_Run()
{
	std::unique_lock<std::mutex> lock(fLock);
	while (!fQuit) {
		_ReportFiles(lock);
		if (fQuit)
			break;
		if (fState != kPlaybackPlaying || !fLoaded.source) {
			fWake.wait(lock);
			continue;
		}
		const bool begun = fNext.source && fNext.following && fNext.source->HasBegun();
		const double remaining = fLoaded.length - fLoaded.source->Position();
		if (!begun && remaining > 0) {
			fWake.wait_for(lock, std::chrono::duration<double>(std::min(remaining, kMaxSleep)));
			continue;
		}

		// The loaded entry has ended: the queued one goes on from it.
		const uint64_t load = fLoadNumber;
		int32_t playing = -1;
		if (fNext.source) {
			// The source that ended goes first: one that still holds the
			// audio output gives it up before the next one starts on it.
			fLoaded.source.reset();
			fLoaded = std::move(fNext);
			fNext = Slot();
			if (!begun) {
				// Started here, late by what the wait overshot: on the clock
				// that time counts as played.
				if (!fLoaded.following && remaining < 0)
					fLoaded.source->Seek(std::min(-remaining, fLoaded.length));
				fLoaded.source->Start();
			}
			fLoaded.following = false;
			playing = fLoaded.entry;
		} else {
			_StopLocked();
		}
		// The owner is told without the lock: it answers by calling the
		// transport under its own lock (the next entry to queue).
		lock.unlock();
		fEntryEnded(load, playing);
		lock.lock();
	}
}
