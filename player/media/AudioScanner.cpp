#include "AudioScanner.h"

#include <algorithm>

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
	Stop();
	if (fWorker.joinable())
		fWorker.join();
}

uint64_t AudioScanner::Enqueue(std::vector<std::string> files)
{
	return _Enqueue(Job{0, std::move(files), nullptr, nullptr});
}

uint64_t AudioScanner::EnqueueListed(FileLister list)
{
	return _Enqueue(Job{0, {}, std::move(list), nullptr});
}

uint64_t AudioScanner::EnqueueStreamed(FileStreamer list)
{
	return _Enqueue(Job{0, {}, nullptr, std::move(list)});
}

// A job's files in order: from its list, or from a streamer running on a
// thread of its own (started by the constructor, joined by the destructor).
// Used by the worker; the streamer's thread only calls _Found.
class AudioScanner::Feed
{
public:
	using Clock = std::chrono::steady_clock;

	enum Result
	{
		kFile,
		kNotYet, // nothing before the deadline, more may come
		kEnd
	};

	Feed(AudioScanner& scanner, Job& job) : fJob(job)
	{
		if (!job.streamer)
			return;
		fStreaming = true;
		const uint64_t id = job.id;
		fLister = std::thread([this, &scanner, id]() {
			auto abandoned = [this, &scanner, id]() { return _Closed() || scanner._Abandoned(id); };
			fJob.streamer(abandoned, [this, &abandoned](std::string path) {
				std::unique_lock<std::mutex> lock(fLock);
				// Memory stays bounded however far the listing runs ahead.
				while (fPending.size() >= kMaxStreamedAhead && !fClosed) {
					fChanged.wait_for(lock, std::chrono::milliseconds(20));
					lock.unlock();
					const bool gone = abandoned();
					lock.lock();
					if (gone)
						return;
				}
				if (fClosed)
					return;
				fPending.push_back(std::move(path));
				fListed++;
				fChanged.notify_all();
			});
			std::lock_guard<std::mutex> lock(fLock);
			fListingDone = true;
			fChanged.notify_all();
		});
	}

	~Feed()
	{
		if (!fStreaming)
			return;
		{
			std::lock_guard<std::mutex> lock(fLock);
			fClosed = true;
			fChanged.notify_all();
		}
		fLister.join();
	}

	// The next file, waiting for it until the deadline.
	Result Next(std::string* path, Clock::time_point deadline)
	{
		if (!fStreaming) {
			if (fNext >= fJob.files.size())
				return kEnd;
			*path = fJob.files[fNext++];
			return kFile;
		}
		std::unique_lock<std::mutex> lock(fLock);
		if (!fChanged.wait_until(lock, deadline,
		                         [this]() { return !fPending.empty() || fListingDone; }))
			return kNotYet;
		if (fPending.empty())
			return kEnd;
		*path = std::move(fPending.front());
		fPending.pop_front();
		fChanged.notify_all();
		return kFile;
	}

	// True when a file follows, waiting until that is known.
	bool More()
	{
		if (!fStreaming)
			return fNext < fJob.files.size();
		std::unique_lock<std::mutex> lock(fLock);
		fChanged.wait(lock, [this]() { return !fPending.empty() || fListingDone; });
		return !fPending.empty();
	}

	// The files listed so far.
	size_t Found()
	{
		if (!fStreaming)
			return fJob.files.size();
		std::lock_guard<std::mutex> lock(fLock);
		return fListed;
	}

private:
	bool _Closed()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fClosed;
	}

	Job& fJob;
	size_t fNext = 0;
	bool fStreaming = false;
	std::thread fLister;
	std::mutex fLock;
	std::condition_variable fChanged;
	std::deque<std::string> fPending; // listed, not yet read
	size_t fListed = 0;
	bool fListingDone = false;
	bool fClosed = false; // the worker is done with the job
};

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
	Clock::time_point lastFlush = Clock::now();
	{
		Feed feed(*this, job);
		batch.found = feed.Found();
		std::string path;
		while (!_Abandoned(job.id)) {
			Feed::Result next = feed.Next(&path, lastFlush + fFlushInterval);
			if (next == Feed::kEnd)
				break;
			if (next == Feed::kFile) {
				ScannedFile file;
				file.index = batch.read;
				file.path = std::move(path);
				std::string error;
				file.info = ReadAudioFileInfo(file.path, &error);
				file.displayName = AudioDisplayName(file.path, file.info);
				if (!file.info.valid)
					file.problem = file.path + ": " + error;
				batch.files.push_back(std::move(file));
				batch.read++;
			}
			// A job of slow files, or of a slow listing, still shows progress;
			// the job's last files go with its last batch.
			const bool due = batch.files.size() >= fBatchSize ||
			                 (!batch.files.empty() && Clock::now() - lastFlush >= fFlushInterval);
			if (due && (next == Feed::kNotYet || feed.More())) {
				batch.found = feed.Found();
				if (fCallback)
					fCallback(batch);
				batch.files.clear();
				lastFlush = Clock::now();
			} else if (next == Feed::kNotYet) {
				lastFlush = Clock::now();
			}
		}
		// Every file listed, unless the job was abandoned meanwhile; the
		// streamer has ended once the feed is gone.
		batch.found = std::max(feed.Found(), batch.read);
	}
	batch.last = true;
	if (fCallback)
		fCallback(batch);
}
