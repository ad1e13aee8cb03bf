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

Row* NewRow(int32 n)
{
	Row* row = new Row;
	std::memset(row->bytes, n & 0xff, sizeof(row->bytes));
	row->label = new char[32];
	return row;
}

static void BM_RemovalFloor(benchmark::State& state)
{
	const int32 count = static_cast<int32>(state.range(0));
	std::vector<Row*> rows;
	for (int32 i = 0; i < count; i++)
		rows.push_back(NewRow(i));
	std::vector<Row*> kept;
	kept.reserve(rows.size());
	for (auto _ : state) {
		kept.clear();
		int64 sum = 0;
		for (int32 i = 0; i < count; i++) {
			Row* row = rows[i];
			if (i % 10 == 5) {
				delete[] row->label;
				delete row;
			} else {
				sum += row->bytes[0];
				kept.push_back(row);
			}
		}
		benchmark::DoNotOptimize(sum);
		benchmark::DoNotOptimize(kept.data());

		// The removed rows come back, as the player adds entries again.
		state.PauseTiming();
		for (int32 i = 5; i < count; i += 10)
			rows[i] = NewRow(i);
		state.ResumeTiming();
	}
	for (Row* row : rows) {
		delete[] row->label;
		delete row;
	}
}
BENCHMARK(BM_RemovalFloor)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);
