// Files in playlists: loading paths into entries in the background through
// the media library, what the playlist announces meanwhile, what GetInfo says
// of the entries, and playing them on an audio output (SDL's dummy driver,
// which takes samples in real time).

#include "MediaTestFiles.h"

#include "AudioOutput.h"
#include "AudioPlayback.h"
#include "Console.h"
#include "LoadProgress.h"
#include "MediaLibrary.h"
#include "NotificationRecorder.h"
#include "PlayerController.h"
#include "Playlist.h"
#include "PlaylistLoader.h"
#include "PlaylistRegistry.h"
#include "Transport.h"

#include <FileInfo.h>
#include <PlaylistNotifications.h>

#include <sndfile.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

TestAudio Audio(int format, int rate, int channels, long frames, const char* title = "",
                const char* artist = "")
{
	TestAudio audio;
	audio.format = format;
	audio.rate = rate;
	audio.channels = channels;
	audio.frames = frames;
	audio.title = title;
	audio.artist = artist;
	return audio;
}

class MediaLibraryTest : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(WriteTestAudio(fFolder.File("music/01 Intro.wav"),
		                           Audio(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 2, 44100)));
		ASSERT_TRUE(WriteTestAudio(
		    fFolder.File("music/02 Song.flac"),
		    Audio(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, 24000, "Song", "Band")));
		WriteTextFile(fFolder.File("music/03 Broken.wav"), "not audio");
		WriteTextFile(fFolder.File("music/cover.jpg"), "not audio either");
	}

	TempFolder fFolder;
};

// What a load's done callback was told, for the test thread.
class LoadOutcome
{
public:
	PlaylistLoader::Done Callback()
	{
		return [this](const FileLoadResult& result) {
			std::lock_guard<std::mutex> lock(fLock);
			fResults.push_back(result);
		};
	}

	// Waits (with a watchdog) for the first result and returns it.
	FileLoadResult Wait()
	{
		EXPECT_TRUE(WaitUntil([this]() { return Count() > 0; })) << "watchdog: no result";
		std::lock_guard<std::mutex> lock(fLock);
		return fResults.empty() ? FileLoadResult() : fResults.front();
	}

	size_t Count()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fResults.size();
	}

private:
	std::mutex fLock;
	std::vector<FileLoadResult> fResults;
};

// The playlist's notifications but the current-entry ones, by code and IDs.
std::vector<std::pair<uint32, std::vector<int32>>> Announced(NotificationRecorder* recorder)
{
	std::vector<std::pair<uint32, std::vector<int32>>> announced;
	for (const BMessage& message : recorder->Drain()) {
		if (message.what != PLAYLIST_CURRENT_CHANGED)
			announced.emplace_back(message.what, NotificationRecorder::Values(message, "ID"));
	}
	return announced;
}

// A folder gives its audio files in name order, each entry with the rate,
// length and channels its header gives; a file that cannot be read is one
// problem line and the rest loads. A path with nothing to read says why.
TEST_F(MediaLibraryTest, ALoadAddsTheFilesItCanRead)
{
	PlaylistPtr handle = PlaylistRegistry::Default().Create("files");
	Playlist* playlist = PlaylistRegistry::Cast(handle);
	PlaylistLoader loader(nullptr);
	LoadOutcome music, nothing, empty;
	loader.Load(handle, fFolder.File("music"), music.Callback());
	loader.Load(handle, fFolder.File("nothing-here"), nothing.Callback());
	std::filesystem::create_directories(fFolder.Path() / "empty");
	loader.Load(handle, fFolder.File("empty"), empty.Callback());

	FileLoadResult result = music.Wait();
	EXPECT_TRUE(result.complete);
	EXPECT_THAT(result.ids, ElementsAre(1, 2));
	ASSERT_EQ(1u, result.problems.size());
	EXPECT_THAT(result.problems[0], StartsWith(fFolder.File("music/03 Broken.wav") + ": "));

	ASSERT_TRUE(playlist->Lock());
	ASSERT_EQ(2, playlist->CountItems());
	const PlaylistEntry* intro = playlist->EntryAt(0);
	EXPECT_EQ("01 Intro", intro->Name());
	EXPECT_EQ(22050.0f, intro->Rate());
	EXPECT_EQ(44100u, intro->FrameCount());
	EXPECT_EQ(2, intro->Channels());
	EXPECT_TRUE(intro->IsFile());
	EXPECT_EQ(fFolder.File("music/01 Intro.wav"), intro->Path());
	EXPECT_GT(intro->Size(), 44100 * 4 - 1);
	const PlaylistEntry* song = playlist->EntryAt(1);
	EXPECT_EQ("Band - Song", song->Name());
	EXPECT_EQ(48000.0f, song->Rate());
	EXPECT_EQ(24000u, song->FrameCount());
	EXPECT_EQ(1, song->Channels());
	playlist->Unlock();

	for (LoadOutcome* outcome : {&nothing, &empty}) {
		result = outcome->Wait();
		EXPECT_TRUE(result.ids.empty());
		ASSERT_EQ(1u, result.problems.size());
		EXPECT_EQ(std::string::npos, result.problems[0].find('\n'));
	}
	EXPECT_THAT(nothing.Wait().problems[0], StartsWith(fFolder.File("nothing-here") + ": "));
	EXPECT_EQ(fFolder.File("empty") + ": no audio files", empty.Wait().problems[0]);
	PlaylistRegistry::Default().Delete(playlist->ID());
}

// Entries arrive a batch at a time, each batch in one entries-added message
// and named after the files; the entries whose tags give a name are then
// renamed, one names-changed message per batch. An unreadable file in a batch
// is left out of it.
TEST_F(MediaLibraryTest, EntriesArriveInBatchesNamedByFileThenByTags)
{
	TempFolder folder;
	// Tagged files are FLAC and Ogg, untagged ones WAV; 04 cannot be read.
	const std::vector<std::pair<std::string, std::string>> files = {
	    {"00.flac", "Zero"}, {"01.ogg", "One"},  {"02.flac", "Two"}, {"03.wav", ""},
	    {"04.wav", "-"},     {"05.ogg", "Five"}, {"06.flac", "Six"}, {"07.ogg", "Seven"},
	    {"08.wav", ""},      {"09.flac", "Nine"}};
	for (const auto& [name, title] : files) {
		std::string path = folder.File("album/" + name);
		if (title == "-") {
			WriteTextFile(path, "not audio");
			continue;
		}
		int format = name.find(".ogg") != std::string::npos    ? SF_FORMAT_OGG | SF_FORMAT_VORBIS
		             : name.find(".flac") != std::string::npos ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
		                                                       : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
		ASSERT_TRUE(WriteTestAudio(
		    path, Audio(format, 8000, 1, 800, title.c_str(), title.empty() ? "" : "Band")));
	}

	PlaylistPtr handle = PlaylistRegistry::Default().Create("album");
	Playlist* playlist = PlaylistRegistry::Cast(handle);
	NotificationRecorder* recorder = NotificationRecorder::Start();
	playlist->AddListener(recorder);
	LoadOutcome outcome;
	{
		PlaylistLoader loader(nullptr, 4, std::chrono::hours(1));
		loader.Load(handle, folder.File("album"), outcome.Callback());
		FileLoadResult result = outcome.Wait();
		EXPECT_TRUE(result.complete);
		EXPECT_THAT(result.ids, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9));
		ASSERT_EQ(1u, result.problems.size());
		EXPECT_THAT(result.problems[0], StartsWith(folder.File("album/04.wav") + ": "));
	}

	using Message = std::pair<uint32, std::vector<int32>>;
	EXPECT_THAT(Announced(recorder), ElementsAre(Message(PLAYLIST_ITEMS_ADDED, {1, 2, 3, 4}),
	                                             Message(PLAYLIST_NAMES_CHANGED, {1, 2, 3}),
	                                             Message(PLAYLIST_ITEMS_ADDED, {5, 6, 7}),
	                                             Message(PLAYLIST_NAMES_CHANGED, {5, 6, 7}),
	                                             Message(PLAYLIST_ITEMS_ADDED, {8, 9}),
	                                             Message(PLAYLIST_NAMES_CHANGED, {9})));
	ASSERT_TRUE(playlist->Lock());
	std::vector<std::string> names;
	for (int32 i = 0; i < playlist->CountItems(); i++)
		names.push_back(std::string(playlist->EntryAt(i)->Name()));
	playlist->Unlock();
	EXPECT_THAT(names, ElementsAre("Band - Zero", "Band - One", "Band - Two", "03", "Band - Five",
	                               "Band - Six", "Band - Seven", "08", "Band - Nine"));
	NotificationRecorder::QuitRecorder(recorder);
	PlaylistRegistry::Default().Delete(playlist->ID());
}

// A playlist file's relative entries are found from its own folder; an entry
// that is missing is a problem line naming the playlist file and the line,
// and the rest is added, in the list's order.
TEST_F(MediaLibraryTest, APlaylistFileWithRelativeAndMissingEntries)
{
	WriteTextFile(fFolder.File("lists/mix.m3u"), "#EXTM3U\n"
	                                             "../music/02 Song.flac\n"
	                                             "gone.wav\n" +
	                                                 fFolder.File("music/01 Intro.wav") + "\n");
	PlayerController controller;
	Console console(&controller, BMessenger());
	MediaLibrary media;
	media.AttachTo(console);
	PlaylistPtr handle = PlaylistRegistry::Default().Create("mix");
	Playlist* playlist = PlaylistRegistry::Cast(handle);

	std::string reply;
	console.Execute("add " + std::to_string(playlist->ID()) + " " + fFolder.File("lists/mix.m3u"),
	                &reply);
	EXPECT_THAT(reply, StartsWith("1 2\nproblem: " + fFolder.File("lists/mix.m3u") +
	                              ", line 3: gone.wav: "));
	EXPECT_THAT(reply, testing::EndsWith("\nok\n"));
	EXPECT_EQ(3, std::count(reply.begin(), reply.end(), '\n')) << reply;

	ASSERT_TRUE(playlist->Lock());
	ASSERT_EQ(2, playlist->CountItems());
	EXPECT_EQ("Band - Song", playlist->EntryAt(0)->Name());
	EXPECT_EQ("01 Intro", playlist->EntryAt(1)->Name());
	playlist->Unlock();
	PlaylistRegistry::Default().Delete(playlist->ID());
}

// Paths loading in the background (as those given at start) are waited for
// by `wait-files`, after which their done callbacks have run.
TEST_F(MediaLibraryTest, WaitFilesWaitsForBackgroundLoads)
{
	PlayerController controller;
	Console console(&controller, BMessenger());
	MediaLibrary media;
	media.AttachTo(console);
	PlaylistPtr handle = PlaylistRegistry::Default().Create("background");
	Playlist* playlist = PlaylistRegistry::Cast(handle);

	LoadOutcome first, second;
	std::string error;
	ASSERT_TRUE(
	    console.AddInBackground(playlist->ID(), fFolder.File("music"), first.Callback(), &error));
	ASSERT_TRUE(console.AddInBackground(playlist->ID(), fFolder.File("music/02 Song.flac"),
	                                    second.Callback(), &error));
	EXPECT_FALSE(console.AddInBackground(9999, fFolder.File("music"), nullptr, &error));
	EXPECT_EQ("no playlist 9999", error);

	std::string reply;
	console.Execute("wait-files", &reply);
	EXPECT_EQ("ok\n", reply);
	EXPECT_EQ(1u, first.Count());
	EXPECT_EQ(1u, second.Count());
	ASSERT_TRUE(playlist->Lock());
	EXPECT_EQ(3, playlist->CountItems());
	playlist->Unlock();
	PlaylistRegistry::Default().Delete(playlist->ID());
}

// Quitting mid-load: the load being read ends after its current file and
// the one queued behind it never begins; each is told once that it did not
// complete, what was added stays, and the worker is joined. The playlist's
// lock, held by the test, keeps the worker at its first batch until then.
TEST_F(MediaLibraryTest, QuittingDuringALoadIsClean)
{
	TempFolder folder;
	for (int i = 0; i < 400; i++) {
		char name[32];
		std::snprintf(name, sizeof(name), "many/%03d.wav", i);
		ASSERT_TRUE(WriteTestAudio(folder.File(name),
		                           Audio(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 80)));
	}
	PlaylistPtr handle = PlaylistRegistry::Default().Create("many");
	Playlist* playlist = PlaylistRegistry::Cast(handle);
	LoadOutcome running, queued;
	auto loader = std::make_unique<PlaylistLoader>(nullptr, 8, std::chrono::hours(1));
	ASSERT_TRUE(playlist->Lock());
	loader->Load(handle, folder.File("many"), running.Callback());
	loader->Load(handle, folder.File("many"), queued.Callback());
	loader->Stop();
	playlist->Unlock();
	loader.reset();

	ASSERT_EQ(1u, running.Count());
	ASSERT_EQ(1u, queued.Count());
	FileLoadResult result = running.Wait();
	EXPECT_FALSE(result.complete);
	EXPECT_LE(result.ids.size(), 8u);
	EXPECT_FALSE(queued.Wait().complete);
	EXPECT_TRUE(queued.Wait().ids.empty());
	ASSERT_TRUE(playlist->Lock());
	EXPECT_EQ(int32(result.ids.size()), playlist->CountItems());
	playlist->Unlock();
	PlaylistRegistry::Default().Delete(playlist->ID());
}

// A playlist deleted while its files load is not touched again: the load ends
// at its next batch, adding nothing, and says it did not complete.
TEST_F(MediaLibraryTest, APlaylistDeletedDuringItsLoad)
{
	PlaylistPtr handle = PlaylistRegistry::Default().Create("doomed");
	Playlist* playlist = PlaylistRegistry::Cast(handle);
	NotificationRecorder* recorder = NotificationRecorder::Start();
	playlist->AddListener(recorder);
	PlaylistLoader loader(nullptr, 1, std::chrono::hours(1));
	LoadOutcome outcome;
	ASSERT_TRUE(playlist->Lock());
	loader.Load(handle, fFolder.File("music"), outcome.Callback());
	PlaylistRegistry::Default().Delete(playlist->ID());
	playlist->Unlock();

	FileLoadResult result = outcome.Wait();
	EXPECT_FALSE(result.complete);
	EXPECT_TRUE(result.ids.empty());
	EXPECT_FALSE(handle.IsValid());
	EXPECT_TRUE(Announced(recorder).empty());
	NotificationRecorder::QuitRecorder(recorder);
}

// A load still queued when the loader shuts down, queued long enough to be
// shown (half a second), says that it stopped, as a load cut short does.
TEST_F(MediaLibraryTest, AQueuedLoadThatNeverBeganSaysItStopped)
{
	PlaylistPtr handle = PlaylistRegistry::Default().Create("queued");
	Playlist* playlist = PlaylistRegistry::Cast(handle);
	FILE* progress = std::tmpfile();
	ASSERT_NE(progress, nullptr);
	auto loader = std::make_unique<PlaylistLoader>(progress, 1, std::chrono::hours(1));
	LoadOutcome running, queued;
	// The first load's first batch waits for the lock, the second load behind it.
	ASSERT_TRUE(playlist->Lock());
	loader->Load(handle, fFolder.File("music"), running.Callback());
	std::string second = fFolder.File("music/02 Song.flac");
	loader->Load(handle, second, queued.Callback());
	// Progress shows only for a load older than half a second; the time
	// passing is what is tested.
	std::this_thread::sleep_for(std::chrono::milliseconds(600));
	loader->Stop();
	playlist->Unlock();
	loader.reset();

	EXPECT_FALSE(queued.Wait().complete);
	std::rewind(progress);
	std::string shown;
	char chunk[4096];
	while (size_t got = std::fread(chunk, 1, sizeof(chunk), progress))
		shown.append(chunk, got);
	std::fclose(progress);
	EXPECT_THAT(shown, HasSubstr("quillmere-player: " + second + ": read 0 of 0 files, stopped\n"));
	PlaylistRegistry::Default().Delete(playlist->ID());
}

// Progress of a load: nothing for a small quick one; a large one counts up,
// in place on a terminal (at most ten times a second) and as lines at most
// once a second in a log, the last count always, with ", stopped" when the
// load ended early, which a small quick load says too (the player quit
// before it had listed much, or before it began).
TEST(LoadProgress, CountsAtAModestRate)
{
	using Clock = LoadProgress::Clock;
	using std::chrono::milliseconds;
	struct Step
	{
		int ms;
		size_t read, found;
		bool last;
		bool stopped = false;
	};
	struct Case
	{
		bool inPlace;
		std::vector<Step> steps;
		std::string shown;
	};
	const std::string p = "quillmere-player: /m: read ";
	const Case cases[] = {
	    {true, {{50, 4, 10, false}, {90, 10, 10, true}}, ""},
	    {false, {{50, 4, 10, false}, {90, 10, 10, true}}, ""},
	    {false, {{50, 4, 10, false}, {90, 4, 10, true}}, p + "4 of 10 files, stopped\n"},
	    {true, {{90, 0, 0, true, true}}, "\r" + p + "0 of 0 files, stopped\n"},
	    // Slow, though small: shown from half a second on.
	    {false,
	     {{100, 1, 10, false}, {600, 2, 10, false}, {900, 3, 10, false}, {1700, 10, 10, true}},
	     p + "2 of 10 files\n" + p + "10 of 10 files\n"},
	    {false,
	     {{10, 256, 600, false},
	      {500, 512, 600, false},
	      {1100, 590, 600, false},
	      {1200, 600, 600, true}},
	     p + "256 of 600 files\n" + p + "590 of 600 files\n" + p + "600 of 600 files\n"},
	    {true,
	     {{10, 256, 600, false},
	      {50, 300, 600, false},
	      {200, 512, 600, false},
	      {210, 520, 600, true}},
	     "\r" + p + "256 of 600 files\r" + p + "512 of 600 files\r" + p +
	         "520 of 600 files, stopped\n"},
	};
	for (const Case& c : cases) {
		FILE* output = std::tmpfile();
		ASSERT_NE(nullptr, output);
		Clock::time_point start = Clock::now();
		LoadProgress progress(output, c.inPlace, "/m", start);
		for (const Step& step : c.steps)
			progress.Update(step.read, step.found, step.last, start + milliseconds(step.ms),
			                step.stopped);
		std::rewind(output);
		std::string shown;
		for (int ch; (ch = std::fgetc(output)) != EOF;)
			shown += char(ch);
		std::fclose(output);
		EXPECT_EQ(c.shown, shown);
	}
}

struct FolderCase
{
	const char* name;
	std::vector<std::string> audio;  // audio files to make, relative to the folder
	std::vector<std::string> others; // other files ("name|" makes a named pipe)
	std::vector<std::pair<std::string, std::string>> links; // link, what it points to
	std::vector<std::string> order;    // the entries' names, in the order added
	std::string summary;               // the skipped line ("" for none)
	std::vector<std::string> problems; // a part of each problem, in order
};

// Folders are read in the order Sort by Name gives (numbers by their value,
// case and accents aside), pass over what is not audio with one line that
// counts it, and enter a folder only once: a link to a folder being read,
// or to one that holds it, is a loop said in one line.
TEST_F(MediaLibraryTest, FoldersInNaturalOrderWithWhatTheyPassOver)
{
	setenv("LC_ALL", "C", 1);
	const FolderCase cases[] = {
	    {"numbers",
	     {"Track 1.wav", "Track 10.wav", "Track 100.wav", "Track 11.wav", "Track 2.wav"},
	     {},
	     {},
	     {"Track 1", "Track 2", "Track 10", "Track 11", "Track 100"},
	     "",
	     {}},
	    {"letters",
	     {"Apple pie.wav", "Zürich.wav", "apple.wav"},
	     {},
	     {},
	     {"apple", "Apple pie", "Zürich"},
	     "",
	     {}},
	    {"folders among files",
	     {"b 2/x.wav", "b 10/y.wav", "a.wav", "c.wav"},
	     {},
	     {},
	     {"a", "x", "y", "c"},
	     "",
	     {}},
	    {"not audio",
	     {"song.wav"},
	     {"cover.jpg", "notes.txt", "song-without-extension"},
	     {},
	     {"song"},
	     "3 skipped: not audio files",
	     {}},
	    {"pipes, playlists and broken links",
	     {"song.wav"},
	     {"fifo|", "list.m3u", "cover.jpg"},
	     {{"dangling", "nowhere"}},
	     {"song"},
	     "4 skipped: 1 not an audio file, 1 playlist file, 1 not a regular file, 1 link to nothing",
	     {}},
	    {"a link to the folder above",
	     {"inner/song.wav", "other.wav"},
	     {},
	     {{"inner/up", ".."}, {"inner/top", "../.."}},
	     {"song", "other"},
	     "",
	     {"inner/top: folder contains itself", "inner/up: folder contains itself"}},
	    {"two links to one folder",
	     {"shared/song.wav"},
	     {},
	     {{"a", "shared"}, {"b", "shared"}},
	     {"song"},
	     "2 skipped: folders read already",
	     {}},
	};
	int n = 0;
	for (const FolderCase& c : cases) {
		SCOPED_TRACE(c.name);
		const std::string root = fFolder.File("case" + std::to_string(n++));
		std::filesystem::create_directories(root);
		for (const std::string& name : c.audio) {
			std::filesystem::create_directories(
			    std::filesystem::path(root + "/" + name).parent_path());
			ASSERT_TRUE(WriteTestAudio(root + "/" + name,
			                           Audio(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 80)));
		}
		for (const std::string& name : c.others) {
			if (name.back() == '|')
				ASSERT_EQ(0, mkfifo((root + "/" + name.substr(0, name.size() - 1)).c_str(), 0600));
			else
				WriteTextFile(root + "/" + name, "not audio");
		}
		for (const auto& [link, target] : c.links)
			std::filesystem::create_symlink(target, root + "/" + link);

		PlaylistPtr handle = PlaylistRegistry::Default().Create("folder");
		Playlist* playlist = PlaylistRegistry::Cast(handle);
		PlaylistLoader loader(nullptr);
		LoadOutcome outcome;
		loader.Load(handle, root, outcome.Callback());
		FileLoadResult result = outcome.Wait();

		std::vector<std::string> names;
		ASSERT_TRUE(playlist->Lock());
		for (int32 i = 0; i < playlist->CountItems(); i++)
			names.push_back(std::string(playlist->EntryAt(i)->Name()));
		playlist->Unlock();
		EXPECT_EQ(c.order, names);
		EXPECT_EQ(c.summary, result.skippedSummary);
		ASSERT_EQ(c.problems.size(), result.problems.size());
		for (size_t i = 0; i < c.problems.size(); i++)
			EXPECT_THAT(result.problems[i], HasSubstr(root + "/" + c.problems[i]));
		PlaylistRegistry::Default().Delete(playlist->ID());
	}
	unsetenv("LC_ALL");
}

TEST_F(MediaLibraryTest, TheConsoleAddsFilesAndGetInfoDescribesThem)
{
	PlayerController controller;
	Console console(&controller, BMessenger());
	MediaLibrary media;
	media.AttachTo(console);
	PlaylistPtr handle = PlaylistRegistry::Default().Create("files");
	Playlist* playlist = PlaylistRegistry::Cast(handle);
	std::string p = std::to_string(playlist->ID());

	std::string reply;
	console.Execute("add " + p + " " + fFolder.File("music"), &reply);
	EXPECT_EQ("1 2\nproblem: " + fFolder.File("music/03 Broken.wav"),
	          reply.substr(0, reply.find(": ", reply.find("problem: ") + 9)));
	EXPECT_EQ("ok\n", reply.substr(reply.size() - 3));
	console.Execute("add " + p + " " + fFolder.File("music/03 Broken.wav"), &reply);
	EXPECT_EQ(0u, reply.find("error: " + fFolder.File("music/03 Broken.wav") + ": ")) << reply;

	ASSERT_TRUE(playlist->Lock());
	file_info info;
	EXPECT_EQ(B_OK, playlist->GetInfo(1, &info));
	EXPECT_EQ(22050.0f, info.rate);
	EXPECT_EQ(44100u, info.frame_count);
	EXPECT_EQ(2, info.channels);
	EXPECT_EQ(int64(std::filesystem::file_size(fFolder.File("music/01 Intro.wav"))), info.size);
	EXPECT_STREQ(fFolder.File("music/01 Intro.wav").c_str(), info.path);
	playlist->Unlock();

	// GetInfo reads memory, not the file system: what the file gave when it
	// was read stays, even once the file has gone.
	std::filesystem::remove(fFolder.File("music/01 Intro.wav"));
	ASSERT_TRUE(playlist->Lock());
	EXPECT_EQ(B_OK, playlist->GetInfo(1, &info));
	EXPECT_EQ(22050.0f, info.rate);
	EXPECT_EQ(44100u, info.frame_count);
	playlist->Unlock();
	PlaylistRegistry::Default().Delete(playlist->ID());
}

// The playback that started last owns the output; one that lost it goes on
// on the clock from where it was.
TEST_F(MediaLibraryTest, PlaybackOnTheOutput)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	AudioOutput output;
	AudioOutput::Options options;
	options.allowDummyDriver = true;
	std::string error;
	ASSERT_TRUE(output.Open(options, &error)) << error;

	ASSERT_TRUE(WriteTestAudio(fFolder.File("long.wav"),
	                           Audio(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 8000 * 60)));
	AudioPlayback first(output, fFolder.File("long.wav"));
	first.SetVolume(0.5f);
	first.Start();
	EXPECT_TRUE(first.IsRunning());
	EXPECT_EQ(0.5f, output.Volume());
	ASSERT_TRUE(WaitUntil([&]() { return first.Position() > 0.05; }))
	    << "watchdog: the output did not play";

	first.Seek(30);
	EXPECT_GE(first.Position(), 30.0);
	first.Pause();
	EXPECT_FALSE(first.IsRunning());
	double paused = first.Position();

	AudioPlayback second(output, fFolder.File("long.wav"));
	second.Start();
	ASSERT_TRUE(WaitUntil([&]() { return second.Position() > 0.05; }));
	EXPECT_EQ(paused, first.Position());
	EXPECT_FALSE(first.IsRunning());

	// The first takes the output back from where it stood.
	first.Start();
	EXPECT_TRUE(first.IsRunning());
	EXPECT_GE(first.Position(), paused);
	EXPECT_LT(second.Position(), 1.0);
	output.Close();
}

struct JoinCase
{
	int firstRate;
	int secondRate;
	int firstChannels;
	int secondChannels;
	double seconds; // the second file's length
};

// The first file of a pair; the device waits, after its first buffer of
// it, until the second is open (a loaded machine may take longer to open a
// file than a short one lasts, and then a gap is right).
const double kFirstSeconds = 0.4;

// Two entries of a playlist, one after the other at different rates, on an
// output at 48 kHz whose samples the test reads back: the second entry's
// first frame follows the first one's last with no silence between them,
// each lasts its length in output frames (within one), and the playlist
// makes the second current once the first has ended, then stops on it.
TEST_F(MediaLibraryTest, EntriesFollowEachOtherWithoutAGap)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	AudioOutput output;
	AudioOutput::Options options;
	options.allowDummyDriver = true;
	options.rate = 48000;
	options.bufferFrames = 512;
	std::string error;
	ASSERT_TRUE(output.Open(options, &error)) << error;
	ASSERT_EQ(48000, output.DeviceRate());
	output.SetEndCallback([](uint64_t) { Transport::WakeAll(); });
	Transport::SetSourceFactory([&output](const std::string& path) {
		return std::unique_ptr<PlaybackSource>(new AudioPlayback(output, path));
	});

	const JoinCase cases[] = {
	    {44100, 48000, 2, 2, 0.25}, {48000, 44100, 2, 1, 0.25}, {22050, 48000, 1, 2, 0.25},
	    {48000, 22050, 2, 2, 0.25}, {8000, 8000, 1, 1, 0.1},    {8000, 44100, 1, 2, 0.1},
	    {48000, 48000, 2, 2, 0.1},
	};
	const float kFirst = 0.5f, kSecond = -0.25f;
	for (const JoinCase& c : cases) {
		SCOPED_TRACE(std::to_string(c.firstRate) + " Hz then " + std::to_string(c.secondRate) +
		             " Hz");
		const long firstFrames = long(kFirstSeconds * c.firstRate);
		const long secondFrames = long(c.seconds * c.secondRate);
		TestAudio first =
		    Audio(SF_FORMAT_WAV | SF_FORMAT_FLOAT, c.firstRate, c.firstChannels, firstFrames);
		first.sample = [kFirst](long, int) { return kFirst; };
		TestAudio second =
		    Audio(SF_FORMAT_WAV | SF_FORMAT_FLOAT, c.secondRate, c.secondChannels, secondFrames);
		second.sample = [kSecond](long, int) { return kSecond; };
		const std::string firstPath = fFolder.File("join/first.wav");
		const std::string secondPath = fFolder.File("join/second.wav");
		ASSERT_TRUE(WriteTestAudio(firstPath, first));
		ASSERT_TRUE(WriteTestAudio(secondPath, second));

		std::mutex lock;
		std::vector<float> left; // the left channel from the first frame that is not silent
		std::promise<void> secondOpen;
		std::shared_future<void> secondIsOpen = secondOpen.get_future().share();
		output.SetSampleTap([&](const float* samples, size_t count, int channels) {
			bool firstBuffer = false;
			{
				std::lock_guard<std::mutex> guard(lock);
				for (size_t i = 0; i < count; i += size_t(channels)) {
					if (left.empty() && samples[i] == 0.0f)
						continue;
					firstBuffer = firstBuffer || left.empty();
					left.push_back(samples[i]);
				}
			}
			if (firstBuffer)
				secondIsOpen.wait_for(std::chrono::seconds(20));
		});

		PlaylistPtr handle = PlaylistRegistry::Default().Create("joins");
		Playlist* playlist = PlaylistRegistry::Cast(handle);
		std::vector<PlaylistEntrySpec> specs(2);
		const std::string paths[] = {firstPath, secondPath};
		const int rates[] = {c.firstRate, c.secondRate};
		const long frames[] = {firstFrames, secondFrames};
		for (int i = 0; i < 2; i++) {
			specs[i].path = paths[i];
			specs[i].name = "entry";
			specs[i].rate = float(rates[i]);
			specs[i].frameCount = uint32(frames[i]);
			specs[i].isFile = true;
		}
		std::vector<int32> ids = playlist->AddEntries(specs);
		ASSERT_TRUE(playlist->Lock());
		playlist->PlayFile(ids[0]);
		playlist->Unlock();
		// The second file is queued right behind the first.
		AudioOutput::OpenedFile opened;
		EXPECT_TRUE(WaitUntil([&]() { return output.OpenedFileOf(output.Track() + 1, &opened); }))
		    << "watchdog: the second file was not opened";
		secondOpen.set_value();
		auto stoppedOnSecond = [&]() {
			if (!playlist->Lock())
				return false;
			bool done = playlist->CurrentID() == ids[1] && playlist->State() == kPlaybackStopped;
			playlist->Unlock();
			return done;
		};
		ASSERT_TRUE(WaitUntil(stoppedOnSecond)) << "watchdog: the second entry did not end";
		// The limiter's look-ahead and the rest of the device buffer.
		ASSERT_TRUE(WaitUntil([&]() { return output.DeviceCallbacks() > 0; }));
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		output.SetSampleTap(nullptr);
		PlaylistRegistry::Default().Delete(playlist->ID());

		std::lock_guard<std::mutex> guard(lock);
		// The first entry lasts until the level crosses halfway to the
		// second's, the second until it crosses halfway to silence.
		size_t i = 0;
		while (i < left.size() && left[i] > (kFirst + kSecond) / 2)
			i++;
		const size_t firstLength = i;
		size_t longestSilence = 0, silence = 0;
		// The frames on the way between the two levels belong to the second.
		while (i < left.size() && left[i] >= kSecond / 2) {
			silence = left[i] == 0.0f ? silence + 1 : 0;
			longestSilence = std::max(longestSilence, silence);
			i++;
		}
		while (i < left.size() && left[i] < kSecond / 2) {
			silence = left[i] == 0.0f ? silence + 1 : 0;
			longestSilence = std::max(longestSilence, silence);
			i++;
		}
		const size_t secondLength = i - firstLength;
		for (size_t j = 0; j < firstLength; j++) {
			silence = left[j] == 0.0f ? silence + 1 : 0;
			longestSilence = std::max(longestSilence, silence);
		}
		EXPECT_LE(longestSilence, 1u);
		const double expectedFirst = double(firstFrames) * 48000 / c.firstRate;
		const double expectedSecond = double(secondFrames) * 48000 / c.secondRate;
		EXPECT_NEAR(expectedFirst, double(firstLength), 1.0);
		EXPECT_NEAR(expectedSecond, double(secondLength), 1.0);
	}
	Transport::SetSourceFactory(nullptr);
	output.Close();
}

// GetInfo describes an entry from memory: what its file gave when it was
// read, and once it plays, what the file gives now, had it changed.
TEST_F(MediaLibraryTest, PlayingAnEntryRefreshesWhatGetInfoSays)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	AudioOutput output;
	AudioOutput::Options options;
	options.allowDummyDriver = true;
	std::string error;
	ASSERT_TRUE(output.Open(options, &error)) << error;
	Transport::SetSourceFactory([&output](const std::string& path) {
		return std::unique_ptr<PlaybackSource>(new AudioPlayback(output, path));
	});

	const std::string path = fFolder.File("changing.wav");
	ASSERT_TRUE(WriteTestAudio(path, Audio(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 8000)));
	PlaylistPtr handle = PlaylistRegistry::Default().Create("changing");
	Playlist* playlist = PlaylistRegistry::Cast(handle);
	PlaylistLoader loader(nullptr);
	LoadOutcome outcome;
	loader.Load(handle, path, outcome.Callback());
	ASSERT_EQ(1u, outcome.Wait().ids.size());
	ASSERT_TRUE(WriteTestAudio(path, Audio(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 2, 48000)));

	auto info = [&]() {
		file_info described;
		EXPECT_TRUE(playlist->Lock());
		playlist->GetInfo(1, &described);
		playlist->Unlock();
		return described;
	};
	EXPECT_EQ(8000.0f, info().rate);
	EXPECT_EQ(8000u, info().frame_count);
	ASSERT_TRUE(playlist->Lock());
	playlist->PlayFile(1);
	playlist->Unlock();
	ASSERT_TRUE(WaitUntil([&]() { return info().rate == 16000.0f; })) << "watchdog: not refreshed";
	EXPECT_EQ(48000u, info().frame_count);
	EXPECT_EQ(2, info().channels);
	EXPECT_EQ(int64(std::filesystem::file_size(path)), info().size);

	PlaylistRegistry::Default().Delete(playlist->ID());
	Transport::SetSourceFactory(nullptr);
	output.Close();
}

TEST_F(MediaLibraryTest, AFileTheOutputCannotOpenPlaysOnTheClock)
{
	AudioOutput closed;
	AudioPlayback playback(closed, fFolder.File("music/01 Intro.wav"));
	playback.Start();
	EXPECT_TRUE(playback.IsRunning());
	ASSERT_TRUE(WaitUntil([&]() { return playback.Position() > 0.001; }));
	playback.Pause();
	EXPECT_FALSE(playback.IsRunning());
	playback.Seek(1.5);
	EXPECT_EQ(1.5, playback.Position());
}

} // namespace
