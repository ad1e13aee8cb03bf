#ifndef QUILLMERE_MEDIA_AUDIO_SCANNER_H
#define QUILLMERE_MEDIA_AUDIO_SCANNER_H

#include "AudioFileInfo.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The outcome of reading one file of a job.
struct ScannedFile
{
	size_t index = 0; // position of the file in the job's list
	std::string path;
	AudioFileInfo info;      // info.valid is false when the file could not be read
	std::string displayName; // AudioDisplayName(path, info)
	std::string problem;     // "path: reason" when the file could not be read
};

// A batch of results of one job, in the job's order, with its progress.
struct AudioScanBatch
{
	uint64_t job = 0;
	std::vector<ScannedFile> files;
	size_t read = 0;   // files of the job read so far, these included
	size_t found = 0;  // files in the job
	bool last = false; // the job is complete (or was abandoned by Stop)
};

// Reads the headers and tags of lists of audio files on one worker thread
// (with up to three helper threads that read a few files each alongside it,
// the results in order all the same), so
// that a host can list the files at once (from CollectAudioPaths), or have the
// worker list them, and fill in names, rates and lengths as they come.
//
// Threads: Enqueue, Cancel, Stop, WaitIdle, Shutdown and the destructor may be
// called from any thread but the worker (Shutdown and the destructor by one
// thread at a time). The batch callback runs on the worker thread, with no
// lock of the scanner held; it may call Enqueue, Cancel and Stop, but must not
// destroy the scanner. Shutdown and the destructor wait for a running
// callback, so they must not run while holding a lock that callback takes.
//
// Jobs run one after the other in the order enqueued. Memory stays bounded by
// the files of the queued jobs: results are handed over batch by batch, a batch
// holding at most batchSize files and waiting at most flushInterval before it
// is delivered (a job of slow files still shows progress).
class AudioScanner
{
public:
	using BatchCallback = std::function<void(const AudioScanBatch& batch)>;

	explicit AudioScanner(BatchCallback callback, size_t batchSize = 256,
	                      std::chrono::milliseconds flushInterval = std::chrono::milliseconds(100));
	// Stops and joins the worker (Shutdown).
	~AudioScanner();

	AudioScanner(const AudioScanner&) = delete;
	AudioScanner& operator=(const AudioScanner&) = delete;

	// Queues a job and returns its number (1, 2, ...); 0 once stopped. A job of
	// no files still gets its one last batch.
	uint64_t Enqueue(std::vector<std::string> files);
	// The same for files that the worker lists when the job begins (walking a
	// large folder takes a while too); list is not called for a job that is
	// cancelled or dropped before it begins. It is handed a test that turns
	// true once the job is abandoned (Cancel, Stop), so that a long listing
	// ends early too.
	using FileLister =
	    std::function<std::vector<std::string>(const std::function<bool()>& abandoned)>;
	uint64_t EnqueueListed(FileLister list);
	// The same for a listing that hands out each file as it finds it (a
	// playlist file of a million lines): it runs on a thread of its own while
	// the worker reads what it has found so far, so that the first files are
	// read at once; found waits while the files listed and not yet read are
	// kMaxStreamedAhead, so memory stays bounded. A batch's `found` is the
	// count listed so far.
	using FileStreamer = std::function<void(const std::function<bool()>& abandoned,
	                                        const std::function<void(std::string path)>& found)>;
	uint64_t EnqueueStreamed(FileStreamer list);
	static constexpr size_t kMaxStreamedAhead = 65536;

	// Abandons one job: a queued one is passed over and the one being read ends
	// after the file it is reading; either way its last batch is delivered,
	// with what was read. A job that is complete is left alone. Does not wait.
	void Cancel(uint64_t job);

	// Abandons the job being read (its last batch is delivered with what was
	// read) and drops the queued ones; the worker ends after the file it is
	// reading. Later Enqueue calls return 0. Does not wait.
	void Stop();

	// Waits until every queued job is complete, or the scanner is stopped.
	void WaitIdle();

	// Stops and waits for the worker to end, a running callback included; no
	// callback runs once it returns. Not to be called from the callback.
	void Shutdown();

private:
	struct Job
	{
		uint64_t id;
		std::vector<std::string> files;
		FileLister list;       // gives the files when set
		FileStreamer streamer; // hands them out, on a thread of its own, when set
	};
	// Where a job's files come from, in order.
	class Feed;
	// The threads that read a round of files together with the worker.
	class Readers;
	// Reads the files whose paths are set, in parallel; a file left unread
	// because the job was abandoned meanwhile has no info and no problem.
	// Returns how many files from the first were read.
	size_t _ReadRound(uint64_t job, std::vector<ScannedFile>& files);

	uint64_t _Enqueue(Job job);
	void _Run();
	void _RunJob(Job& job);
	// True when the job is to end now: stopped, or cancelled.
	bool _Abandoned(uint64_t job);

	const BatchCallback fCallback;
	const size_t fBatchSize;
	const std::chrono::milliseconds fFlushInterval;

	std::mutex fLock;
	std::condition_variable fWake; // work queued or stop asked
	std::condition_variable fIdle; // queue drained
	std::deque<Job> fJobs;
	bool fBusy = false;
	uint64_t fRunning = 0;         // the job being read, 0 when none
	std::set<uint64_t> fCancelled; // queued or running jobs that Cancel ended
	bool fStop = false;
	uint64_t fNextJob = 1;
	std::unique_ptr<Readers> fReaders; // made by the worker for its first job
	std::thread fWorker;
};

#endif
