#ifndef QUILLMERE_MEDIA_AUDIO_SCANNER_H
#define QUILLMERE_MEDIA_AUDIO_SCANNER_H

#include "AudioFileInfo.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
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

// Reads the headers and tags of lists of audio files on one worker thread, so
// that a host can list the files at once (from CollectAudioPaths) and fill in
// names, rates and lengths as they come.
//
// Threads: Enqueue, Stop, WaitIdle and the destructor may be called from any
// thread but the worker. The batch callback runs on the worker thread, with no
// lock of the scanner held; it may call Enqueue and Stop, but must not destroy
// the scanner. The destructor waits for a running callback, so it must not run
// while holding a lock that callback takes.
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
	// Stops and joins the worker.
	~AudioScanner();

	AudioScanner(const AudioScanner&) = delete;
	AudioScanner& operator=(const AudioScanner&) = delete;

	// Queues a job and returns its number (1, 2, ...); 0 once stopped. A job of
	// no files still gets its one last batch.
	uint64_t Enqueue(std::vector<std::string> files);

	// Abandons the job being read (its last batch is delivered with what was
	// read) and drops the queued ones; the worker ends after the file it is
	// reading. Later Enqueue calls return 0. Does not wait.
	void Stop();

	// Waits until every queued job is complete, or the scanner is stopped.
	void WaitIdle();

private:
	struct Job
	{
		uint64_t id;
		std::vector<std::string> files;
	};

	void _Run();
	void _RunJob(const Job& job);
	bool _Stopping();

	const BatchCallback fCallback;
	const size_t fBatchSize;
	const std::chrono::milliseconds fFlushInterval;

	std::mutex fLock;
	std::condition_variable fWake; // work queued or stop asked
	std::condition_variable fIdle; // queue drained
	std::deque<Job> fJobs;
	bool fBusy = false;
	bool fStop = false;
	uint64_t fNextJob = 1;
	std::thread fWorker;
};

#endif
