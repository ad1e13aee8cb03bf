#ifndef PLAYER_TRANSPORT_H
#define PLAYER_TRANSPORT_H

#include "PlaybackSource.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

enum PlaybackState
{
	kPlaybackStopped,
	kPlaybackPlaying,
	kPlaybackPaused
};

const char* PlaybackStateName(PlaybackState state);

// The playback of one playlist: which entry is loaded, whether it plays,
// its position and the volume. A loaded entry plays through a source made
// by the source factory (an audio output for files, when there is one) or
// through the clock. A thread of its own notices the end of the entry and
// calls the end callback, which loads the next one.
//
// Threads: every method but the constructor, the destructor and Shutdown is
// called with the playlist's lock (the mutex given to the constructor)
// held. The transport thread takes that lock only while it checks the
// position and runs the end callback; it sleeps without it. Shutdown and
// the destructor must be called without the lock held.
class Transport
{
public:
	// Makes the source that plays the audio file at a path; NULL lets the
	// clock play it.
	typedef std::function<std::unique_ptr<PlaybackSource>(const std::string& path)> SourceFactory;

	Transport(std::recursive_mutex& playlistLock, std::function<void()> entryEnded);
	~Transport();

	// Chooses how file entries play from now on, for every transport; set
	// once at start-up, before any playlist plays.
	static void SetSourceFactory(SourceFactory factory);

	// Loads an entry of `length` seconds at position 0, keeping the state: a
	// playing transport plays the new entry, a paused one stays paused on
	// it. `file` is the entry's audio file, NULL for a virtual entry.
	void Load(double length, const std::string* file);
	// Forgets the loaded entry and stops.
	void Unload();
	bool HasEntry() const { return fSource != nullptr; }

	void Play();
	void Pause();
	void Stop();
	PlaybackState State() const { return fState; }

	// Seconds, 0 .. the entry's length.
	double Position() const;
	void SetPosition(double seconds);
	double Length() const { return fLength; }

	float Volume() const { return fVolume; }
	// 0 .. 2; NaN is ignored.
	void SetVolume(float volume);

	// Ends the transport thread; playback stops.
	void Shutdown();

private:
	void _EnsureThread();
	void _Wake();
	void _Run();

	std::recursive_mutex& fLock;
	std::function<void()> fEntryEnded;
	std::condition_variable_any fWake;
	std::thread fThread;
	bool fQuit = false;

	std::unique_ptr<PlaybackSource> fSource;
	double fLength = 0;
	PlaybackState fState = kPlaybackStopped;
	float fVolume = 1;
};

#endif
