// The physical floor under removing 10 % of 100,000 rows: what any list
// must do at least, with nothing of the kit or the add-on in it. Each of
// 100,000 rows is an object of a list row's size with a label of its own,
// as the add-on's rows are. Timed: a pass over the 90,000 pointers that
// stay, reading each row (as the list must, to place it), and freeing the
// 10,000 rows that go (two frees each).

#include "PlayListItem.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

struct Row
{
	char bytes[sizeof(PlayListItem)];
	char* label;
};

} // namespace

static void BM_RemovalFloor(benchmark::State& state)
{
	const int32 rows = static_cast<int32>(state.range(0));
	std::vector<Row*> list;
	for (auto _ : state) {
		state.PauseTiming();
		list.clear();
		for (int32 i = 0; i < rows; i++) {
			Row* row = new Row;
			std::memset(row->bytes, i & 0xff, sizeof(row->bytes));
			row->label = new char[32];
			list.push_back(row);
		}
		std::vector<Row*> kept;
		kept.reserve(list.size());
		state.ResumeTiming();

		int64 sum = 0;
		for (int32 i = 0; i < rows; i++) {
			Row* row = list[i];
			if (i % 10 == 5) {
				delete[] row->label;
				delete row;
			} else {
				sum += row->bytes[0];
				kept.push_back(row);
			}
		}
		benchmark::DoNotOptimize(sum);

		state.PauseTiming();
		for (Row* row : kept) {
			delete[] row->label;
			delete row;
		}
		state.ResumeTiming();
	}
}
BENCHMARK(BM_RemovalFloor)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);
