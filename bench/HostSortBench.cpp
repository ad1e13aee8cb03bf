// The player's sort of a large playlist, on its own: by name and by path,
// with each entry's collation keys kept from an earlier sort, and with every
// name new (renamed), so that every key is made again; and the same with one
// name of a megabyte among them, whose key must not make the keys after it
// cost more.

#include "EditorSession.h"

#include "Disposer.h"
#include "Playlist.h"
#include "PlaylistRegistry.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

enum SortCase
{
	kByNameKeysKept,
	kByNameAllRenamed,
	kByNameAllRenamedOneLong,
	kByPathKeysKept
};

// A playlist of the given size with names and paths as EditorSession makes
// them, and nobody listening.
class SortSession
{
public:
	explicit SortSession(int32 entries)
	{
		fPlaylist = PlaylistRegistry::Default().Create("Sort");
		fHost = PlaylistRegistry::Cast(fPlaylist);
		std::vector<PlaylistEntrySpec> specs;
		specs.reserve(entries);
		for (int32 n = 0; n < entries; n++) {
			PlaylistEntrySpec entry = PlaylistEntrySpec::Virtual(EditorSession::EntryName(n), 200);
			entry.path = "/music/" + entry.name + ".flac";
			specs.push_back(std::move(entry));
		}
		fHost->AddEntries(specs);
	}
	~SortSession() { PlaylistRegistry::Default().Delete(fHost->ID()); }

	Playlist* Host() const { return fHost; }

private:
	PlaylistPtr fPlaylist;
	Playlist* fHost;
};

} // namespace

static void BM_HostSort(benchmark::State& state, SortCase sortCase)
{
	const int32 entries = static_cast<int32>(state.range(0));
	SortSession session(entries);
	Playlist* host = session.Host();
	host->SetShuffleSeed(1);
	// Every name in two spellings, the second one used by every other
	// round, so that each round renames every entry.
	std::vector<std::pair<int32, std::string>> names[2];
	const bool renamed = sortCase == kByNameAllRenamed || sortCase == kByNameAllRenamedOneLong;
	if (renamed) {
		host->Lock();
		for (int32 i = 0; i < entries; i++) {
			const int32 id = host->IDForItemAt(i);
			names[0].emplace_back(id, host->NameForItem(id));
			names[1].emplace_back(id, std::string(host->NameForItem(id)) + " (live)");
		}
		host->Unlock();
		if (sortCase == kByNameAllRenamedOneLong) {
			for (auto& spelling : names)
				spelling.front().second += std::string(1 << 20, 'x');
		}
	}
	// The keys are made by the first sort.
	host->Lock();
	host->Sort();
	host->SortByPath();
	host->Unlock();

	int round = 0;
	for (auto _ : state) {
		state.PauseTiming();
		host->Lock();
		host->Shuffle();
		if (renamed) {
			round = 1 - round;
			host->RenameEntries(names[round]);
		}
		host->Unlock();
		// What the rename replaced is freed before the sort is timed.
		Disposer::Default().Flush();
		host->Lock();
		state.ResumeTiming();

		if (sortCase == kByPathKeysKept)
			host->SortByPath();
		else
			host->Sort();

		state.PauseTiming();
		host->Unlock();
		state.ResumeTiming();
	}
}
BENCHMARK_CAPTURE(BM_HostSort, keys_kept, kByNameKeysKept)
    ->Arg(100000)
    ->Arg(250000)
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostSort, all_renamed, kByNameAllRenamed)
    ->Arg(100000)
    ->Arg(250000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostSort, all_renamed_one_long, kByNameAllRenamedOneLong)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostSort, by_path_keys_kept, kByPathKeysKept)
    ->Arg(100000)
    ->Arg(250000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
