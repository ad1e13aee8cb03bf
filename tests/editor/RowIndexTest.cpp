// The table that finds an entry's rows by ID.

#include "RowIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

// Sorts what it collects, because the tests compare with ascending lists and must not depend on
// the order in which ForEachRow visits an ID's rows.
std::vector<int32> RowsOf(const RowIndex& index, int32 id)
{
	std::vector<int32> rows;
	index.ForEachRow(id, [&](int32 row) { rows.push_back(row); });
	std::sort(rows.begin(), rows.end());
	return rows;
}

TEST(RowIndexTest, FindsWhatWasAddedAndNothingElse)
{
	RowIndex index;
	EXPECT_TRUE(RowsOf(index, 1).empty());
	// The IDs are 3, 10, 17 and so on up to 6996, so the absent ID 4 checked below lies between
	// two that are present.
	for (int32 row = 0; row < 1000; row++)
		index.Add(row * 7 + 3, row);
	EXPECT_EQ(index.CountPairs(), 1000);
	for (int32 row = 0; row < 1000; row++)
		EXPECT_EQ(RowsOf(index, row * 7 + 3), std::vector<int32>{row});
	EXPECT_TRUE(RowsOf(index, 4).empty());
	EXPECT_TRUE(RowsOf(index, -1).empty());
}

TEST(RowIndexTest, KeepsEveryRowOfARepeatedID)
{
	RowIndex index;
	index.Add(5, 0);
	index.Add(6, 1);
	index.Add(5, 2);
	EXPECT_EQ(RowsOf(index, 5), (std::vector<int32>{0, 2}));
	// A removal names a pair, not just an ID: row 2 of ID 5 stays, and the same removal fails the
	// second time.
	EXPECT_TRUE(index.Remove(5, 0));
	EXPECT_FALSE(index.Remove(5, 0));
	EXPECT_EQ(RowsOf(index, 5), std::vector<int32>{2});
	// Turns the pair (5, 2) into (5, 1). Row 1 also belongs to ID 6 at this moment, which is
	// allowed. The next move fails because ID 6 has no row 7.
	EXPECT_TRUE(index.Move(5, 2, 1));
	EXPECT_FALSE(index.Move(6, 7, 1));
	EXPECT_EQ(RowsOf(index, 5), std::vector<int32>{1});
}

TEST(RowIndexTest, MatchesAReferenceThroughRandomChanges)
{
	// Colliding IDs (multiples of the table size) and removals in the
	// middle of probe runs exercise the backward shift.
	std::mt19937 random(7);
	RowIndex index;
	std::multimap<int32, int32> reference;
	int32 nextRow = 0;
	for (int32 step = 0; step < 20000; step++) {
		// A random value of 5 gives ID 5120 on step 3 but ID 5 on step 4, so clustered and
		// colliding IDs mix.
		const int32 id = static_cast<int32>(random() % 64) * (step % 3 == 0 ? 1024 : 1);
		// About two steps in three add, so the table grows over the run. An empty reference forces
		// an add, which also keeps the remainder by its size below from dividing by zero.
		if (random() % 3 != 0 || reference.empty()) {
			index.Add(id, nextRow);
			// Each add takes a fresh row, so no pair occurs twice and a removal has exactly one
			// match.
			reference.emplace(id, nextRow++);
		} else {
			auto victim = reference.begin();
			std::advance(victim, random() % reference.size());
			EXPECT_TRUE(index.Remove(victim->first, victim->second));
			reference.erase(victim);
		}
	}
	// The loop below looks only at IDs still in the reference; this count catches pairs left
	// behind under other IDs.
	EXPECT_EQ(index.CountPairs(), static_cast<int32>(reference.size()));
	std::set<int32> ids;
	for (const auto& pair : reference)
		ids.insert(pair.first);
	for (int32 id : ids) {
		std::vector<int32> expected;
		auto range = reference.equal_range(id);
		for (auto it = range.first; it != range.second; ++it)
			expected.push_back(it->second);
		std::sort(expected.begin(), expected.end());
		EXPECT_EQ(RowsOf(index, id), expected) << "ID " << id;
	}
}

TEST(RowIndexTest, MakeEmptyForgetsEverything)
{
	RowIndex index;
	index.Reserve(100);
	for (int32 row = 0; row < 100; row++)
		index.Add(row, row);
	index.MakeEmpty();
	EXPECT_EQ(index.CountPairs(), 0);
	EXPECT_TRUE(RowsOf(index, 50).empty());
	// Row 0 differs from the row 50 that this ID had before, so a leftover pair would show up in
	// the result.
	index.Add(50, 0);
	EXPECT_EQ(RowsOf(index, 50), std::vector<int32>{0});
}

} // namespace
