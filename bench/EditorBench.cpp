// The editor window's list at 1,000, 10,000 and 100,000 entries: filling it,
// following the player's notifications, the letter key and drawing. Every
// case runs the add-on's own Editor on a player playlist and is timed until
// the window has redrawn and presented the frame that shows the change.

#include "EditorSession.h"
#include "HeapMeter.h"

#include "Editor.h"
#include "PlayListView.h"
#include "Playlist.h"

#include "display/Display.h"
#include "interface/WindowDescription.h"

#include <Message.h>
#include <PlaylistNotifications.h>

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Every tenth entry, starting at the fifth so that the current entry (the
// first) stays.
std::vector<int32> EveryTenth(const std::vector<int32>& ids)
{
	std::vector<int32> picked;
	picked.reserve(ids.size() / 10 + 1);
	for (size_t i = 5; i < ids.size(); i += 10)
		picked.push_back(ids[i]);
	return picked;
}

std::vector<PlaylistEntrySpec> NewEntries(int32 count, int32 first)
{
	std::vector<PlaylistEntrySpec> specs;
	specs.reserve(count);
	for (int32 n = 0; n < count; n++)
		specs.push_back(PlaylistEntrySpec::Virtual(EditorSession::EntryName(first + n), 200));
	return specs;
}

void Check(benchmark::State& state, bool ok, const char* what)
{
	if (!ok)
		state.SkipWithError(what);
}

// Heap bytes an editor window holds once it shows a playlist of `entries`.
size_t EditorHeap(EditorSession& session)
{
	const size_t before = HeapMeter::BytesInUse();
	session.Open();
	return HeapMeter::BytesInUse() - before;
}

} // namespace

// The player reorders the playlist and the window refills its list from it.
// bytes_per_entry: what the window holds per row (rows, labels, the list's
// arrays and the editor's index), from the heap in use with the window open
// on N entries less that with a window open on none.
static void BM_Populate(benchmark::State& state)
{
	const int32 entries = static_cast<int32>(state.range(0));
	{
		// The first window of a process also fills the font and drawing
		// caches; they are not the rows' memory.
		EditorSession warmUp(16);
		warmUp.Open();
	}
	EditorSession empty(0);
	const size_t emptyHeap = EditorHeap(empty);
	EditorSession session(entries);
	const size_t fullHeap = EditorHeap(session);
	empty.Close();

	BMessage reordered(PLAYLIST_REORDERED);
	for (auto _ : state)
		Check(state, session.Deliver(&reordered), "the window does not answer");

	state.counters["bytes_per_entry"] =
	    static_cast<double>(fullHeap - emptyHeap) / static_cast<double>(entries);
}

// The player appends N/10 entries to a list of N.
static void BM_EntriesAdded(benchmark::State& state)
{
	const int32 entries = static_cast<int32>(state.range(0));
	EditorSession session(entries);
	session.Open();
	const std::vector<PlaylistEntrySpec> added = NewEntries(entries / 10, entries);

	for (auto _ : state) {
		state.PauseTiming();
		session.HoldWindow();
		const std::vector<int32> ids = session.Host()->AddEntries(added);
		EditorSession::SettleHost();
		state.ResumeTiming();

		session.ReleaseWindow();
		Check(state, session.Sync(), "the window does not answer");

		state.PauseTiming();
		session.Host()->RemoveEntries(ids);
		Check(state, session.Sync(), "the window does not answer");
		state.ResumeTiming();
	}
}

// The player removes N/10 entries spread evenly over a list of N.
static void BM_EntriesRemoved(benchmark::State& state)
{
	const int32 entries = static_cast<int32>(state.range(0));
	EditorSession session(entries);
	session.Open();
	int32 nextName = entries;

	for (auto _ : state) {
		state.PauseTiming();
		const std::vector<int32> doomed = EveryTenth(session.IDs());
		session.HoldWindow();
		session.Host()->RemoveEntries(doomed);
		EditorSession::SettleHost();
		state.ResumeTiming();

		session.ReleaseWindow();
		Check(state, session.Sync(), "the window does not answer");

		state.PauseTiming();
		const int32 count = static_cast<int32>(doomed.size());
		session.Host()->AddEntries(NewEntries(count, nextName));
		nextName += count;
		Check(state, session.Sync(), "the window does not answer");
		state.ResumeTiming();
	}
}

// The player renames N/10 entries spread evenly over a list of N.
static void BM_NamesChanged(benchmark::State& state)
{
	const int32 entries = static_cast<int32>(state.range(0));
	EditorSession session(entries);
	session.Open();
	const std::vector<int32> renamed = EveryTenth(session.IDs());
	std::vector<std::pair<int32, std::string>> names[2];
	for (size_t i = 0; i < renamed.size(); i++) {
		names[0].emplace_back(renamed[i], "Renamed - " + EditorSession::EntryName(i));
		names[1].emplace_back(renamed[i], EditorSession::EntryName(i));
	}

	int round = 0;
	for (auto _ : state) {
		state.PauseTiming();
		session.HoldWindow();
		session.Host()->RenameEntries(names[round]);
		round = 1 - round;
		EditorSession::SettleHost();
		state.ResumeTiming();

		session.ReleaseWindow();
		Check(state, session.Sync(), "the window does not answer");
	}
}

// The user types a letter that only the last row's label starts with.
static void BM_HotKeySelect(benchmark::State& state)
{
	const int32 entries = static_cast<int32>(state.range(0));
	EditorSession session(entries);
	const std::vector<int32> ids = session.IDs();
	session.Host()->Lock();
	session.Host()->RenameEntries({{ids.back(), "Zither Finale"}});
	session.Host()->Unlock();
	session.Open();
	kit::Display* display = kit::Display::Current();
	const kit::DisplayWindowID window = kit::WindowDisplayID(session.Window());

	// The selection makes a play request and the player answers it with a
	// current-entry notification; three rounds let all of it settle.
	auto settle = [&]() {
		for (int i = 0; i < 3; i++)
			Check(state, session.Sync(), "the window does not answer");
	};
	auto selected = [&]() {
		session.HoldWindow();
		const int32 row = session.List()->CurrentSelection(0);
		session.ReleaseWindow();
		return row;
	};

	for (auto _ : state) {
		state.PauseTiming();
		// Back to the first row, whose label starts with A.
		settle();
		display->InjectKey(window, "a", 0, 0);
		settle();
		Check(state, selected() == 0, "the key did not select the first row");
		state.ResumeTiming();

		display->InjectKey(window, "z", 0, 0);
		Check(state, session.Sync(), "the window does not answer");

		state.PauseTiming();
		Check(state, selected() == entries - 1, "the key did not select the last row");
		state.ResumeTiming();
	}
}

// The whole list area is redrawn with the list scrolled to its middle.
static void BM_DrawVisibleList(benchmark::State& state)
{
	const int32 entries = static_cast<int32>(state.range(0));
	EditorSession session(entries);
	session.Open();
	session.HoldWindow();
	PlayListView* list = session.List();
	list->ScrollTo(0, list->ItemFrame(entries / 2).top);
	session.ReleaseWindow();
	Check(state, session.Sync(), "the window does not answer");

	for (auto _ : state) {
		session.HoldWindow();
		list->Invalidate();
		session.ReleaseWindow();
		Check(state, session.Sync(), "the window does not answer");
	}
}

#define QM_LIST_BENCHMARK(name)                                                                    \
	BENCHMARK(name)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(        \
	    benchmark::kMillisecond)

QM_LIST_BENCHMARK(BM_Populate);
QM_LIST_BENCHMARK(BM_EntriesAdded);
QM_LIST_BENCHMARK(BM_EntriesRemoved);
QM_LIST_BENCHMARK(BM_NamesChanged);
QM_LIST_BENCHMARK(BM_HotKeySelect);
QM_LIST_BENCHMARK(BM_DrawVisibleList);
