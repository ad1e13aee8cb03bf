#include "PlaylistLoader.h"

#include "AudioFileInfo.h"
#include "AudioPaths.h"
#include "EntryCollator.h"
#include "LoadProgress.h"
#include "OutsideText.h"
#include "Playlist.h"
#include "PlaylistRegistry.h"

#include <PlaylistLocker.h>

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// An entry for a file that was read, named after its file for now.
PlaylistEntrySpec EntryFor(const ScannedFile& file)
{
	PlaylistEntrySpec entry;
	entry.path = file.path;
	entry.name = AudioDisplayName(file.path);
	entry.rate = float(file.info.sampleRate);
	// The host's frame count is 32 bits wide.
	entry.frameCount =
	    uint32(std::min<int64_t>(file.info.frames, std::numeric_limits<uint32>::max()));
	entry.channels = file.info.channels;
	entry.size = file.info.fileBytes;
	entry.isFile = true;
	return entry;
}

// A folder's names in the order Sort by Name gives them: the way people
// read them, numbers by their value.
std::vector<size_t> NaturalOrder(const std::vector<std::string>& names)
{
	// A file is sorted by the name its entry gets ("01 Intro" for
	// "01 Intro.flac"), as Sort by Name sorts it; a folder by its name.
	std::vector<std::string> shown(names.size());
	std::vector<EntryCollator::KeyText> texts;
	texts.reserve(names.size());
	for (size_t i = 0; i < names.size(); i++) {
		shown[i] = IsAudioFileName(names[i]) ? AudioDisplayName(names[i]) : names[i];
		texts.push_back({shown[i], {}});
	}
	std::vector<std::string> keys(names.size());
	EntryCollator::ForUser().MakeKeys(EntryCollator::kNameKey, texts,
	                                  [&keys](size_t i, std::string_view key) { keys[i] = key; });
	const std::vector<uint32> order =
	    EntryCollator::Order(std::vector<std::string_view>(keys.begin(), keys.end()));
	return std::vector<size_t>(order.begin(), order.end());
}

struct Rename
{
	int32 id;
	std::string fileName; // what the entry was added as
	std::string tagName;
};

// Gives the entries their tags' names, in one notification. An entry removed
// or renamed since it was added keeps what it has now.
void RenameFromTags(Playlist& playlist, const std::vector<Rename>& renames)
{
	if (renames.empty())
		return;
	PlaylistLocker locker(&playlist);
	if (!locker.IsLocked())
		return;
	std::vector<std::pair<int32, std::string>> names;
	for (const Rename& rename : renames) {
		const PlaylistEntry* entry = playlist.EntryFor(rename.id);
		if (entry != nullptr && entry->Name() == EscapedText(rename.fileName))
			names.emplace_back(rename.id, rename.tagName);
	}
	playlist.RenameEntries(names);
}

} // namespace

struct PlaylistLoader::Job
{
	Job(const PlaylistPtr& playlist, const std::string& path, Done done, LoadProgress progress)
	    : playlist(playlist), path(path), done(std::move(done)), progress(std::move(progress))
	{
	}

	PlaylistPtr playlist;
	std::string path;
	Done done;
	LoadProgress progress;
	FileLoadResult result;
	bool abandoned = false; // the playlist went
	// Set by the listing, read once it has ended (at the last batch): what
	// it found wrong, what it skipped, and whether the path's files were
	// not all listed.
	std::vector<std::string> listingProblems;
	std::vector<std::string> listingSkipped;
	std::string listingSkippedSummary;
	bool listingStopped = false;
};

PlaylistLoader::PlaylistLoader(FILE* progress, size_t batchSize,
                               std::chrono::milliseconds flushInterval)
    : fProgress(progress), fProgressInPlace(progress != nullptr && isatty(fileno(progress))),
      fScanner([this](const AudioScanBatch& batch) { _HandleBatch(batch); }, batchSize,
               flushInterval)
{
}

PlaylistLoader::~PlaylistLoader()
{
	Shutdown();
}

void PlaylistLoader::Load(const PlaylistPtr& playlist, const std::string& path, Done done)
{
	auto job = std::make_shared<Job>(
	    playlist, path, std::move(done),
	    LoadProgress(fProgress, fProgressInPlace, path, LoadProgress::Clock::now()));
	{
		// Held across Enqueue, so that the job's first batch finds it.
		std::lock_guard<std::mutex> lock(fLock);
		// Listed on a thread of the scanner's while the first files are
		// read; what the listing found is kept apart until the job's last
		// batch, which comes once the listing has ended.
		uint64_t id =
		    fScanner.EnqueueStreamed([job](const std::function<bool()>& abandoned,
		                                   const std::function<void(std::string path)>& found) {
			    AudioPaths paths = CollectAudioPaths({job->path}, abandoned, kMaxEntriesPerLoad,
			                                         &NaturalOrder, found);
			    job->listingProblems = std::move(paths.problems);
			    for (const SkippedPath& skipped : paths.skipped)
				    job->listingSkipped.push_back(skipped.path +
				                                  ": skipped: " + SkipReasonText(skipped.reason));
			    job->listingSkippedSummary = SkippedSummary(paths.skipped);
			    job->listingStopped = paths.stopped;
		    });
		if (id != 0) {
			fJobs[id] = job;
			return;
		}
	}
	job->result.complete = false;
	_Finish(*job);
}

void PlaylistLoader::Stop()
{
	fScanner.Stop();
}

void PlaylistLoader::Shutdown()
{
	fScanner.Shutdown();
	std::map<uint64_t, std::shared_ptr<Job>> notBegun;
	{
		std::lock_guard<std::mutex> lock(fLock);
		notBegun.swap(fJobs);
	}
	for (auto& [id, job] : notBegun) {
		job->result.complete = false;
		job->progress.Update(0, 0, true, LoadProgress::Clock::now(), true);
		_Finish(*job);
	}
}

// On the worker thread.
void PlaylistLoader::_HandleBatch(const AudioScanBatch& batch)
{
	std::shared_ptr<Job> job;
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto found = fJobs.find(batch.job);
		if (found == fJobs.end())
			return;
		job = found->second;
		if (batch.last)
			fJobs.erase(found);
	}
	if (!job->abandoned && !_AddFiles(*job, batch.files)) {
		// Reading the rest would be for nothing.
		job->abandoned = true;
		fScanner.Cancel(batch.job);
	}
	bool complete =
	    !job->abandoned && (!batch.last || !job->listingStopped) && batch.read == batch.found;
	job->progress.Update(batch.read, batch.found, batch.last, LoadProgress::Clock::now(),
	                     !complete);
	if (batch.last) {
		// The listing's problems come first, as they were found first.
		job->result.problems.insert(job->result.problems.begin(), job->listingProblems.begin(),
		                            job->listingProblems.end());
		job->result.skipped = std::move(job->listingSkipped);
		job->result.skippedSummary = std::move(job->listingSkippedSummary);
		job->result.complete = complete;
		_Finish(*job);
	}
}

bool PlaylistLoader::_AddFiles(Job& job, const std::vector<ScannedFile>& files)
{
	std::vector<PlaylistEntrySpec> entries;
	std::vector<const ScannedFile*> read;
	for (const ScannedFile& file : files) {
		if (!file.info.valid) {
			job.result.problems.push_back(file.problem);
			continue;
		}
		entries.push_back(EntryFor(file));
		read.push_back(&file);
	}
	if (entries.empty())
		return job.playlist.IsValid();

	Playlist* playlist = PlaylistRegistry::Cast(job.playlist);
	std::vector<int32> ids = playlist->AddEntries(entries);
	if (ids.empty())
		return false;
	job.result.ids.insert(job.result.ids.end(), ids.begin(), ids.end());

	std::vector<Rename> renames;
	for (size_t i = 0; i < ids.size(); i++) {
		if (read[i]->displayName != entries[i].name)
			renames.push_back({ids[i], entries[i].name, read[i]->displayName});
	}
	RenameFromTags(*playlist, renames);
	return true;
}

void PlaylistLoader::_Finish(Job& job)
{
	if (job.result.complete && job.result.ids.empty() && job.result.problems.empty())
		job.result.problems.push_back(job.path + ": no audio files");
	if (job.done)
		job.done(job.result);
}
