#ifndef PLAYER_PLAYLIST_LOADER_H
#define PLAYER_PLAYLIST_LOADER_H

#include "AudioScanner.h"
#include "FileLoadResult.h"

#include <PlaylistPtr.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// Adds the audio files named by a path (a file, a folder, a .m3u playlist) to
// a playlist in the background. The files are listed and read on one worker
// thread (AudioScanner); each batch read is added in one go, with one
// entries-added notification, every entry named after its file; the entries
// whose title and artist tags give another name are then renamed, with one
// names-changed notification for the batch. A file that cannot be read is
// left out and named among the problems. Progress goes to the given output
// (LoadProgress).
//
// Threads: Load and Stop may be called from any thread; Shutdown and the
// destructor by the owner, never from a done callback nor with a playlist's
// lock held. Loads run one after the other in the order asked. The
// playlist's lock is taken only to add and to rename, never while a file is
// read. A load whose playlist is deleted ends at its next batch without
// touching the playlist again (PlaylistPtr keeps the object, and its Lock()
// fails).
class PlaylistLoader
{
public:
	// Runs once per load, when it has ended: on the worker thread; on the
	// thread that shuts the loader down for a load that had not begun; at
	// once, on the caller's thread, for a load asked for after Stop.
	typedef std::function<void(const FileLoadResult& result)> Done;

	// progress: where loads tell how far they got (NULL for nowhere); redrawn
	// in place when it is a terminal. The batch size and interval are the
	// scanner's.
	explicit PlaylistLoader(
	    FILE* progress, size_t batchSize = 256,
	    std::chrono::milliseconds flushInterval = std::chrono::milliseconds(100));
	// Shuts down.
	~PlaylistLoader();

	PlaylistLoader(const PlaylistLoader&) = delete;
	PlaylistLoader& operator=(const PlaylistLoader&) = delete;

	// Whether the progress is redrawn in place (its output reaches a
	// terminal, through a filter perhaps); by default when the output is
	// one. Before the first Load.
	void SetProgressInPlace(bool inPlace) { fProgressInPlace = inPlace; }

	// Queues the load and returns; done gets the result. Once stopped, done
	// runs at once with nothing added.
	void Load(const PlaylistPtr& playlist, const std::string& path, Done done);

	// Abandons the load being read after the file it is reading, and every
	// later one (their done runs in Shutdown). Does not wait.
	void Stop();
	// Stops, waits for the worker to end, and ends the loads that had not
	// begun. Nothing is added after it returns.
	void Shutdown();

private:
	struct Job;

	void _HandleBatch(const AudioScanBatch& batch);
	// False once the playlist is deleted.
	bool _AddFiles(Job& job, const std::vector<ScannedFile>& files);
	void _Finish(Job& job);

	FILE* const fProgress;
	bool fProgressInPlace;
	std::mutex fLock;
	std::map<uint64_t, std::shared_ptr<Job>> fJobs; // by scanner job, until their last batch
	// Last, so that its worker starts once the rest is built.
	AudioScanner fScanner;
};

#endif
