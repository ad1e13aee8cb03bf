// Playlists of 250,000 and 1,000,000 entries driven end to end through the
// player's console, with the add-on's editor window open on them: each
// command is timed from the console line until `sync` returns, that is
// until the window has followed the change and presented the frame that
// shows it.

#include "ConsoleBenchSession.h"
#include "EditorSession.h"

#include "Console.h"
#include "ConsoleSession.h"
#include "Editor.h"
#include "PlayerController.h"
#include "Playlist.h"

#include "display/Display.h"
#include "interface/WindowDescription.h"

#include <Application.h>
#include <InterfaceDefs.h>
#include <OS.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

enum ConsoleCase
{
	kSort,
	kRemoveTenth,
	kRename
};

double Milliseconds(bigtime_t from, bigtime_t to)
{
	return (to - from) / 1000.0;
}

} // namespace

// command_ms: the part until the console has run the command, that is
// until the player has changed the playlist (the window follows on its own
// thread meanwhile and after). sort: `sort P` after a shuffle; click_ms is
// how long a click on a row,
// made as soon as the player has sorted, waits until the window has handled
// it (the window re-reads the list meanwhile). remove: `remove P` with every
// tenth entry's ID (a tenth of the list) in one line. rename: `rename P ID
// NAME` of one entry in the middle.
static void BM_ConsoleAtScale(benchmark::State& state, ConsoleCase consoleCase)
{
	const int32 entries = static_cast<int32>(state.range(0));
	ConsoleBenchSession session(entries);
	const std::string& p = session.P();
	EditorSession& editor = session.Editor();
	kit::Display* display = kit::Display::Current();
	const kit::DisplayWindowID window = kit::WindowDisplayID(editor.Window());
	auto check = [&state](bool ok) {
		if (!ok)
			state.SkipWithError("the console or the window does not answer");
	};
	// The first sort makes every entry's collation keys.
	check(session.Run("sort " + p) && session.Run("sync"));

	double clickTotal = 0;
	double commandTotal = 0;
	int round = 0;
	for (auto _ : state) {
		state.PauseTiming();
		std::string line;
		if (consoleCase == kSort) {
			check(session.Run("shuffle " + p) && session.Run("sync"));
			line = "sort " + p;
		} else if (consoleCase == kRemoveTenth) {
			const std::vector<int32> ids = editor.IDs();
			line = "remove " + p;
			for (size_t i = 5; i < ids.size(); i += 10)
				line += " " + std::to_string(ids[i]);
		} else {
			const std::vector<int32> ids = editor.IDs();
			line = "rename " + p + " " + std::to_string(ids[ids.size() / 2]) +
			       (round++ % 2 == 0 ? " Renamed Entry" : " Renamed Again");
		}
		state.ResumeTiming();

		const bigtime_t start = system_time();
		check(session.Run(line));
		commandTotal += Milliseconds(start, system_time());
		if (consoleCase == kSort) {
			const bigtime_t clicked = system_time();
			display->InjectMouseButtons(window, {50, 35}, B_PRIMARY_MOUSE_BUTTON);
			display->InjectMouseButtons(window, {50, 35}, 0);
			check(session.Run("sync"));
			clickTotal += Milliseconds(clicked, system_time());
		} else {
			check(session.Run("sync"));
		}

		state.PauseTiming();
		// The click plays an entry, which the player answers with one
		// more notification; the removed entries come back.
		check(session.Run("sync"));
		if (consoleCase == kRemoveTenth) {
			std::vector<PlaylistEntrySpec> specs;
			for (int32 n = 0; n < entries / 10; n++)
				specs.push_back(PlaylistEntrySpec::Virtual(EditorSession::EntryName(n), 200));
			editor.Host()->AddEntries(specs);
			check(session.Run("sync"));
		}
		state.ResumeTiming();
	}
	const double iterations = static_cast<double>(state.iterations());
	if (consoleCase == kSort)
		state.counters["click_ms"] = clickTotal / iterations;
	state.counters["command_ms"] = commandTotal / iterations;
}
#define QM_CONSOLE_BENCHMARK(name, consoleCase)                                                    \
	BENCHMARK_CAPTURE(BM_ConsoleAtScale, name, consoleCase)                                        \
	    ->Arg(250000)                                                                              \
	    ->Arg(1000000)                                                                             \
	    ->UseRealTime()                                                                            \
	    ->Unit(benchmark::kMillisecond)

QM_CONSOLE_BENCHMARK(sort, kSort);
QM_CONSOLE_BENCHMARK(remove_tenth, kRemoveTenth);
QM_CONSOLE_BENCHMARK(rename, kRename);

// A script of N `entry P SECONDS NAME` lines and a `sync`, read by the
// console from a file as `--script` reads it, into an empty playlist with
// the editor open on it: timed from the first line until the last reply
// (that of `sync`) is written.
static void BM_ConsoleScript(benchmark::State& state)
{
	const int32 lines = static_cast<int32>(state.range(0));
	ConsoleBenchSession session(0);
	std::string script;
	for (int32 n = 0; n < lines; n++)
		script += "entry " + session.P() + " 200 " + EditorSession::EntryName(n) + "\n";
	script += "sync\n";
	char path[] = "/tmp/quillmere-bench-script-XXXXXX";
	const int fd = mkstemp(path);
	const bool written =
	    fd >= 0 && write(fd, script.data(), script.size()) == ssize_t(script.size());
	FILE* output = std::fopen("/dev/null", "w");
	bigtime_t elapsed = 0;
	if (!written || output == nullptr) {
		state.SkipWithError("cannot write the script");
	} else {
		for (auto _ : state) {
			lseek(fd, 0, SEEK_SET);
			const bigtime_t start = system_time();
			std::promise<ConsoleSession::End> ended;
			ConsoleSession reader(session.Console(), fd, output,
			                      [&ended](ConsoleSession::End end) { ended.set_value(end); });
			reader.Start();
			if (ended.get_future().get() != ConsoleSession::kEndOfInput)
				state.SkipWithError("the script did not run to its end");
			elapsed += system_time() - start;

			state.PauseTiming();
			if (!session.Run("clear " + session.P()) || !session.Run("sync"))
				state.SkipWithError("the console or the window does not answer");
			state.ResumeTiming();
		}
	}
	state.counters["us_per_line"] =
	    static_cast<double>(elapsed) / (static_cast<double>(lines) * double(state.iterations()));
	if (output != nullptr)
		std::fclose(output);
	if (fd >= 0) {
		close(fd);
		unlink(path);
	}
}
BENCHMARK(BM_ConsoleScript)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
