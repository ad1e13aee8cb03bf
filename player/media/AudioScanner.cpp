#include "AudioScanner.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// Reads one file's header: its details and the name it shows, or what kept
// it from being read. A file counts as read once it has either.
void ReadScannedFile(ScannedFile& file)
{
	std::string error;
	file.info = ReadAudioFileInfo(file.path, &error);
	file.displayName = AudioDisplayName(file.path, file.info);
	if (!file.info.valid)
		file.problem = file.path + ": " + error;
}

} // namespace

// Helper threads that read files alongside the worker: Read hands them a
// round of files and reads with them until every file is taken, then waits
// for the files they are reading. Each file is read by one thread. Idle
// helpers wait without waking.
//
// Threads: Read is called by the worker alone; the destructor by the
// scanner's owner once the worker has ended.
class AudioScanner::Readers
{
public:
	explicit Readers(AudioScanner& scanner) : fScanner(scanner)
	{
		const unsigned cores = std::thread::hardware_concurrency();
		const unsigned helpers = std::min(3u, cores > 1 ? cores - 1 : 0u);
		for (unsigned i = 0; i < helpers; i++)
			fThreads.emplace_back(&Readers::_Help, this);
	}

	~Readers()
	{
		{
			std::lock_guard<std::mutex> lock(fLock);
			fStop = true;
			fStart.notify_all();
		}
		for (std::thread& thread : fThreads)
			thread.join();
	}

	size_t Count() const { return fThreads.size() + 1; }

	void Read(uint64_t job, std::vector<ScannedFile>& files)
	{
		{
			std::lock_guard<std::mutex> lock(fLock);
			fFiles = &files;
			fJob = job;
			fNext = 0;
			fBusy = fThreads.size();
			fRound++;
			fStart.notify_all();
		}
		_ReadFiles(files, job);
		std::unique_lock<std::mutex> lock(fLock);
		fDone.wait(lock, [this]() { return fBusy == 0; });
		fFiles = nullptr;
	}

private:
	// Takes the next file of the round until none is left.
	void _ReadFiles(std::vector<ScannedFile>& files, uint64_t job)
	{
		for (size_t i; (i = fNext.fetch_add(1)) < files.size();) {
			if (fScanner._Abandoned(job))
				return;
			ReadScannedFile(files[i]);
		}
	}

	void _Help()
	{
		uint64_t seen = 0;
		std::unique_lock<std::mutex> lock(fLock);
		while (true) {
			fStart.wait(lock, [&]() { return fStop || fRound != seen; });
			if (fStop)
				return;
			seen = fRound;
			std::vector<ScannedFile>* files = fFiles;
			const uint64_t job = fJob;
			lock.unlock();
			_ReadFiles(*files, job);
			lock.lock();
			if (--fBusy == 0)
				fDone.notify_all();
		}
	}

	AudioScanner& fScanner;
	std::vector<std::thread> fThreads;
	std::mutex fLock;
	std::condition_variable fStart;
	std::condition_variable fDone;
	std::vector<ScannedFile>* fFiles = nullptr; // the round, while Read runs
	uint64_t fJob = 0;
	uint64_t fRound = 0;
	size_t fBusy = 0; // helpers still reading this round
	bool fStop = false;
	std::atomic<size_t> fNext{0};
};

AudioScanner::AudioScanner(BatchCallback callback, size_t batchSize,
                           std::chrono::milliseconds flushInterval)
    : fCallback(std::move(callback)), fBatchSize(batchSize == 0 ? 1 : batchSize),
      fFlushInterval(flushInterval)
{
	fWorker = std::thread(&AudioScanner::_Run, this);
}

size_t AudioScanner::_ReadRound(uint64_t job, std::vector<ScannedFile>& files)
{
	if (files.size() == 1) {
		// One file needs no helper.
		if (_Abandoned(job))
			return 0;
		ReadScannedFile(files[0]);
		return 1;
	}
	fReaders->Read(job, files);
	// Files after one left unread are dropped: the job ends with the files
	// read in order.
	size_t read = 0;
	while (read < files.size() && (files[read].info.valid || !files[read].problem.empty()))
		read++;
	return read;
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
	Clock::time_point lastFlush = Clock::now();
	{
		Feed feed(*this, job);
		batch.found = feed.Found();
		std::string path;
		std::vector<ScannedFile> round;
		// A round starts at one file for each reader and doubles while
		// rounds go quickly (each round wakes the helpers, which costs), and
		// halves when they are slow, so that a job of slow files still shows
		// progress at its interval.
		// The helpers start with the first job, not with the scanner.
		if (!fReaders)
			fReaders = std::make_unique<Readers>(*this);
		size_t roundSize = fReaders->Count();
		while (!_Abandoned(job.id)) {
			Feed::Result next = feed.Next(&path, lastFlush + fFlushInterval);
			if (next == Feed::kEnd)
				break;
			if (next == Feed::kFile) {
				round.clear();
				const size_t most = std::min(roundSize, fBatchSize - batch.files.size());
				do {
					ScannedFile file;
					file.index = batch.read + round.size();
					file.path = std::exchange(path, std::string());
					round.push_back(std::move(file));
				} while (round.size() < most && feed.Next(&path, Clock::now()) == Feed::kFile);
				const Clock::time_point roundStart = Clock::now();
				const size_t read = _ReadRound(job.id, round);
				const Clock::duration took = Clock::now() - roundStart;
				if (took < fFlushInterval / 8 && round.size() == roundSize)
					roundSize = std::min(2 * roundSize, fBatchSize);
				else if (took > fFlushInterval / 2)
					roundSize = std::max<size_t>(1, roundSize / 2);
				for (size_t i = 0; i < read; i++)
					batch.files.push_back(std::move(round[i]));
				batch.read += read;
				if (read < round.size())
					break;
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
