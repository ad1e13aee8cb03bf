/*
 * Reads audio headers on one worker thread and reports them in batches. Callers put jobs in a
 * queue under fLock; _Run takes them one by one, releases the lock and lets _RunJob list, read and
 * deliver. Cancel and Stop change state under the lock, which _Abandoned checks between files, so
 * a file being read is finished first.
 */
#include "AudioScanner.h"

AudioScanner::AudioScanner(BatchCallback callback, size_t batchSize,
                           std::chrono::milliseconds flushInterval)
    : fCallback(std::move(callback)), fBatchSize(batchSize == 0 ? 1 : batchSize),
      fFlushInterval(flushInterval)
{
	fWorker = std::thread(&AudioScanner::_Run, this);
}

AudioScanner::~AudioScanner()
{
	Shutdown();
}

void AudioScanner::Shutdown()
{
	// Without the stop first, join would wait for a worker asleep on fWake.
	Stop();
	if (fWorker.joinable())
		fWorker.join();
}

uint64_t AudioScanner::Enqueue(std::vector<std::string> files)
{
	return _Enqueue(Job{0, std::move(files), nullptr});
}

uint64_t AudioScanner::EnqueueListed(FileLister list)
{
	return _Enqueue(Job{0, {}, std::move(list)});
}

uint64_t AudioScanner::_Enqueue(Job job)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fStop)
		return 0;
	uint64_t id = fNextJob++;
	job.id = id;
	fJobs.push_back(std::move(job));
	fWake.notify_one();
	return id;
}

void AudioScanner::Cancel(uint64_t job)
{
	std::lock_guard<std::mutex> lock(fLock);
	bool queued = false;
	for (const Job& waiting : fJobs)
		queued = queued || waiting.id == job;
	// Ids neither queued nor running are ignored: _Run erases an id only after its job, so others
	// would stay in the set.
	if (queued || (job != 0 && job == fRunning))
		fCancelled.insert(job);
}

void AudioScanner::Stop()
{
	std::lock_guard<std::mutex> lock(fLock);
	fStop = true;
	fJobs.clear();
	fWake.notify_one();
	fIdle.notify_all();
}

void AudioScanner::WaitIdle()
{
	std::unique_lock<std::mutex> lock(fLock);
	fIdle.wait(lock, [this] { return fStop || (fJobs.empty() && !fBusy); });
}

bool AudioScanner::_Abandoned(uint64_t job)
{
	std::lock_guard<std::mutex> lock(fLock);
	return fStop || fCancelled.count(job) != 0;
}

void AudioScanner::_Run()
{
	for (;;) {
		Job job;
		{
			std::unique_lock<std::mutex> lock(fLock);
			fWake.wait(lock, [this] { return fStop || !fJobs.empty(); });
			if (fStop)
				break;
			job = std::move(fJobs.front());
			fJobs.pop_front();
			// Set under the same lock as the pop, so WaitIdle cannot see an empty queue and an
			// idle worker between the two.
			fBusy = true;
			fRunning = job.id;
		}
		_RunJob(job);
		{
			std::lock_guard<std::mutex> lock(fLock);
			fBusy = false;
			fRunning = 0;
			fCancelled.erase(job.id);
			if (fJobs.empty())
				fIdle.notify_all();
		}
	}
}

void AudioScanner::_RunJob(Job& job)
{
	using Clock = std::chrono::steady_clock;
	if (job.list && !_Abandoned(job.id))
		job.files = job.list([this, &job]() { return _Abandoned(job.id); });
	AudioScanBatch batch;
	batch.job = job.id;
	batch.found = job.files.size();
	Clock::time_point lastFlush = Clock::now();

	for (size_t i = 0; i < job.files.size(); i++) {
		if (_Abandoned(job.id))
			break;
		ScannedFile file;
		file.index = i;
		file.path = job.files[i];
		std::string error;
		file.info = ReadAudioFileInfo(file.path, &error);
		file.displayName = AudioDisplayName(file.path, file.info);
		if (!file.info.valid)
			file.problem = file.path + ": " + error;
		batch.files.push_back(std::move(file));
		batch.read = i + 1;

		// The last file is left for the final batch: with a batch size of 2 and no flush by time,
		// 5 files go out as 2, 2 and 1, and 4 as 2 and 2.
		bool more = i + 1 < job.files.size();
		if (more &&
		    (batch.files.size() >= fBatchSize || Clock::now() - lastFlush >= fFlushInterval)) {
			if (fCallback)
				fCallback(batch);
			batch.files.clear();
			lastFlush = Clock::now();
		}
	}
	batch.last = true;
	if (fCallback)
		fCallback(batch);
}
