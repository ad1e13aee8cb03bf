#ifndef PLAYER_TRANSPORT_H
#define PLAYER_TRANSPORT_H

#include "PlaybackSource.h"

#include <condition_variable>
#include <cstdint>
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

// The playback of one playlist: which entry is loaded, which one follows
// it, whether it plays, its position and the volume. An entry plays through
// a source made by the source factory (an audio output for files, when
// there is one) or through the clock. The entry that follows is prepared
// while the loaded one plays, so that it begins the moment the loaded one
// ends (on an audio output, in the same device buffer); the transport then
// loads it itself. A thread of its own notices each end and tells the
// owner, with no lock held, which entry plays now.
//
// Threads: every method may be called from any thread; they take the
// transport's own lock, which guards everything here. The owner calls them
// with its own lock held (a playlist's), never the reverse: the transport
// never calls its owner with its lock held, and never takes the owner's
// lock. The end callback runs on the transport thread with no lock held.
// Shutdown and the destructor must not be called from the end callback.
class Transport
{
public:
	// Makes the source that plays the audio file at a path; NULL lets the
	// clock play it.
	typedef std::function<std::unique_ptr<PlaybackSource>(const std::string& path)> SourceFactory;
	// An entry has ended. `load` is the Load() number current when it
	// ended, to tell a stale end from one the owner has not seen; `playing`
	// the entry that followed and plays now, -1 when playback stopped.
	typedef std::function<void(uint64_t load, int32_t playing)> EntryEnded;
	// An entry's file was opened to play it: what it found, so that the
	// owner refreshes what it knows of the file.
	typedef std::function<void(int32_t entry, const PlaybackFile& file)> FileOpened;

	explicit Transport(EntryEnded entryEnded, FileOpened fileOpened = nullptr);
	~Transport();

	// Chooses how file entries play from now on, for every transport; set
	// once at start-up, before any playlist plays.
	static void SetSourceFactory(SourceFactory factory);
	// Wakes every transport to look at its position again (the audio
	// output calls it when a file has ended).
	static void WakeAll();

	// Loads an entry of `length` seconds at position 0, keeping the state: a
	// playing transport plays the new entry, a paused one stays paused on
	// it. `file` is the entry's audio file, NULL for a virtual entry.
	// Each call gives a new LoadNumber().
	void Load(int32_t entry, double length, const std::string* file);
	// The entry to play when the loaded one ends (entry < 0: none). Nothing
	// happens when it is the one already queued.
	void Queue(int32_t entry, double length, const std::string* file);
	// Forgets the loaded and the queued entry and stops.
	void Unload();
	bool HasEntry() const;
	// The loaded entry, -1 when none.
	int32_t Entry() const;
	int32_t QueuedEntry() const;
	uint64_t LoadNumber() const;

	void Play();
	void Pause();
	void Stop();
	PlaybackState State() const;

	// Seconds, 0 .. the entry's length.
	double Position() const;
	void SetPosition(double seconds);
	double Length() const;

	float Volume() const;
	// 0 .. 2; NaN is ignored.
	void SetVolume(float volume);

	// Ends the transport thread; playback stops.
	void Shutdown();

private:
	struct Slot
	{
		int32_t entry = -1;
		double length = 0;
		bool isFile = false;
		std::string file;
		std::unique_ptr<PlaybackSource> source;
		bool following = false; // the source will begin by itself
	};

	// Under fLock.
	std::unique_ptr<PlaybackSource> _MakeSource(const Slot& slot) const;
	void _Prepare();
	void _StopLocked();
	void _EnsureThread();
	void _Run();

	// On the transport thread, without the lock: tells the owner what the
	// sources found when they opened their files.
	void _ReportFiles(std::unique_lock<std::mutex>& lock);

	EntryEnded fEntryEnded;
	FileOpened fFileOpened;
	mutable std::mutex fLock;
	std::condition_variable fWake;
	std::thread fThread;
	bool fQuit = false;

	Slot fLoaded;
	Slot fNext;
	uint64_t fLoadNumber = 0;
	PlaybackState fState = kPlaybackStopped;
	float fVolume = 1;
};

#endif
