// Reading the headers of found files on the scanner's worker thread, in
// batches with progress.
#include "AudioScanner.h"
#include "AudioPaths.h"
#include "MediaTestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

using testing::HasSubstr;

namespace {

TestAudio ShortWav()
{
	return TestAudio{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 4410, "", "", nullptr};
}

// Everything the callback saw, guarded for the test thread.
struct Recorder
{
	std::mutex lock;
	std::vector<AudioScanBatch> batches;
	std::set<std::thread::id> threads;

	AudioScanner::BatchCallback Callback()
	{
		return [this](const AudioScanBatch& batch) {
			std::lock_guard<std::mutex> guard(lock);
			batches.push_back(batch);
			threads.insert(std::this_thread::get_id());
		};
	}
	bool JobDone(uint64_t job)
	{
		std::lock_guard<std::mutex> guard(lock);
		for (const AudioScanBatch& b : batches)
			if (b.job == job && b.last)
				return true;
		return false;
	}
	std::vector<AudioScanBatch> Of(uint64_t job)
	{
		std::lock_guard<std::mutex> guard(lock);
		std::vector<AudioScanBatch> result;
		for (const AudioScanBatch& b : batches)
			if (b.job == job)
				result.push_back(b);
		return result;
	}
};

// A folder tree with a non-audio file and an unreadable one: the list comes at
// once, the worker reads every file in order, the unreadable one gives one
// line "path: reason" and the others load; progress counts up to the total in
// batches no larger than asked, the last one flagged.
TEST(AudioScanner, ReadsFolderInBatchesWithProgress)
{
	TempFolder t;
	const int kFiles = 7;
	for (int i = 0; i < kFiles; i++) {
		std::string name = "album/" + std::to_string(i) + (i % 2 ? ".wav" : ".flac");
		ASSERT_TRUE(WriteTestAudio(
		    t.File(name),
		    TestAudio{(i % 2 ? SF_FORMAT_WAV : SF_FORMAT_FLAC) | SF_FORMAT_PCM_16, 8000 + i, 1,
		              100 * (i + 1), i == 2 ? "Two" : "", i == 2 ? "Artist" : "", nullptr}));
	}
	WriteTextFile(t.File("album/3b.wav"), "not audio at all");
	WriteTextFile(t.File("album/notes.txt"), "liner notes");

	AudioPaths paths = CollectAudioPaths({t.Path().string()});
	ASSERT_EQ(paths.files.size(), size_t(kFiles + 1));
	EXPECT_TRUE(paths.problems.empty());

	Recorder recorder;
	AudioScanner scanner(recorder.Callback(), 3, std::chrono::hours(1));
	uint64_t job = scanner.Enqueue(paths.files);
	ASSERT_NE(job, 0u);
	ASSERT_TRUE(WaitUntil([&] { return recorder.JobDone(job); }));

	std::vector<AudioScanBatch> batches = recorder.Of(job);
	std::vector<ScannedFile> files;
	size_t lastRead = 0;
	for (size_t i = 0; i < batches.size(); i++) {
		const AudioScanBatch& b = batches[i];
		EXPECT_LE(b.files.size(), 3u);
		EXPECT_EQ(b.found, paths.files.size());
		EXPECT_EQ(b.read, lastRead + b.files.size());
		EXPECT_EQ(b.last, i + 1 == batches.size());
		lastRead = b.read;
		files.insert(files.end(), b.files.begin(), b.files.end());
	}
	EXPECT_EQ(batches.size(), 3u);
	EXPECT_EQ(lastRead, paths.files.size());
	ASSERT_EQ(files.size(), paths.files.size());

	for (size_t i = 0; i < files.size(); i++) {
		const ScannedFile& f = files[i];
		EXPECT_EQ(f.index, i);
		EXPECT_EQ(f.path, paths.files[i]);
		if (f.path.find("3b.wav") != std::string::npos) {
			EXPECT_FALSE(f.info.valid);
			EXPECT_THAT(f.problem, HasSubstr(f.path + ": "));
			EXPECT_GT(f.problem.size(), f.path.size() + 2);
			EXPECT_EQ(f.problem.find('\n'), std::string::npos);
			EXPECT_EQ(f.displayName, "3b");
			continue;
		}
		int n = std::stoi(std::filesystem::path(f.path).stem().string());
		EXPECT_TRUE(f.info.valid) << f.problem;
		EXPECT_TRUE(f.problem.empty());
		EXPECT_EQ(f.info.sampleRate, 8000 + n);
		EXPECT_EQ(f.info.frames, 100 * (n + 1));
		EXPECT_EQ(f.displayName, n == 2 ? "Artist - Two" : std::to_string(n));
	}

	std::lock_guard<std::mutex> guard(recorder.lock);
	EXPECT_EQ(recorder.threads.size(), 1u);
	EXPECT_EQ(recorder.threads.count(std::this_thread::get_id()), 0u);
}

// Jobs run one after the other in order; an empty job still reports its end;
// WaitIdle returns once all are read.
TEST(AudioScanner, JobsInOrder)
{
	TempFolder t;
	std::string a = t.File("a.wav");
	std::string b = t.File("b.wav");
	ASSERT_TRUE(WriteTestAudio(a, ShortWav()));
	ASSERT_TRUE(WriteTestAudio(b, ShortWav()));

	Recorder recorder;
	AudioScanner scanner(recorder.Callback());
	uint64_t first = scanner.Enqueue({a, b});
	uint64_t empty = scanner.Enqueue({});
	uint64_t second = scanner.Enqueue({b});
	EXPECT_LT(first, empty);
	EXPECT_LT(empty, second);
	scanner.WaitIdle();

	std::lock_guard<std::mutex> guard(recorder.lock);
	ASSERT_EQ(recorder.batches.size(), 3u);
	EXPECT_EQ(recorder.batches[0].job, first);
	EXPECT_EQ(recorder.batches[0].files.size(), 2u);
	EXPECT_EQ(recorder.batches[1].job, empty);
	EXPECT_TRUE(recorder.batches[1].files.empty());
	EXPECT_EQ(recorder.batches[1].found, 0u);
	EXPECT_TRUE(recorder.batches[1].last);
	EXPECT_EQ(recorder.batches[2].job, second);
	EXPECT_EQ(recorder.batches[2].files[0].path, b);
}

// A job's files can be listed by the worker as the job begins, on the thread
// that then reads them and calls back.
TEST(AudioScanner, FilesListedOnTheWorker)
{
	TempFolder t;
	std::string a = t.File("a.wav");
	ASSERT_TRUE(WriteTestAudio(a, ShortWav()));
	Recorder recorder;
	std::thread::id lister;
	AudioScanner scanner(recorder.Callback());
	uint64_t job = scanner.EnqueueListed([&](const std::function<bool()>&) {
		lister = std::this_thread::get_id();
		return std::vector<std::string>{a, t.File("missing.wav"), a};
	});
	scanner.WaitIdle();

	std::vector<AudioScanBatch> batches = recorder.Of(job);
	ASSERT_EQ(batches.size(), 1u);
	EXPECT_EQ(batches[0].found, 3u);
	EXPECT_EQ(batches[0].read, 3u);
	ASSERT_EQ(batches[0].files.size(), 3u);
	EXPECT_TRUE(batches[0].files[0].info.valid);
	EXPECT_FALSE(batches[0].files[1].info.valid);
	std::lock_guard<std::mutex> guard(recorder.lock);
	EXPECT_EQ(recorder.threads.count(lister), 1u);
	EXPECT_NE(lister, std::this_thread::get_id());
}

// A streamed job's files are read while the listing still runs: a batch
// arrives before the listing has ended, every file comes once and in the
// order listed, `found` counts what was listed so far, and the last batch
// has every file.
TEST(AudioScanner, StreamedFilesAreReadWhileListing)
{
	TempFolder t;
	std::string a = t.File("a.wav");
	ASSERT_TRUE(WriteTestAudio(a, ShortWav()));
	const std::string missing = t.File("missing.wav");
	Recorder recorder;
	std::mutex gateLock;
	std::condition_variable gate;
	bool batchSeen = false;
	AudioScanner scanner(
	    [&](const AudioScanBatch& batch) {
		    recorder.Callback()(batch);
		    std::lock_guard<std::mutex> guard(gateLock);
		    batchSeen = true;
		    gate.notify_all();
	    },
	    16, std::chrono::hours(1));
	bool listingWaited = false;
	uint64_t job = scanner.EnqueueStreamed([&](const std::function<bool()>&,
	                                           const std::function<void(std::string)>& found) {
		for (int i = 0; i < 40; i++)
			found(i == 20 ? missing : a);
		// The listing goes on only once the first files were handed on.
		std::unique_lock<std::mutex> guard(gateLock);
		listingWaited = gate.wait_for(guard, std::chrono::seconds(10), [&] { return batchSeen; });
		guard.unlock();
		for (int i = 0; i < 10; i++)
			found(a);
	});
	scanner.WaitIdle();
	EXPECT_TRUE(listingWaited) << "no batch came while the listing ran";

	std::vector<AudioScanBatch> batches = recorder.Of(job);
	ASSERT_GE(batches.size(), 2u);
	EXPECT_GE(batches[0].found, 16u);
	EXPECT_LT(batches[0].found, 50u);
	size_t next = 0;
	for (const AudioScanBatch& batch : batches) {
		EXPECT_LE(batch.files.size(), 16u);
		for (const ScannedFile& file : batch.files) {
			EXPECT_EQ(file.index, next);
			EXPECT_EQ(file.info.valid, next != 20) << next;
			next++;
		}
	}
	EXPECT_EQ(next, 50u);
	EXPECT_TRUE(batches.back().last);
	EXPECT_EQ(batches.back().found, 50u);
	EXPECT_EQ(batches.back().read, 50u);
}

// Stopping ends a streamed job whose listing is still running, and waits
// for the listing: the listing sees itself abandoned, and the job's last
// batch comes with what was read.
TEST(AudioScanner, StopEndsAStreamedListing)
{
	TempFolder t;
	std::string a = t.File("a.wav");
	ASSERT_TRUE(WriteTestAudio(a, ShortWav()));
	Recorder recorder;
	std::atomic<bool> listingEnded{false};
	uint64_t job;
	{
		AudioScanner scanner(recorder.Callback(), 4);
		job = scanner.EnqueueStreamed([&](const std::function<bool()>& abandoned,
		                                  const std::function<void(std::string)>& found) {
			// A listing without end, but for the stop.
			while (!abandoned())
				found(a);
			listingEnded = true;
		});
		ASSERT_TRUE(WaitUntil([&] { return !recorder.Of(job).empty(); }));
		scanner.Stop();
		scanner.Shutdown();
		EXPECT_TRUE(listingEnded);
	}
	std::vector<AudioScanBatch> batches = recorder.Of(job);
	ASSERT_FALSE(batches.empty());
	EXPECT_TRUE(batches.back().last);
	EXPECT_LE(batches.back().read, batches.back().found);
}

// Stop abandons a long job at the next file: the job's last batch comes with
// what was read, queued jobs are dropped, later jobs are refused, and the
// destructor joins the worker.
TEST(AudioScanner, StopAbandonsWork)
{
	TempFolder t;
	std::string file = t.File("one.wav");
	ASSERT_TRUE(WriteTestAudio(file, ShortWav()));
	std::vector<std::string> many(20000, file);

	Recorder recorder;
	std::mutex gateLock;
	std::condition_variable gate;
	bool firstSeen = false;
	bool stopped = false;
	auto scanner = std::make_unique<AudioScanner>(
	    [&](const AudioScanBatch& batch) {
		    recorder.Callback()(batch);
		    std::unique_lock<std::mutex> guard(gateLock);
		    firstSeen = true;
		    gate.notify_all();
		    // The first batch holds the worker until the test has stopped it.
		    gate.wait_for(guard, std::chrono::seconds(10), [&] { return stopped; });
	    },
	    16, std::chrono::hours(1));
	uint64_t job = scanner->Enqueue(many);
	uint64_t queued = scanner->Enqueue({file});
	{
		std::unique_lock<std::mutex> guard(gateLock);
		ASSERT_TRUE(gate.wait_for(guard, std::chrono::seconds(10), [&] { return firstSeen; }));
	}
	scanner->Stop();
	{
		std::lock_guard<std::mutex> guard(gateLock);
		stopped = true;
		gate.notify_all();
	}
	EXPECT_EQ(scanner->Enqueue({file}), 0u);
	ASSERT_TRUE(WaitUntil([&] { return recorder.JobDone(job); }));
	scanner->WaitIdle();
	scanner.reset();

	std::vector<AudioScanBatch> batches = recorder.Of(job);
	ASSERT_EQ(batches.size(), 2u);
	EXPECT_EQ(batches[0].read, 16u);
	EXPECT_FALSE(batches[0].last);
	EXPECT_TRUE(batches[1].last);
	EXPECT_EQ(batches[1].read, 16u);
	EXPECT_TRUE(batches[1].files.empty());
	EXPECT_EQ(batches[1].found, many.size());
	EXPECT_TRUE(recorder.Of(queued).empty());
}

// Cancel ends one job and leaves the scanner working: the job being read stops
// at the next file and a queued one is passed over (not even listed), each
// still ending with its last batch; a job enqueued afterwards is read in full.
TEST(AudioScanner, CancelEndsOneJob)
{
	TempFolder t;
	std::string file = t.File("one.wav");
	ASSERT_TRUE(WriteTestAudio(file, ShortWav()));

	Recorder recorder;
	std::mutex gateLock;
	std::condition_variable gate;
	bool firstSeen = false;
	bool cancelled = false;
	AudioScanner scanner(
	    [&](const AudioScanBatch& batch) {
		    recorder.Callback()(batch);
		    std::unique_lock<std::mutex> guard(gateLock);
		    firstSeen = true;
		    gate.notify_all();
		    gate.wait_for(guard, std::chrono::seconds(10), [&] { return cancelled; });
	    },
	    16, std::chrono::hours(1));
	uint64_t running = scanner.Enqueue(std::vector<std::string>(20000, file));
	bool listed = false;
	uint64_t queued = scanner.EnqueueListed([&](const std::function<bool()>&) {
		listed = true;
		return std::vector<std::string>{file, file};
	});
	{
		std::unique_lock<std::mutex> guard(gateLock);
		ASSERT_TRUE(gate.wait_for(guard, std::chrono::seconds(10), [&] { return firstSeen; }));
	}
	scanner.Cancel(running);
	scanner.Cancel(queued);
	{
		std::lock_guard<std::mutex> guard(gateLock);
		cancelled = true;
		gate.notify_all();
	}
	uint64_t later = scanner.Enqueue({file, file, file});
	ASSERT_NE(later, 0u);
	scanner.WaitIdle();
	scanner.Cancel(later);

	std::vector<AudioScanBatch> batches = recorder.Of(running);
	ASSERT_EQ(batches.size(), 2u);
	EXPECT_TRUE(batches[1].last);
	EXPECT_EQ(batches[1].read, 16u);
	batches = recorder.Of(queued);
	ASSERT_EQ(batches.size(), 1u);
	EXPECT_TRUE(batches[0].last);
	EXPECT_EQ(batches[0].read, 0u);
	EXPECT_FALSE(listed);
	batches = recorder.Of(later);
	ASSERT_EQ(batches.size(), 1u);
	EXPECT_EQ(batches[0].read, 3u);
	EXPECT_TRUE(batches[0].last);
}

// Destroying a scanner with work queued stops the work and joins the worker;
// the job in progress still ends with its last batch.
TEST(AudioScanner, DestructorStopsAndJoins)
{
	TempFolder t;
	std::string file = t.File("one.wav");
	ASSERT_TRUE(WriteTestAudio(file, ShortWav()));
	Recorder recorder;
	uint64_t job;
	{
		AudioScanner scanner(recorder.Callback(), 1);
		job = scanner.Enqueue(std::vector<std::string>(50000, file));
		ASSERT_TRUE(WaitUntil([&] { return !recorder.Of(job).empty(); }));
	}
	std::vector<AudioScanBatch> batches = recorder.Of(job);
	ASSERT_FALSE(batches.empty());
	EXPECT_TRUE(batches.back().last);
	for (size_t i = 0; i + 1 < batches.size(); i++)
		EXPECT_FALSE(batches[i].last);
	EXPECT_LE(batches.back().read, 50000u);
}

} // namespace
