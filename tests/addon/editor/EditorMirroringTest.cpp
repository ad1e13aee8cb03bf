// How the editor's list follows the host's notifications, and how it answers
// the list's play request.

#include "EditorHarness.h"

#include <PlaylistNotifications.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// A window on a playlist of `count` entries named "e0", "e1", ..., with the
// host's own notifications muted so that each test sends exactly the
// messages it means to.
class EditorMirroringTest : public ::testing::Test
{
protected:
	void Open(int32 count, int32 current = -1)
	{
		editor.reset();
		ids.clear();
		playlist = TestHost::CreatePlaylist();
		for (int32 i = 0; i < count; i++)
			ids.push_back(
			    playlist->Append(("e" + std::to_string(i)).c_str(), 1000, 1000 * (i + 1)));
		playlist->SetCurrent(current);
		editor = std::make_unique<EditorHarness>(playlist);
		ASSERT_TRUE(editor->Sync());
		playlist->SetNotifying(false);
		editor->ClearCallsOf(playlist);
	}

	void TearDown() override
	{
		editor.reset();
		TestHost::Reset();
	}

	// Rows for the given entry numbers, as the window shows them.
	std::vector<ShownRow> Expected(std::initializer_list<int32> numbers)
	{
		std::vector<ShownRow> rows;
		for (int32 n : numbers)
			rows.push_back(ShownRow{ids[n], "e" + std::to_string(n)});
		return rows;
	}

	void ExpectUnlocked()
	{
		const PlaylistCalls calls = editor->CallsOf(playlist);
		EXPECT_EQ(calls.lock - calls.failedLock, calls.unlock);
		EXPECT_EQ(playlist->LockDepth(), 0);
	}

	TestPlaylist* playlist = nullptr;
	std::vector<int32> ids;
	std::unique_ptr<EditorHarness> editor;
};

BMessage Added(std::initializer_list<int32> ids, std::initializer_list<int32> indexes)
{
	BMessage message(PLAYLIST_ITEMS_ADDED);
	for (int32 id : ids)
		message.AddInt32("ID", id);
	for (int32 index : indexes)
		message.AddInt32("index", index);
	return message;
}

BMessage WithIDs(uint32 what, const std::vector<int32>& ids)
{
	BMessage message(what);
	for (int32 id : ids)
		message.AddInt32("ID", id);
	return message;
}

// How the host changes a playlist of e0 e1 e2 (with its notifications
// muted), the entries-added message the window then gets, and whether the
// window has to read the whole list again to show it.
struct AdditionCase
{
	const char* what;
	// Host changes: (index, name) inserted one after the other.
	std::vector<std::pair<int32, const char*>> inserted;
	// The message: positions in `inserted` and the index sent for each.
	std::vector<std::pair<int32, int32>> sent;
	bool refills;
};

const AdditionCase kAdditionCases[] = {
    {"one at the top", {{0, "x"}}, {{0, 0}}, false},
    {"one in the middle", {{1, "x"}}, {{0, 1}}, false},
    {"one at the end", {{3, "x"}}, {{0, 3}}, false},
    {"a run in the middle", {{1, "x"}, {2, "y"}, {3, "z"}}, {{0, 1}, {1, 2}, {2, 3}}, false},
    {"two runs, the later above", {{2, "x"}, {0, "y"}}, {{0, 2}, {1, 0}}, false},
    {"two runs, the later below", {{0, "x"}, {3, "y"}}, {{0, 0}, {1, 3}}, false},
    // The host inserted again above before the window read the message.
    {"an index gone stale", {{0, "x"}, {0, "y"}}, {{0, 0}}, true},
    // The host removed nothing but the message names a place past the end.
    {"an index past the end", {{3, "x"}}, {{0, 7}}, true},
};

TEST_F(EditorMirroringTest, AddedEntriesGoWhereTheHostPutThem)
{
	for (const AdditionCase& c : kAdditionCases) {
		SCOPED_TRACE(c.what);
		Open(3);
		std::vector<int32> insertedIDs;
		for (const auto& [index, name] : c.inserted)
			insertedIDs.push_back(playlist->Insert(index, name));
		BMessage added(PLAYLIST_ITEMS_ADDED);
		for (const auto& [which, index] : c.sent) {
			added.AddInt32("ID", insertedIDs[which]);
			added.AddInt32("index", index);
		}
		const PlaylistCalls calls = editor->Handle(playlist, &added);

		EXPECT_EQ(editor->Rows(), RowsOf(playlist));
		// Reading the whole list again asks the host for every entry's name.
		EXPECT_EQ(calls.nameForItem > static_cast<int32>(c.sent.size()), c.refills)
		    << calls.nameForItem << " names read";
		EXPECT_TRUE(calls.playFile.empty());
		ExpectUnlocked();
	}
}

TEST_F(EditorMirroringTest, AddedEntriesNeedCompletePairs)
{
	struct Case
	{
		const char* what;
		std::vector<int32> idNumbers;
		std::vector<int32> indexes;
		std::initializer_list<int32> rows;
	};
	const Case cases[] = {
	    {"fewer indexes than IDs", {1, 2, 3}, {1, 2}, {0, 1, 2}},
	    {"fewer IDs than indexes", {1}, {1, 2, 3}, {0, 1}},
	    {"no index at all", {1, 2}, {}, {0}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		Open(1);
		for (int32 n = 1; n < 4; n++)
			ids.push_back(playlist->Append(("e" + std::to_string(n)).c_str()));
		BMessage added(PLAYLIST_ITEMS_ADDED);
		for (int32 n : c.idNumbers)
			added.AddInt32("ID", ids[n]);
		for (int32 index : c.indexes)
			added.AddInt32("index", index);
		ASSERT_TRUE(editor->Deliver(&added));
		EXPECT_EQ(editor->Rows(), Expected(c.rows));
	}
}

TEST_F(EditorMirroringTest, AddedEntriesSelectTheCurrentIndex)
{
	Open(3, 1);
	const int32 id = playlist->Append("e3");
	ids.push_back(id);
	playlist->SetCurrent(3);
	BMessage added = Added({id}, {3});
	ASSERT_TRUE(editor->Deliver(&added));
	EXPECT_EQ(editor->Selected(), 3);
}

struct RemovalCase
{
	const char* what;
	int32 count;
	int32 current;
	std::vector<int32> removed; // entry numbers; -1 names an ID no row has
	int32 selectedAfter;        // entry number, -1 for none
};

class EditorRemovalTest : public EditorMirroringTest,
                          public ::testing::WithParamInterface<RemovalCase>
{
};

TEST_P(EditorRemovalTest, RemovesExactlyTheRowsNamed)
{
	const RemovalCase& c = GetParam();
	Open(c.count, c.current);
	// Let the echo of the initial selection pass before counting calls.
	ASSERT_TRUE(editor->Sync());
	editor->ClearCallsOf(playlist);

	std::vector<int32> removedIDs;
	for (int32 n : c.removed)
		removedIDs.push_back(n >= 0 ? ids[n] : 999999);
	BMessage removed = WithIDs(PLAYLIST_ITEMS_REMOVED, removedIDs);
	ASSERT_TRUE(editor->Deliver(&removed));
	ASSERT_TRUE(editor->Sync());

	std::vector<ShownRow> expected;
	for (int32 n = 0; n < c.count; n++) {
		if (std::find(c.removed.begin(), c.removed.end(), n) == c.removed.end())
			expected.push_back(ShownRow{ids[n], "e" + std::to_string(n)});
	}
	EXPECT_EQ(editor->Rows(), expected);

	const int32 selected = editor->Selected();
	if (c.selectedAfter < 0)
		EXPECT_EQ(selected, -1);
	else {
		ASSERT_GE(selected, 0);
		EXPECT_EQ(editor->Rows()[selected].id, ids[c.selectedAfter]);
	}
	// Removing rows never plays anything.
	EXPECT_TRUE(editor->CallsOf(playlist).playFile.empty());
	EXPECT_TRUE(editor->CallsOf(playlist).getInfo.empty());
	ExpectUnlocked();

	// What is left is still found by ID: rename each remaining row.
	editor->ClearCallsOf(playlist);
	for (const ShownRow& row : expected)
		playlist->Rename(row.id, ("renamed " + row.label).c_str());
	BMessage renamed(PLAYLIST_NAMES_CHANGED);
	for (ShownRow& row : expected) {
		renamed.AddInt32("ID", row.id);
		row.label = "renamed " + row.label;
	}
	ASSERT_TRUE(editor->Deliver(&renamed));
	EXPECT_EQ(editor->Rows(), expected) << c.what;
}

const RemovalCase kRemovalCases[] = {
    {"row 1 of three", 3, -1, {1}, -1},
    {"an ID no row carries", 3, -1, {-1}, -1},
    {"the same ID twice", 4, -1, {2, 2}, -1},
    {"the first and the last", 5, 2, {0, 4}, 2},
    {"the selected row", 5, 2, {2}, -1},
    {"many rows around the selected one",
     40,
     20,
     {0, 1, 3, 5, 7, 9, 11, 13, 19, 21, 23, 30, 31, 32, 39},
     20},
    {"many rows with the selected one", 40, 20, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24}, -1},
    {"every row", 12, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, -1},
    {"many, some unknown", 20, -1, {0, -1, 5, 6, -1, 7, 8, 9, 10, 11, 12, 19}, -1},
};

INSTANTIATE_TEST_SUITE_P(Removals, EditorRemovalTest, ::testing::ValuesIn(kRemovalCases));

TEST_F(EditorMirroringTest, AnAddedIDThatHasARowIsSkipped)
{
	// A refill read after the host's change shows the entry already, and a
	// forged message may name it twice: either way it gets one row.
	Open(3);
	BMessage again = Added({ids[1]}, {3});
	ASSERT_TRUE(editor->Deliver(&again));
	EXPECT_EQ(editor->Rows(), Expected({0, 1, 2}));

	const int32 twice = playlist->Append("e3");
	ids.push_back(twice);
	BMessage doubled = Added({twice, twice}, {3, 4});
	ASSERT_TRUE(editor->Deliver(&doubled));
	EXPECT_EQ(editor->Rows(), Expected({0, 1, 2, 3}));
	ExpectUnlocked();
}

TEST_F(EditorMirroringTest, RenameOfAnUnknownIDChangesNothing)
{
	Open(3);
	BMessage renamed = WithIDs(PLAYLIST_NAMES_CHANGED, {424242});
	ASSERT_TRUE(editor->Deliver(&renamed));
	EXPECT_EQ(editor->Rows(), Expected({0, 1, 2}));
	EXPECT_EQ(editor->CallsOf(playlist).nameForItem, 0);
	ExpectUnlocked();
}

TEST_F(EditorMirroringTest, RenameStopsAtTheFirstMissingID)
{
	Open(3);
	playlist->Rename(ids[0], "zero");
	playlist->Rename(ids[2], "two");
	BMessage renamed = WithIDs(PLAYLIST_NAMES_CHANGED, {ids[2], 424242, ids[0]});
	ASSERT_TRUE(editor->Deliver(&renamed));
	std::vector<ShownRow> rows = editor->Rows();
	// Every value is present: all of them are read, the unknown skipped.
	EXPECT_EQ(rows[0].label, "zero");
	EXPECT_EQ(rows[2].label, "two");
}

TEST_F(EditorMirroringTest, EmptiedClearsTheListWithoutTheLock)
{
	Open(5, 2);
	BMessage emptied(PLAYLIST_EMPTIED);
	EXPECT_EQ(editor->Handle(playlist, &emptied).lock, 0);
	EXPECT_TRUE(editor->Rows().empty());
	EXPECT_EQ(editor->Selected(), -1);
}

TEST_F(EditorMirroringTest, ReorderedReadsTheWholeList)
{
	Open(5, 1);
	playlist->Reverse();
	ASSERT_TRUE(editor->Deliver(PLAYLIST_REORDERED));
	EXPECT_EQ(editor->Rows(), Expected({4, 3, 2, 1, 0}));
	EXPECT_EQ(editor->Selected(), 3);
}

TEST_F(EditorMirroringTest, CurrentChangedSelectsTheHostsCurrentEntry)
{
	Open(4, 0);
	playlist->SetCurrent(3);
	BMessage current(PLAYLIST_CURRENT_CHANGED);
	current.AddInt32("Playlist", playlist->PlaylistID());
	ASSERT_TRUE(editor->Deliver(&current));
	ASSERT_TRUE(editor->Sync());
	EXPECT_EQ(editor->Selected(), 3);
	const PlaylistCalls calls = editor->CallsOf(playlist);
	// The echo of the selection finds the entry current: nothing restarts.
	EXPECT_TRUE(calls.playFile.empty());
	ASSERT_FALSE(calls.getInfo.empty());
	EXPECT_EQ(calls.getInfo.back(), ids[3]);
	editor->Locked([&]() {
		EXPECT_FLOAT_EQ(editor->Position()->MaxValue(), 4);
		EXPECT_EQ(editor->Position()->CurrentValue(), 0);
	});
	ExpectUnlocked();
}

TEST_F(EditorMirroringTest, PlayRequestForTheCurrentEntryOnlyResetsTheBar)
{
	Open(3, 1);
	editor->Locked([&]() {
		editor->Position()->SetMaxValue(100);
		editor->Position()->Update(40);
	});
	BMessage request(kMsgPlaySelectedEntry);
	request.AddInt32("ID", ids[1]);
	ASSERT_TRUE(editor->Deliver(&request));

	const PlaylistCalls calls = editor->CallsOf(playlist);
	EXPECT_TRUE(calls.playFile.empty());
	EXPECT_EQ(calls.getInfo, std::vector<int32>{ids[1]});
	editor->Locked([&]() {
		EXPECT_EQ(editor->Position()->CurrentValue(), 0);
		EXPECT_FLOAT_EQ(editor->Position()->MaxValue(), 2);
	});
	ExpectUnlocked();
}

TEST_F(EditorMirroringTest, PlayRequestForAnotherEntryPlaysItOnce)
{
	Open(3, 0);
	BMessage request(kMsgPlaySelectedEntry);
	request.AddInt32("ID", ids[2]);
	ASSERT_TRUE(editor->Deliver(&request));

	const PlaylistCalls calls = editor->CallsOf(playlist);
	EXPECT_EQ(calls.playFile, std::vector<int32>{ids[2]});
	editor->Locked([&]() { EXPECT_FLOAT_EQ(editor->Position()->MaxValue(), 3); });
	ExpectUnlocked();
}

TEST_F(EditorMirroringTest, EntryWithoutAUsableRateHasNoLength)
{
	Open(0);
	struct Case
	{
		float rate;
		uint32 frames;
	};
	const Case cases[] = {{0, 1000}, {-44100, 1000}, {NAN, 1000}, {1e-45f, 4000000000u}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.rate);
		const int32 id = playlist->Append("odd", c.rate, c.frames);
		BMessage request(kMsgPlaySelectedEntry);
		request.AddInt32("ID", id);
		ASSERT_TRUE(editor->Deliver(&request));
		editor->Locked([&]() { EXPECT_EQ(editor->Position()->MaxValue(), 0); });
	}
}

TEST_F(EditorMirroringTest, CurrentChangedWithNeitherFieldReadsTheCurrentEntry)
{
	Open(3, 2);
	ASSERT_TRUE(editor->Deliver(PLAYLIST_CURRENT_CHANGED));
	EXPECT_EQ(editor->CallsOf(playlist).getInfo, std::vector<int32>{ids[2]});
	EXPECT_TRUE(editor->CallsOf(playlist).playFile.empty());
}

TEST_F(EditorMirroringTest, RefusedLockDropsTheNotification)
{
	Open(3, 0);
	playlist->SetLockFails(true);
	const int32 extra = playlist->Append("e3");
	BMessage added = Added({extra}, {3});
	BMessage removed = WithIDs(PLAYLIST_ITEMS_REMOVED, {ids[0]});
	BMessage renamed = WithIDs(PLAYLIST_NAMES_CHANGED, {ids[1]});
	BMessage request(kMsgPlaySelectedEntry);
	request.AddInt32("ID", ids[2]);
	for (BMessage* message : {&added, &removed, &renamed, &request})
		ASSERT_TRUE(editor->Deliver(message));

	EXPECT_EQ(editor->Rows(), Expected({0, 1, 2}));
	const PlaylistCalls calls = editor->CallsOf(playlist);
	EXPECT_EQ(calls.unlock, 0);
	EXPECT_EQ(calls.nameForItem, 0);
	EXPECT_TRUE(calls.playFile.empty());
}

TEST_F(EditorMirroringTest, ReorderedWithTheLockRefusedLeavesTheListEmpty)
{
	Open(3, 0);
	playlist->SetLockFails(true);
	ASSERT_TRUE(editor->Deliver(PLAYLIST_REORDERED));
	EXPECT_TRUE(editor->Rows().empty());
	EXPECT_EQ(editor->CallsOf(playlist).idForItemAt, 0);
}

TEST_F(EditorMirroringTest, FollowsTheHostThroughAWholeSession)
{
	Open(0);
	playlist->SetNotifying(true);
	playlist->Append("b");
	playlist->Append("a");
	playlist->Insert(0, "c");
	// The host's own calls, made under the playlist lock as a host does.
	ASSERT_TRUE(playlist->Lock());
	playlist->Sort();
	playlist->Unlock();
	ASSERT_TRUE(editor->Sync());
	EXPECT_EQ(editor->Rows(), RowsOf(playlist));

	const std::vector<TestEntry> entries = playlist->Entries();
	ASSERT_TRUE(playlist->Lock());
	playlist->PlayFile(entries[1].id);
	playlist->Unlock();
	ASSERT_TRUE(editor->Sync());
	ASSERT_TRUE(editor->Sync());
	EXPECT_EQ(editor->Selected(), 1);

	playlist->Rename(entries[0].id, "z");
	playlist->RemoveIDs({entries[2].id});
	ASSERT_TRUE(editor->Sync());
	EXPECT_EQ(editor->Rows(), RowsOf(playlist));

	ASSERT_TRUE(playlist->Lock());
	playlist->MakeEmpty();
	playlist->Unlock();
	ASSERT_TRUE(editor->Sync());
	EXPECT_TRUE(editor->Rows().empty());
}

TEST_F(EditorMirroringTest, RowsStayFoundByIDThroughMixedChanges)
{
	// The window finds rows by ID through an index it keeps across every
	// change to the list. After each change the rows match the host's, and
	// renaming every entry reaches exactly that entry's row, whatever
	// additions, removals, refills and emptying came before.
	Open(0);
	playlist->SetNotifying(true);
	auto everyThird = [&](int32 from) {
		std::vector<int32> picked;
		const std::vector<TestEntry> entries = playlist->Entries();
		for (size_t i = from; i < entries.size(); i += 3)
			picked.push_back(entries[i].id);
		return picked;
	};
	auto ends = [&]() {
		const std::vector<TestEntry> entries = playlist->Entries();
		return std::vector<int32>{entries.back().id, entries.front().id};
	};
	auto locked = [&](void (TestPlaylist::*change)()) {
		ASSERT_TRUE(playlist->Lock());
		(playlist->*change)();
		playlist->Unlock();
	};
	struct Step
	{
		const char* what;
		std::function<void()> change;
	};
	const Step steps[] = {
	    {"many added", [&]() { playlist->AppendMany(30, "a"); }},
	    {"many removed", [&]() { playlist->RemoveIDs(everyThird(1)); }},
	    {"refilled", [&]() { playlist->Reverse(); }},
	    {"few removed", [&]() { playlist->RemoveIDs(ends()); }},
	    {"added after a refill", [&]() { playlist->AppendMany(12, "b"); }},
	    {"many removed again", [&]() { playlist->RemoveIDs(everyThird(0)); }},
	    {"sorted", [&]() { locked(&TestPlaylist::Sort); }},
	    {"one added", [&]() { playlist->Append("c"); }},
	    {"emptied", [&]() { locked(&TestPlaylist::MakeEmpty); }},
	    {"added after emptying", [&]() { playlist->AppendMany(9, "d"); }},
	};
	for (const Step& step : steps) {
		SCOPED_TRACE(step.what);
		step.change();
		ASSERT_TRUE(editor->Sync());
		EXPECT_EQ(editor->Rows(), RowsOf(playlist));

		for (const TestEntry& entry : playlist->Entries())
			playlist->Rename(entry.id, (entry.name + "'").c_str());
		ASSERT_TRUE(editor->Sync());
		EXPECT_EQ(editor->Rows(), RowsOf(playlist));
	}
}

} // namespace
