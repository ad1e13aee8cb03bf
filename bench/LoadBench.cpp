// The player's load of a large .m3u playlist file of small WAV files into a
// playlist with the add-on's editor open on it. BM_LoadPlaylistFile runs
// the player's loader and console in this process, as `add` and `sync` run
// it: timed until both have returned, that is until every file is read and
// the window shows them all; first_rows_ms: from the start until the window
// first shows rows; peak_growth_mb: how much the process's peak resident
// memory grew over what it held before. BM_PlayerLoadPlaylistFile runs the
// real player with the playlist file on its command line, timed from its
// start until `wait-files` and `sync` have returned; peak_mb: the player's
// peak resident memory.

#include "ConsoleBenchSession.h"
#include "EditorSession.h"
#include "PlayerProcess.h"

#include "Console.h"
#include "PlayListView.h"
#include "PlayerController.h"
#include "Playlist.h"
#include "PlaylistLoader.h"

#include <Application.h>
#include <OS.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// The .m3u names this many files in turn, so that the folder stays small
// while the playlist file has a million lines.
const int32 kDistinctFiles = 10000;

void PutLE(std::string* bytes, uint32 value, int size)
{
	for (int i = 0; i < size; i++)
		bytes->push_back(char((value >> (8 * i)) & 0xff));
}

// A mono 16-bit WAV file of 80 samples at 8 kHz (10 ms).
std::string SmallWave()
{
	const uint32 samples = 80;
	std::string bytes = "RIFF";
	PutLE(&bytes, 36 + samples * 2, 4);
	bytes += "WAVEfmt ";
	PutLE(&bytes, 16, 4);
	PutLE(&bytes, 1, 2);        // PCM
	PutLE(&bytes, 1, 2);        // one channel
	PutLE(&bytes, 8000, 4);     // frames a second
	PutLE(&bytes, 8000 * 2, 4); // bytes a second
	PutLE(&bytes, 2, 2);        // bytes a frame
	PutLE(&bytes, 16, 2);       // bits a sample
	bytes += "data";
	PutLE(&bytes, samples * 2, 4);
	bytes.append(samples * 2, '\0');
	return bytes;
}

// A folder of kDistinctFiles WAV files and a playlist file of `lines`
// lines naming them in turn (relative to the playlist's folder), removed
// again at the end.
class WaveFolder
{
public:
	explicit WaveFolder(int32 lines)
	{
		char folder[] = "/tmp/quillmere-bench-load-XXXXXX";
		if (mkdtemp(folder) == nullptr)
			return;
		fFolder = folder;
		const std::string wave = SmallWave();
		for (int32 n = 0; n < kDistinctFiles; n++) {
			std::ofstream file(fFolder + "/" + _Name(n), std::ios::binary);
			file.write(wave.data(), std::streamsize(wave.size()));
		}
		std::string playlist = "#EXTM3U\n";
		for (int32 n = 0; n < lines; n++)
			playlist += _Name(n % kDistinctFiles) + "\n";
		std::ofstream file(PlaylistPath(), std::ios::binary);
		file.write(playlist.data(), std::streamsize(playlist.size()));
		fReady = bool(file);
	}

	~WaveFolder()
	{
		if (fFolder.empty())
			return;
		if (DIR* folder = opendir(fFolder.c_str())) {
			while (dirent* entry = readdir(folder)) {
				if (entry->d_name[0] != '.')
					unlink((fFolder + "/" + entry->d_name).c_str());
			}
			closedir(folder);
		}
		rmdir(fFolder.c_str());
	}

	bool Ready() const { return fReady; }
	std::string PlaylistPath() const { return fFolder + "/big.m3u"; }

private:
	static std::string _Name(int32 n) { return EditorSession::EntryName(n) + ".wav"; }

	std::string fFolder;
	bool fReady = false;
};

// Starts the peak resident memory again from what is resident now.
void ResetPeakMemory()
{
	std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

static void BM_LoadPlaylistFile(benchmark::State& state)
{
	const int32 lines = static_cast<int32>(state.range(0));
	WaveFolder folder(lines);
	if (!folder.Ready()) {
		state.SkipWithError("cannot write the playlist file");
		return;
	}
	ConsoleBenchSession console(0);
	EditorSession& session = console.Editor();
	PlaylistLoader loader(nullptr);
	console.Console().SetFileLoader(
	    [&loader](const PlaylistPtr& playlist, const std::string& path,
	              Console::FileLoadDone done) { loader.Load(playlist, path, std::move(done)); });
	const std::string& p = console.P();

	double firstRows = 0;
	double growth = 0;
	for (auto _ : state) {
		ResetPeakMemory();
		const double before = ProcessStatusMegabytes(getpid(), "VmRSS");
		const bigtime_t start = system_time();
		// Watches for the first rows on screen: the window holds rows, and
		// has presented the frame that shows them.
		std::atomic<bool> done{false};
		bigtime_t shown = 0;
		std::thread watcher([&]() {
			while (!done) {
				int32 rows = 0;
				if (session.HoldWindow()) {
					rows = session.List()->CountItems();
					session.ReleaseWindow();
				}
				if (rows > 0 && session.Sync()) {
					shown = system_time();
					return;
				}
				snooze(1000);
			}
		});
		if (!console.Run("add " + p + " " + folder.PlaylistPath()) || !console.Run("sync"))
			state.SkipWithError("the load or the window did not answer");
		done = true;
		watcher.join();

		state.PauseTiming();
		firstRows += shown > start ? (shown - start) / 1000.0 : 0;
		growth += ProcessStatusMegabytes(getpid(), "VmHWM") - before;
		if (!console.Run("clear " + p) || !console.Run("sync"))
			state.SkipWithError("the window did not answer");
		state.ResumeTiming();
	}
	const double n = static_cast<double>(state.iterations());
	state.counters["first_rows_ms"] = firstRows / n;
	state.counters["peak_growth_mb"] = growth / n;
}
BENCHMARK(BM_LoadPlaylistFile)
    ->Arg(1000000)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

static void BM_PlayerLoadPlaylistFile(benchmark::State& state)
{
	const int32 lines = static_cast<int32>(state.range(0));
	WaveFolder folder(lines);
	if (!folder.Ready()) {
		state.SkipWithError("cannot write the playlist file");
		return;
	}
	double peak = 0;
	for (auto _ : state) {
		PlayerProcess player;
		std::string error;
		if (!player.Start({folder.PlaylistPath()}, &error)) {
			state.SkipWithError(error.c_str());
			break;
		}
		if (!player.Run("wait-files\nsync\n"))
			state.SkipWithError("the player did not answer");
		state.PauseTiming();
		peak += player.StatusMegabytes("VmHWM");
		player.Quit();
		state.ResumeTiming();
	}
	state.counters["peak_mb"] = peak / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlayerLoadPlaylistFile)
    ->Arg(1000000)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
