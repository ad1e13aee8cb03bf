// A playlist of 250,000 entries driven end to end through the player's
// console, with the add-on's editor window open on it: each command is
// timed from the console line until `sync` returns, that is until the
// window has followed the change and presented the frame that shows it.

#include "EditorSession.h"

#include "Console.h"
#include "Editor.h"
#include "PlayerController.h"
#include "Playlist.h"

#include "display/Display.h"
#include "interface/WindowDescription.h"

#include <Application.h>
#include <InterfaceDefs.h>
#include <OS.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const int32 kConsoleEntries = 250000;

enum ConsoleCase
{
	kSort,
	kRemoveTenth,
	kRename
};

class ConsoleBenchSession
{
public:
	explicit ConsoleBenchSession(int32 entries)
	    : fEditor(entries), fConsole(&fController, BMessenger(be_app)),
	      fP(std::to_string(fEditor.Host()->ID()))
	{
		fEditor.Open();
	}

	// Runs the line; false when the console answers with an error.
	bool Run(const std::string& line)
	{
		std::string reply;
		fConsole.Execute(line, &reply);
		return reply.size() >= 3 && reply.compare(reply.size() - 3, 3, "ok\n") == 0;
	}

	EditorSession& Editor() { return fEditor; }
	const std::string& P() const { return fP; }

private:
	EditorSession fEditor;
	PlayerController fController;
	Console fConsole;
	std::string fP;
};

double Milliseconds(bigtime_t from, bigtime_t to)
{
	return (to - from) / 1000.0;
}

} // namespace

// sort: `sort P` after a shuffle; click_ms is how long a click on a row,
// made as soon as the player has sorted, waits until the window has handled
// it (the window re-reads the list meanwhile). remove: `remove P` with every
// tenth entry's ID (25,000) in one line. rename: `rename P ID NAME` of one
// entry in the middle.
static void BM_ConsoleAtScale(benchmark::State& state, ConsoleCase consoleCase)
{
	ConsoleBenchSession session(kConsoleEntries);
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

		check(session.Run(line));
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
			for (int32 n = 0; n < kConsoleEntries / 10; n++)
				specs.push_back(PlaylistEntrySpec::Virtual(EditorSession::EntryName(n), 200));
			editor.Host()->AddEntries(specs);
			check(session.Run("sync"));
		}
		state.ResumeTiming();
	}
	if (consoleCase == kSort)
		state.counters["click_ms"] = clickTotal / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_ConsoleAtScale, sort, kSort)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConsoleAtScale, remove_tenth, kRemoveTenth)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConsoleAtScale, rename, kRename)->UseRealTime()->Unit(benchmark::kMillisecond);
