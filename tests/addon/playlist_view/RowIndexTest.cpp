// The index of the editor's rows: each row's entry ID, and the rows of each
// ID, through appends and removals.

#include "RowIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

std::vector<int32> RowsOf(const RowIndex& index, int32 id)
{
	std::vector<int32> rows;
	index.ForEachRow(id, [&](int32 row) { rows.push_back(row); });
	std::sort(rows.begin(), rows.end());
	return rows;
}

std::vector<int32> IDsOf(const RowIndex& index)
{
	std::vector<int32> ids;
	for (int32 row = 0; row < index.CountRows(); row++)
		ids.push_back(index.IDAt(row));
	return ids;
}

TEST(RowIndexTest, FindsWhatWasAppendedAndNothingElse)
{
	RowIndex index;
	EXPECT_TRUE(RowsOf(index, 1).empty());
	EXPECT_TRUE(index.RemoveFirstRowsOf({1}).empty());
	for (int32 row = 0; row < 1000; row++)
		index.Append(row * 7 + 3);
	ASSERT_EQ(index.CountRows(), 1000);
	for (int32 row = 0; row < 1000; row++) {
		EXPECT_EQ(index.IDAt(row), row * 7 + 3);
		EXPECT_EQ(RowsOf(index, row * 7 + 3), std::vector<int32>{row});
	}
	EXPECT_TRUE(RowsOf(index, 4).empty());
	EXPECT_TRUE(RowsOf(index, -1).empty());
}

// Rows taken all at once, in lists small and large enough for the table to
// be filled in its own order, shuffled and with IDs carried by several rows;
// then found one at a time and in one pass, and taken out.
TEST(RowIndexTest, FindsTheRowsOfAnAssignedList)
{
	for (const int32 rows : {0, 5, 1000, 300000}) {
		SCOPED_TRACE(rows);
		std::vector<int32> ids(rows);
		for (int32 row = 0; row < rows; row++)
			ids[row] = row % 1000 == 7 ? 42 : row * 3 + 1;
		std::shuffle(ids.begin(), ids.end(), std::mt19937(rows));
		const std::vector<int32> given = ids;
		RowIndex index;
		index.Append(99);
		index.Assign(&ids);
		ASSERT_EQ(IDsOf(index), given);

		std::vector<int32> rowsOf42;
		std::vector<int32> sample;
		for (int32 row = 0; row < rows; row++) {
			if (given[row] == 42)
				rowsOf42.push_back(row);
			else if (row % 97 == 0)
				sample.push_back(row);
		}
		EXPECT_EQ(RowsOf(index, 42), rowsOf42);
		EXPECT_TRUE(RowsOf(index, 99).empty());
		std::vector<int32> wanted;
		for (int32 row : sample) {
			EXPECT_EQ(index.FirstRowOf(given[row]), row);
			wanted.push_back(given[row]);
		}
		wanted.push_back(42);
		wanted.push_back(2);
		// Candidates whose rows carry another ID are told apart by the row's
		// ID, as the view does; no row carrying a wanted ID is left out.
		std::vector<RowIndex::RowOfID> found;
		index.FindCandidateRowsOf(wanted, &found);
		std::vector<int32> foundRows;
		for (const RowIndex::RowOfID& entry : found) {
			ASSERT_LT(entry.row, rows);
			if (given[entry.row] == entry.id)
				foundRows.push_back(entry.row);
		}
		std::vector<int32> expected = sample;
		expected.insert(expected.end(), rowsOf42.begin(), rowsOf42.end());
		std::sort(expected.begin(), expected.end());
		std::sort(foundRows.begin(), foundRows.end());
		EXPECT_EQ(foundRows, expected);

		std::vector<int32> doomed;
		for (int32 row : sample)
			doomed.push_back(given[row]);
		EXPECT_EQ(index.RemoveFirstRowsOf(doomed), sample);
		EXPECT_EQ(index.CountRows(), rows - static_cast<int32>(sample.size()));
	}
}

TEST(RowIndexTest, RemovesTheFirstRowOfAnIDForEachMention)
{
	RowIndex index;
	for (int32 id : {5, 6, 5, 7, 5})
		index.Append(id);
	EXPECT_EQ(RowsOf(index, 5), (std::vector<int32>{0, 2, 4}));

	// Two mentions of 5 take rows 0 and 2; 8 is nowhere and is skipped.
	EXPECT_EQ(index.RemoveFirstRowsOf({5, 8, 5}), (std::vector<int32>{0, 2}));
	EXPECT_EQ(IDsOf(index), (std::vector<int32>{6, 7, 5}));
	EXPECT_EQ(RowsOf(index, 5), std::vector<int32>{2});
	EXPECT_EQ(RowsOf(index, 7), std::vector<int32>{1});

	// A mention beyond the rows left carrying the ID takes nothing more.
	EXPECT_EQ(index.RemoveFirstRowsOf({5, 5}), std::vector<int32>{2});
	EXPECT_EQ(IDsOf(index), (std::vector<int32>{6, 7}));
	EXPECT_TRUE(RowsOf(index, 5).empty());
}

TEST(RowIndexTest, MatchesAReferenceThroughRandomChanges)
{
	// Colliding IDs (multiples of the table size), repeated IDs, removals
	// in the middle of probe runs, insertions above rows taken out, and
	// batches that empty the index exercise the marking of rows taken out,
	// their numbering, the refilling and the growing.
	std::mt19937 random(7);
	RowIndex index;
	std::vector<int32> reference;
	for (int32 step = 0; step < 3000; step++) {
		const uint32 action = random() % 9;
		if (action == 8 && !reference.empty()) {
			// Rows inserted above others, after rows were taken out.
			const int32 at = static_cast<int32>(random() % reference.size());
			std::vector<int32> inserted;
			const int32 batch = 1 + static_cast<int32>(random() % 5);
			for (int32 i = 0; i < batch; i++)
				inserted.push_back(static_cast<int32>(random() % 300));
			index.Insert(at, inserted.data(), batch);
			reference.insert(reference.begin() + at, inserted.begin(), inserted.end());
		} else if (action < 5 || reference.empty()) {
			// Appended one by one, in one call, or only those no row carries.
			const int32 batch = 1 + static_cast<int32>(random() % 20);
			std::vector<int32> appended;
			for (int32 i = 0; i < batch; i++)
				appended.push_back(static_cast<int32>(random() % 300) * (i % 3 == 0 ? 1024 : 1));
			const uint32 how = random() % 3;
			if (how == 0) {
				for (int32 id : appended)
					index.Append(id);
			} else if (how == 1)
				index.Append(appended.data(), batch);
			else {
				std::vector<int32> missing;
				for (int32 id : appended) {
					if (std::find(reference.begin(), reference.end(), id) == reference.end() &&
					    std::find(missing.begin(), missing.end(), id) == missing.end())
						missing.push_back(id);
				}
				std::vector<int32> added;
				index.AppendMissing(appended, &added);
				ASSERT_EQ(added, missing) << "step " << step;
				appended = missing;
			}
			reference.insert(reference.end(), appended.begin(), appended.end());
		} else if (action < 7) {
			std::vector<int32> named;
			const int32 batch = 1 + static_cast<int32>(random() % 12);
			for (int32 i = 0; i < batch; i++)
				named.push_back(random() % 4 == 0 ? -5 : reference[random() % reference.size()]);
			// Taken one ID at a time from the top, as a walk per ID would.
			std::vector<int32> row(reference.size());
			for (size_t i = 0; i < row.size(); i++)
				row[i] = static_cast<int32>(i);
			std::vector<int32> expected;
			for (int32 id : named) {
				auto found = std::find(reference.begin(), reference.end(), id);
				if (found == reference.end())
					continue;
				expected.push_back(row[found - reference.begin()]);
				row.erase(row.begin() + (found - reference.begin()));
				reference.erase(found);
			}
			std::sort(expected.begin(), expected.end());
			ASSERT_EQ(index.RemoveFirstRowsOf(named), expected) << "step " << step;
		} else {
			index.RemoveFirstRowsOf(reference);
			reference.clear();
		}
		ASSERT_EQ(IDsOf(index), reference) << "step " << step;
		// Rows are found by ID at their numbers as they are now.
		if (!reference.empty()) {
			const int32 id = reference[random() % reference.size()];
			std::vector<int32> expected;
			for (size_t row = 0; row < reference.size(); row++) {
				if (reference[row] == id)
					expected.push_back(static_cast<int32>(row));
			}
			ASSERT_EQ(RowsOf(index, id), expected) << "step " << step << " ID " << id;
		}
	}

	const std::set<int32> ids(reference.begin(), reference.end());
	for (int32 id : ids) {
		std::vector<int32> expected;
		for (size_t row = 0; row < reference.size(); row++) {
			if (reference[row] == id)
				expected.push_back(static_cast<int32>(row));
		}
		EXPECT_EQ(RowsOf(index, id), expected) << "ID " << id;
	}
}

TEST(RowIndexTest, MakeEmptyAndResetForgetEverything)
{
	// Reset keeps the table when the rows to come need its size, and only
	// then: a table kept must hold nothing of the rows before, those taken
	// out included.
	const struct
	{
		const char* name;
		void (*forget)(RowIndex& index);
	} cases[] = {
	    {"MakeEmpty", [](RowIndex& index) { index.MakeEmpty(); }},
	    {"Reset to the same size", [](RowIndex& index) { index.Reset(100); }},
	    {"Reset smaller", [](RowIndex& index) { index.Reset(3); }},
	    {"Reset larger", [](RowIndex& index) { index.Reset(100000); }},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.name);
		RowIndex index;
		index.Reserve(100);
		for (int32 row = 0; row < 100; row++)
			index.Append(row);
		index.RemoveFirstRowsOf({10, 20});
		test.forget(index);
		EXPECT_EQ(index.CountRows(), 0);
		EXPECT_TRUE(RowsOf(index, 50).empty());
		EXPECT_TRUE(index.RemoveFirstRowsOf({50}).empty());

		const int32 refill[] = {50, 10, 50};
		index.Append(refill, 3);
		EXPECT_EQ(IDsOf(index), (std::vector<int32>{50, 10, 50}));
		EXPECT_EQ(RowsOf(index, 50), (std::vector<int32>{0, 2}));
		EXPECT_EQ(RowsOf(index, 10), std::vector<int32>{1});
		EXPECT_TRUE(RowsOf(index, 20).empty());
	}
}

} // namespace
