#ifndef QUILLMERE_MEDIA_AUDIO_OUTPUT_H
#define QUILLMERE_MEDIA_AUDIO_OUTPUT_H

#include "AudioVolume.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Plays audio files one after another on the default audio output through
// SDL2: libsndfile decodes into float samples, libsamplerate converts them to
// the device's rate (files at the device's rate pass unchanged), their
// channels are mapped onto the device's, and the volume (VolumeLimiter) is
// applied just before the samples reach the device, so a change is heard at
// the next device buffer. A file queued behind the current one follows its
// last frame in the same device buffer, with no gap. The position is counted
// from the frames handed to the device, not from a clock, so it stands still
// while the device does not play.
//
// Threads: Open and Close belong to the owner of the output (one host thread,
// the one that also brings up SDL's other subsystems, since SDL's start-up is
// not thread-safe); every other method may be called from any host thread at
// any time. They share one internal lock with SDL's audio thread, held for
// microseconds per call (Start opens its file before taking it,
// StartInBackground and QueueInBackground have the notifier thread open it;
// Seek holds it while libsndfile seeks). SDL's audio thread runs the sample
// callback, which decodes and converts under that lock. The end callback runs
// on a notifier thread of the output's own, with no lock of the output held:
// it may call any method except Open, Close and the destructor (starting the
// next file from it is allowed). Close waits for a running end callback, so
// it must not be called while holding a lock that callback takes. The sample
// tap runs on SDL's audio thread, also with no lock held; it must be quick
// and must not call the output.
class AudioOutput
{
public:
	// Called once when a track has delivered its last frame, whether or not a
	// queued track went on from it. track is the number Track() gave for it;
	// a host that started another file meanwhile compares it with Track() and
	// ignores a stale end.
	using EndCallback = std::function<void(uint64_t track)>;
	// Sees the samples of the track as they go to the device, after volume:
	// count floats, interleaved in channels. For level meters and tests.
	using SampleTap = std::function<void(const float* samples, size_t count, int channels)>;
	// Told "path: reason", on the output's thread, when a file started in
	// the background cannot be played (it became a pipe, or a format the
	// output cannot take, after it was added): its playback goes on on the
	// clock, and the host says why.
	using ProblemCallback = std::function<void(const std::string& problem)>;

	struct Options
	{
		// SDL's "dummy" (and "disk") drivers have no device behind them: Open
		// refuses them so that a host without sound falls back to its clock.
		// Tests allow them; the dummy driver consumes samples in real time.
		bool allowDummyDriver = false;
		int rate = 48000; // asked for; the device may choose another
		int channels = 2; // likewise
		int bufferFrames = 1024;
	};

	AudioOutput();
	// Closes the output.
	~AudioOutput();

	AudioOutput(const AudioOutput&) = delete;
	AudioOutput& operator=(const AudioOutput&) = delete;

	// Opens the default output device and starts its audio thread, playing
	// silence until a file is started. Returns false when there is no output
	// (no driver, no device, or a dummy driver not allowed) and sets error to
	// one line saying so ("no audio output device: ..."). True when already open.
	bool Open(const Options& options, std::string* error);
	// Stops the current file, closes the device and joins the threads.
	void Close();
	bool IsOpen() const;
	// The SDL driver in use ("alsa", "pulseaudio", "dummy"); empty when closed.
	std::string DriverName() const;
	int DeviceRate() const;
	int DeviceChannels() const;

	void SetEndCallback(EndCallback callback);
	void SetProblemCallback(ProblemCallback callback);
	void SetSampleTap(SampleTap tap);

	// Opens the file and plays it from startSeconds (clamped to its length),
	// replacing the current one; clears the paused state. On failure (not
	// open, unreadable file) returns false, sets error and leaves the current
	// file playing.
	bool Start(const std::string& path, double startSeconds, std::string* error);
	// The same without waiting for the file: it is opened, and its header
	// read, on the output's notifier thread, so that a caller holding a lock
	// (a playlist's) never waits for a disk. Returns the new track's number
	// (0 when the output is not open), which Track() gives at once; until the
	// file plays, Position() stays where it starts and Seek moves that start.
	// When the file cannot be played, Track() becomes 0 (the caller goes on
	// without the output). The device plays silence meanwhile.
	uint64_t StartInBackground(const std::string& path, double startSeconds);
	// Queues a file to follow track `after` without a gap: it is opened on
	// the notifier thread, and once `after` has delivered its last frame the
	// queued file's first frame follows in the same device buffer and it
	// becomes the current track (Track() gives its number; the end callback
	// reports `after`). Replaces a file queued before. Returns the queued
	// track's number, or 0 when `after` is not the current track. A queued
	// file that cannot be played is dropped (IsQueued turns false), and one
	// still being opened when `after` ends follows as soon as it is open.
	uint64_t QueueInBackground(const std::string& path, uint64_t after);
	// Drops the queued track when it is that one.
	void Unqueue(uint64_t track);
	// Whether track is queued (not yet playing).
	bool IsQueued(uint64_t track) const;

	// What opening a track's file found: its header as it is now.
	struct OpenedFile
	{
		int rate = 0;
		int channels = 0;
		int64_t frames = 0; // 0 when the header does not say
		int64_t size = 0;   // bytes
	};
	// Fills *file once the track (current or queued) is open; false before,
	// or for a track the output no longer plays. (A file that cannot be
	// opened goes to the problem callback.)
	bool OpenedFileOf(uint64_t track, OpenedFile* file) const;
	// Drops the current file (or the one being opened) and the queued one;
	// the device plays silence.
	void Stop();

	void Pause();
	void Resume();
	bool IsPaused() const;

	// Moves to seconds (clamped to the file's length); false without a file or
	// when the format cannot seek. A seek after the end plays again from there.
	bool Seek(double seconds);

	// 0 silence, 1 unchanged, 2 twice the amplitude, limited (VolumeLimiter).
	void SetVolume(float volume);
	float Volume() const;

	// Seconds into the current file reached by the frames delivered to the
	// device; the length of the file once it has ended; 0 without a file.
	double Position() const;
	// Length of the current file in seconds; 0 without a file or when unknown.
	double Duration() const;
	// True from the moment the current file has delivered its last frame
	// until Start, Seek or Stop.
	bool HasEnded() const;
	bool HasTrack() const;
	// A number, new at each Start, naming the current file; 0 before any.
	uint64_t Track() const;
	// How many times the device has asked for samples since Open: tells that
	// the device is alive, and lets a test wait for the device to have run.
	uint64_t DeviceCallbacks() const;

private:
	struct TrackState;

	// Opens the file for the device and seeks to *startSeconds (clamped, or
	// 0 where the file cannot seek); NULL with the error on failure.
	static std::unique_ptr<TrackState> _OpenTrack(const std::string& path, double* startSeconds,
	                                              int deviceRate, int deviceChannels,
	                                              std::string* error);
	// Forgets the current track, the one being opened and the queued one
	// (under fLock), handing what was open to *retired to be closed without
	// the lock: the one place a track is reset.
	void _ResetTrack(std::vector<std::unique_ptr<TrackState>>* retired);
	void _OpenRequested(std::unique_lock<std::mutex>& lock);
	void _OpenQueued(std::unique_lock<std::mutex>& lock);
	// The queued track becomes the current one (under fLock); the one that
	// ended is closed by the notifier.
	void _FollowOn();
	// A file asked for by StartInBackground is being opened (under fLock).
	bool _IsOpening() const;
	static void _AudioCallback(void* output, uint8_t* stream, int length);
	void _Fill(float* out, size_t frames);
	void _NotifierLoop();

	mutable std::mutex fLock;
	std::condition_variable fNotify; // an end to report, a file to open or close, or quit

	// Set by Open and Close under fLock; fDevice is touched only by them.
	uint32_t fDevice = 0;
	bool fOpen = false;
	std::string fDriver;
	int fDeviceRate = 0;
	int fDeviceChannels = 0;
	std::thread fNotifier;
	bool fQuit = false;

	uint64_t fLastTrack = 0; // the number given last
	std::unique_ptr<TrackState> fTrack;
	uint64_t fTrackId = 0;      // the current track's number, 0 when none
	std::string fOpening;       // the file the notifier is to open, until it takes it
	uint64_t fOpeningTrack = 0; // the track being opened, 0 when none
	double fBase = 0.0;         // seconds at which the count of delivered frames started
	uint64_t fDelivered = 0;    // device frames delivered since then
	bool fPaused = false;
	bool fEnded = false;
	// The queued track: its number (0 when none), the file while it waits
	// to be opened, and the track once open.
	uint64_t fQueuedId = 0;
	std::string fQueuedPath;
	std::unique_ptr<TrackState> fQueued;
	// Tracks that ended in the device's callback, closed by the notifier.
	std::vector<std::unique_ptr<TrackState>> fRetired;
	std::vector<uint64_t> fEndsPending; // ends the notifier has to report
	float fVolume = 1.0f;
	std::unique_ptr<VolumeLimiter> fLimiter; // made by Open for the device
	std::vector<float> fTrackFrames;         // the callback's scratch space
	EndCallback fEndCallback;
	ProblemCallback fProblemCallback;
	std::shared_ptr<const SampleTap> fTap;
	std::atomic<uint64_t> fCallbacks{0};
};

#endif
