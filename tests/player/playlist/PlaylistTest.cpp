// Playlist operations and the notifications they send to a listener
// running in its own looper.

#include "NotificationRecorder.h"

#include "Playlist.h"
#include "PlaylistRegistry.h"

#include <FileInfo.h>
#include <PlaylistNotifications.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

class PlaylistTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fHandle = PlaylistRegistry::Default().Create("test");
		fPlaylist = PlaylistRegistry::Cast(fHandle);
		fRecorder = NotificationRecorder::Start();
		ASSERT_TRUE(fPlaylist->Lock());
		fPlaylist->AddListener(fRecorder);
		fPlaylist->Unlock();
	}

	void TearDown() override
	{
		PlaylistRegistry::Default().Delete(fPlaylist->ID());
		NotificationRecorder::QuitRecorder(fRecorder);
	}

	// Adds virtual entries with these names (paths "p/<name>") and forgets
	// the notifications that caused.
	std::vector<int32> Fill(const std::vector<std::string>& names)
	{
		std::vector<PlaylistEntrySpec> specs;
		for (const std::string& name : names) {
			PlaylistEntrySpec entry = PlaylistEntrySpec::Virtual(name, 10);
			entry.path = "p/" + name;
			specs.push_back(entry);
		}
		std::vector<int32> ids = fPlaylist->AddEntries(specs);
		fRecorder->Drain();
		fRecorder->Clear();
		return ids;
	}

	std::vector<std::string> Names()
	{
		std::vector<std::string> names;
		EXPECT_TRUE(fPlaylist->Lock());
		for (int32 i = 0; i < fPlaylist->CountItems(); i++)
			names.push_back(fPlaylist->NameForItem(fPlaylist->IDForItemAt(i)));
		fPlaylist->Unlock();
		return names;
	}

	std::vector<uint32> Codes(const std::vector<BMessage>& messages)
	{
		std::vector<uint32> codes;
		for (const BMessage& message : messages)
			codes.push_back(message.what);
		return codes;
	}

	PlaylistPtr fHandle;
	Playlist* fPlaylist = nullptr;
	NotificationRecorder* fRecorder = nullptr;
};

// One batch of entries is one message with an "ID" and an "index" per
// entry; the first entries of an empty playlist also make one current.
TEST_F(PlaylistTest, AddingABatchSendsOneMessageWithIDIndexPairs)
{
	std::vector<PlaylistEntrySpec> specs = {PlaylistEntrySpec::Virtual("a", 1),
	                                        PlaylistEntrySpec::Virtual("b", 2),
	                                        PlaylistEntrySpec::Virtual("c", 3)};
	std::vector<int32> ids = fPlaylist->AddEntries(specs);
	ASSERT_EQ(3u, ids.size());

	std::vector<BMessage> messages = fRecorder->WaitFor(2);
	ASSERT_EQ((std::vector<uint32>{PLAYLIST_ITEMS_ADDED, PLAYLIST_CURRENT_CHANGED}),
	          Codes(messages));
	EXPECT_EQ(ids, NotificationRecorder::Values(messages[0], "ID"));
	EXPECT_EQ((std::vector<int32>{0, 1, 2}), NotificationRecorder::Values(messages[0], "index"));
	EXPECT_EQ((std::vector<int32>{fPlaylist->ID()}),
	          NotificationRecorder::Values(messages[1], "Playlist"));

	ASSERT_TRUE(fPlaylist->Lock());
	EXPECT_EQ(ids[0], fPlaylist->CurrentID());
	EXPECT_EQ(0, fPlaylist->CurrentIndex());
	EXPECT_EQ(kPlaybackStopped, fPlaylist->State());
	fPlaylist->Unlock();
}

TEST_F(PlaylistTest, InsertingReportsTheIndexesTheEntriesGot)
{
	std::vector<int32> first = Fill({"a", "b", "c"});
	std::vector<int32> inserted = fPlaylist->AddEntries(
	    {PlaylistEntrySpec::Virtual("x", 1), PlaylistEntrySpec::Virtual("y", 1)}, 1);

	std::vector<BMessage> messages = fRecorder->Drain();
	ASSERT_EQ((std::vector<uint32>{PLAYLIST_ITEMS_ADDED}), Codes(messages));
	EXPECT_EQ(inserted, NotificationRecorder::Values(messages[0], "ID"));
	EXPECT_EQ((std::vector<int32>{1, 2}), NotificationRecorder::Values(messages[0], "index"));
	EXPECT_EQ((std::vector<std::string>{"a", "x", "y", "b", "c"}), Names());

	ASSERT_TRUE(fPlaylist->Lock());
	for (int32 i = 0; i < fPlaylist->CountItems(); i++)
		EXPECT_EQ(i, fPlaylist->IndexOf(fPlaylist->IDForItemAt(i)));
	EXPECT_EQ(first[0], fPlaylist->CurrentID());
	EXPECT_EQ(-1, fPlaylist->IDForItemAt(5));
	EXPECT_EQ(-1, fPlaylist->IDForItemAt(-1));
	EXPECT_STREQ("", fPlaylist->NameForItem(12345));
	fPlaylist->Unlock();
}

TEST_F(PlaylistTest, IDsAreNeverReused)
{
	std::vector<int32> ids = Fill({"a", "b"});
	fPlaylist->RemoveEntries(ids);
	ASSERT_TRUE(fPlaylist->Lock());
	fPlaylist->MakeEmpty();
	fPlaylist->Unlock();
	std::vector<int32> again = Fill({"c", "d"});
	for (int32 id : again) {
		EXPECT_GE(id, 0);
		EXPECT_EQ(ids.end(), std::find(ids.begin(), ids.end(), id));
	}
	EXPECT_NE(again[0], again[1]);
}

TEST_F(PlaylistTest, RemovingManySendsOneMessageWithTheIDsThatExisted)
{
	std::vector<int32> ids = Fill({"a", "b", "c", "d", "e"});
	int32 removed = fPlaylist->RemoveEntries({ids[3], 9999, ids[1], ids[3]});
	EXPECT_EQ(2, removed);

	std::vector<BMessage> messages = fRecorder->Drain();
	ASSERT_EQ((std::vector<uint32>{PLAYLIST_ITEMS_REMOVED}), Codes(messages));
	EXPECT_EQ((std::vector<int32>{ids[3], ids[1]}),
	          NotificationRecorder::Values(messages[0], "ID"));
	EXPECT_EQ((std::vector<std::string>{"a", "c", "e"}), Names());

	ASSERT_TRUE(fPlaylist->Lock());
	EXPECT_EQ(1, fPlaylist->IndexOf(ids[2]));
	EXPECT_EQ(2, fPlaylist->IndexOf(ids[4]));
	EXPECT_EQ(-1, fPlaylist->IndexOf(ids[1]));
	fPlaylist->Unlock();

	fRecorder->Clear();
	EXPECT_EQ(0, fPlaylist->RemoveEntries({ids[1], 4242}));
	EXPECT_TRUE(fRecorder->Drain().empty());
}

// Which entry becomes current when the current one is removed: the next
// one that stays, or the one before it when nothing follows.
TEST_F(PlaylistTest, RemovingTheCurrentEntryMakesAnotherCurrent)
{
	struct Case
	{
		int32 current;             // index of the current entry
		std::vector<int32> remove; // indexes removed in one batch
		int32 expected;            // index (before removal) of the new current, -1 for none
	};
	const Case kCases[] = {
	    {1, {1}, 2},    {3, {3}, 2},           {1, {1, 2}, 3},
	    {2, {2, 3}, 1}, {0, {0, 1, 2, 3}, -1}, {2, {0}, 2},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(testing::Message()
		             << "current " << c.current << ", first removed " << c.remove[0]);
		ASSERT_TRUE(fPlaylist->Lock());
		fPlaylist->MakeEmpty();
		fPlaylist->Unlock();
		std::vector<int32> ids = Fill({"a", "b", "c", "d"});
		ASSERT_TRUE(fPlaylist->Lock());
		fPlaylist->PlayFile(ids[c.current]);
		fPlaylist->Unlock();
		fRecorder->Drain();
		fRecorder->Clear();

		std::vector<int32> doomed;
		for (int32 index : c.remove)
			doomed.push_back(ids[index]);
		fPlaylist->RemoveEntries(doomed);

		std::vector<BMessage> messages = fRecorder->Drain();
		ASSERT_TRUE(fPlaylist->Lock());
		int32 expectedID = c.expected < 0 ? -1 : ids[c.expected];
		EXPECT_EQ(expectedID, fPlaylist->CurrentID());
		bool changed = expectedID != ids[c.current] && expectedID >= 0;
		EXPECT_EQ(expectedID >= 0 ? kPlaybackPlaying : kPlaybackStopped, fPlaylist->State());
		fPlaylist->Unlock();

		std::vector<uint32> expectedCodes = {PLAYLIST_ITEMS_REMOVED};
		if (changed)
			expectedCodes.push_back(PLAYLIST_CURRENT_CHANGED);
		EXPECT_EQ(expectedCodes, Codes(messages));
	}
}

TEST_F(PlaylistTest, MakeEmptySendsEmptiedAndLeavesNoCurrentEntry)
{
	Fill({"a", "b"});
	ASSERT_TRUE(fPlaylist->Lock());
	fPlaylist->Play();
	fPlaylist->MakeEmpty();
	EXPECT_EQ(0, fPlaylist->CountItems());
	EXPECT_EQ(-1, fPlaylist->CurrentID());
	EXPECT_EQ(-1, fPlaylist->CurrentIndex());
	EXPECT_EQ(kPlaybackStopped, fPlaylist->State());
	EXPECT_EQ(0.0, fPlaylist->Position());
	fPlaylist->Unlock();

	std::vector<BMessage> messages = fRecorder->Drain();
	ASSERT_EQ((std::vector<uint32>{PLAYLIST_EMPTIED}), Codes(messages));
	EXPECT_TRUE(messages[0].IsEmpty());
}

// Every reordering announces the whole list and keeps the current entry.
TEST_F(PlaylistTest, ReorderingKeepsTheCurrentEntry)
{
	struct Case
	{
		const char* what;
		void (Playlist::*reorder)();
		std::vector<std::string> expected; // empty: any permutation
	};
	const Case kCases[] = {
	    {"sort", &Playlist::Sort, {"alpha", "Beta", "beta", "Charlie", "delta"}},
	    {"sort by path", &Playlist::SortByPath, {"Charlie", "delta", "alpha", "beta", "Beta"}},
	    {"shuffle", &Playlist::Shuffle, {}},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.what);
		ASSERT_TRUE(fPlaylist->Lock());
		fPlaylist->MakeEmpty();
		fPlaylist->Unlock();
		// Paths are chosen apart from the names: "p/" + name except below.
		std::vector<PlaylistEntrySpec> specs;
		const char* kNames[] = {"delta", "Beta", "alpha", "Charlie", "beta"};
		const char* kPaths[] = {"b", "e", "c", "a", "d"};
		for (int i = 0; i < 5; i++) {
			PlaylistEntrySpec entry = PlaylistEntrySpec::Virtual(kNames[i], 5);
			entry.path = kPaths[i];
			specs.push_back(entry);
		}
		std::vector<int32> ids = fPlaylist->AddEntries(specs);
		ASSERT_TRUE(fPlaylist->Lock());
		fPlaylist->PlayFile(ids[2]);
		fPlaylist->Unlock();
		fRecorder->Drain();
		fRecorder->Clear();

		ASSERT_TRUE(fPlaylist->Lock());
		(fPlaylist->*c.reorder)();
		EXPECT_EQ(ids[2], fPlaylist->CurrentID());
		EXPECT_STREQ("alpha",
		             fPlaylist->NameForItem(fPlaylist->IDForItemAt(fPlaylist->CurrentIndex())));
		EXPECT_EQ(kPlaybackPlaying, fPlaylist->State());
		for (int32 i = 0; i < fPlaylist->CountItems(); i++)
			EXPECT_EQ(i, fPlaylist->IndexOf(fPlaylist->IDForItemAt(i)));
		fPlaylist->Unlock();

		std::vector<BMessage> messages = fRecorder->Drain();
		ASSERT_EQ((std::vector<uint32>{PLAYLIST_REORDERED}), Codes(messages));
		std::vector<std::string> names = Names();
		if (!c.expected.empty()) {
			EXPECT_EQ(c.expected, names);
		}
		std::sort(names.begin(), names.end());
		EXPECT_EQ((std::vector<std::string>{"Beta", "Charlie", "alpha", "beta", "delta"}), names);
	}
}

// With a fixed seed every order of three entries comes up about equally.
TEST_F(PlaylistTest, ShuffleIsUniform)
{
	Fill({"a", "b", "c"});
	fPlaylist->SetShuffleSeed(12345);
	std::map<std::string, int> counts;
	const int kRounds = 6000;
	ASSERT_TRUE(fPlaylist->Lock());
	for (int round = 0; round < kRounds; round++) {
		fPlaylist->Shuffle();
		std::string order;
		for (int32 i = 0; i < 3; i++)
			order += fPlaylist->NameForItem(fPlaylist->IDForItemAt(i));
		counts[order]++;
	}
	fPlaylist->Unlock();
	ASSERT_EQ(6u, counts.size());
	for (const auto& [order, count] : counts) {
		SCOPED_TRACE(order);
		EXPECT_NEAR(kRounds / 6.0, count, 150);
	}
}

TEST_F(PlaylistTest, RenamingManySendsOneMessage)
{
	std::vector<int32> ids = Fill({"a", "b", "c"});
	int32 renamed = fPlaylist->RenameEntries({{ids[2], "C"}, {777, "none"}, {ids[0], "A"}});
	EXPECT_EQ(2, renamed);
	std::vector<BMessage> messages = fRecorder->Drain();
	ASSERT_EQ((std::vector<uint32>{PLAYLIST_NAMES_CHANGED}), Codes(messages));
	EXPECT_EQ((std::vector<int32>{ids[2], ids[0]}),
	          NotificationRecorder::Values(messages[0], "ID"));
	EXPECT_EQ((std::vector<std::string>{"A", "b", "C"}), Names());

	fRecorder->Clear();
	EXPECT_EQ(0, fPlaylist->RenameEntries({{555, "x"}}));
	EXPECT_TRUE(fRecorder->Drain().empty());

	// A name too long to be kept inside its entry, then a reorder: every
	// index still answers with its own entry's name, the new one included.
	const std::string longName(40, 'z');
	fPlaylist->RenameEntries({{ids[1], longName}});
	fPlaylist->Sort();
	EXPECT_EQ((std::vector<std::string>{"A", "C", longName}), Names());
}

// The transport commands: which entry each makes current and whether the
// current-changed notification goes out.
TEST_F(PlaylistTest, TransportStepsThroughTheEntries)
{
	struct Case
	{
		const char* what;
		int32 startIndex; // current entry before; -1: none chosen (the first)
		void (*step)(Playlist*);
		int32 expectedIndex;
		PlaybackState expectedState;
	};
	const Case kCases[] = {
	    {"next", 0, [](Playlist* p) { p->PlayNext(); }, 1, kPlaybackPlaying},
	    {"next past the last", 2, [](Playlist* p) { p->PlayNext(); }, 2, kPlaybackStopped},
	    {"previous", 2, [](Playlist* p) { p->PlayPrevious(false); }, 1, kPlaybackPlaying},
	    {"previous at the first", 0, [](Playlist* p) { p->PlayPrevious(false); }, 0,
	     kPlaybackPlaying},
	    {"previous wrapping", 0, [](Playlist* p) { p->PlayPrevious(true); }, 2, kPlaybackPlaying},
	    {"play", -1, [](Playlist* p) { p->Play(); }, 0, kPlaybackPlaying},
	    {"pause", 1, [](Playlist* p) { p->Pause(); }, 1, kPlaybackPaused},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.what);
		ASSERT_TRUE(fPlaylist->Lock());
		fPlaylist->MakeEmpty();
		fPlaylist->Unlock();
		std::vector<int32> ids = Fill({"a", "b", "c"});
		ASSERT_TRUE(fPlaylist->Lock());
		if (c.startIndex >= 0)
			fPlaylist->PlayFile(ids[c.startIndex]);
		fPlaylist->Unlock();
		fRecorder->Drain();
		fRecorder->Clear();

		ASSERT_TRUE(fPlaylist->Lock());
		c.step(fPlaylist);
		EXPECT_EQ(c.expectedIndex, fPlaylist->CurrentIndex());
		EXPECT_EQ(c.expectedState, fPlaylist->State());
		fPlaylist->Unlock();

		std::vector<BMessage> messages = fRecorder->Drain();
		bool moved = c.startIndex >= 0 && c.expectedIndex != c.startIndex;
		bool restarted = std::string(c.what) == "previous at the first";
		if (moved || restarted) {
			ASSERT_EQ((std::vector<uint32>{PLAYLIST_CURRENT_CHANGED}), Codes(messages));
			EXPECT_EQ((std::vector<int32>{fPlaylist->ID()}),
			          NotificationRecorder::Values(messages[0], "Playlist"));
		} else {
			EXPECT_TRUE(messages.empty());
		}
	}
}

TEST_F(PlaylistTest, PlayFileOfAnUnknownEntryChangesNothing)
{
	std::vector<int32> ids = Fill({"a", "b"});
	ASSERT_TRUE(fPlaylist->Lock());
	fPlaylist->PlayFile(4711);
	EXPECT_EQ(ids[0], fPlaylist->CurrentID());
	EXPECT_EQ(kPlaybackStopped, fPlaylist->State());
	fPlaylist->Unlock();
	EXPECT_TRUE(fRecorder->Drain().empty());
}

TEST_F(PlaylistTest, VolumeIsClampedAndNaNIgnored)
{
	struct Case
	{
		float set;
		float expected;
	};
	const Case kCases[] = {{0.5f, 0.5f}, {2.0f, 2.0f},   {2.5f, 2.0f},    {-1.0f, 0.0f},
	                       {NAN, 0.0f},  {1.25f, 1.25f}, {INFINITY, 2.0f}};
	ASSERT_TRUE(fPlaylist->Lock());
	EXPECT_EQ(1.0f, fPlaylist->Volume());
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.set);
		fPlaylist->SetVolume(c.set);
		EXPECT_EQ(c.expected, fPlaylist->Volume());
	}
	fPlaylist->Unlock();
}

TEST_F(PlaylistTest, PositionIsClampedToTheEntry)
{
	Fill({"ten seconds"});
	struct Case
	{
		double set;
		double expected;
	};
	const Case kCases[] = {{4.5, 4.5}, {-3, 0}, {10, 10}, {99, 10}, {NAN, 10}, {0, 0}};
	ASSERT_TRUE(fPlaylist->Lock());
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.set);
		fPlaylist->SetPosition(c.set);
		EXPECT_DOUBLE_EQ(c.expected, fPlaylist->Position());
	}
	fPlaylist->Unlock();
}

TEST_F(PlaylistTest, GetInfoFillsRateAndFrameCount)
{
	std::vector<int32> ids = fPlaylist->AddEntries({PlaylistEntrySpec::Virtual("virtual", 2.5)});
	PlaylistEntrySpec missing;
	missing.name = "gone";
	missing.path = "/nonexistent/quillmere/gone.wav";
	missing.rate = 48000;
	missing.frameCount = 96000;
	missing.isFile = true;
	int32 missingID = fPlaylist->AddEntries({missing})[0];

	struct Case
	{
		int32 id;
		float rate;
		uint32 frames;
		const char* name;
	};
	const Case kCases[] = {
	    {ids[0], 44100, 110250, "virtual"},
	    {missingID, 48000, 96000, "gone"}, // from memory: the file system is not asked
	    {-1, 0, 0, ""},
	    {999999, 0, 0, ""},
	};
	ASSERT_TRUE(fPlaylist->Lock());
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.id);
		file_info info;
		std::memset(&info, 0x5a, sizeof(info));
		fPlaylist->GetInfo(c.id, &info);
		// The add-on reads these two by their byte offsets.
		float rate;
		uint32 frames;
		std::memcpy(&rate, reinterpret_cast<const char*>(&info) + 768, sizeof(rate));
		std::memcpy(&frames, reinterpret_cast<const char*>(&info) + 784, sizeof(frames));
		EXPECT_EQ(c.rate, rate);
		EXPECT_EQ(c.frames, frames);
		EXPECT_STREQ(c.name, info.name);
		EXPECT_EQ(0, info.reserved[0]);
	}
	fPlaylist->Unlock();
}

// An entry keeps its path and name exactly, whatever their length, and
// whether its folder is shared with the entry before it, is another one,
// or there is none; file_info gets them cut to its arrays, ending in zero.
TEST_F(PlaylistTest, PathsAndNamesRoundTripExactly)
{
	const std::string longFolder = "/" + std::string(5000, 'f') + "/";
	const std::string longName(1 << 20, 'n');
	struct Case
	{
		std::string path;
		std::string name;
	};
	const Case kCases[] = {
	    {longFolder + "a.wav", longName},
	    {longFolder + "b.wav", "b"}, // the same folder as the one before
	    {"/music/c.wav", ""},
	    {"/music/", "a folder alone"},
	    {"no-folder.wav", "no folder"},
	    {"", "virtual"},
	    {"/", "root"},
	};
	std::vector<PlaylistEntrySpec> specs;
	for (const Case& c : kCases) {
		PlaylistEntrySpec entry = PlaylistEntrySpec::Virtual(c.name, 1);
		entry.path = c.path;
		specs.push_back(entry);
	}
	fPlaylist->AddEntries(specs);
	fPlaylist->RenameEntries({{fPlaylist->IDForItemAt(1), longName + "b"}});

	ASSERT_TRUE(fPlaylist->Lock());
	for (size_t i = 0; i < std::size(kCases); i++) {
		const Case& c = kCases[i];
		SCOPED_TRACE(c.path.substr(0, 40));
		const PlaylistEntry* entry = fPlaylist->EntryAt(int32(i));
		const std::string name = i == 1 ? longName + "b" : c.name;
		EXPECT_EQ(c.path, entry->Path());
		EXPECT_EQ(name, entry->Name());
		EXPECT_EQ(name, fPlaylist->NameForItem(entry->ID()));
		file_info info;
		ASSERT_EQ(B_OK, fPlaylist->GetInfo(entry->ID(), &info));
		EXPECT_EQ(c.path.substr(0, sizeof(info.path) - 1), info.path);
		EXPECT_EQ(name.substr(0, sizeof(info.name) - 1), info.name);
	}
	fPlaylist->Unlock();
}

// The collation keys are made by the first sort that needs each, and a
// rename drops the name's key, keeping the path's: the next sort by name
// orders by the new name.
TEST_F(PlaylistTest, KeysAreMadeWhenNeededAndARenameDropsTheNamesKey)
{
	std::vector<int32> ids = Fill({"b", "a", "c"});
	auto entry = [this](int32 id) { return fPlaylist->EntryFor(id); };
	ASSERT_TRUE(fPlaylist->Lock());
	EXPECT_FALSE(entry(ids[0])->HasKey(EntryCollator::kNameKey));
	EXPECT_FALSE(entry(ids[0])->HasKey(EntryCollator::kPathKey));
	fPlaylist->Sort();
	EXPECT_TRUE(entry(ids[0])->HasKey(EntryCollator::kNameKey));
	EXPECT_FALSE(entry(ids[0])->HasKey(EntryCollator::kPathKey));
	fPlaylist->SortByPath();
	fPlaylist->Unlock();
	EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Names());

	// One new name's key fits where the old one's was, the other's does not.
	fPlaylist->RenameEntries({{ids[1], "d"}, {ids[0], "e, a longer name"}});
	ASSERT_TRUE(fPlaylist->Lock());
	EXPECT_FALSE(entry(ids[1])->HasKey(EntryCollator::kNameKey));
	EXPECT_EQ(EntryCollator::ForUser().PathKey("p/a"), entry(ids[1])->Key(EntryCollator::kPathKey));
	fPlaylist->Sort();
	EXPECT_EQ(EntryCollator::ForUser().NameKey("d"), entry(ids[1])->Key(EntryCollator::kNameKey));
	EXPECT_EQ(EntryCollator::ForUser().NameKey("e, a longer name"),
	          entry(ids[0])->Key(EntryCollator::kNameKey));
	EXPECT_EQ(EntryCollator::ForUser().PathKey("p/b"), entry(ids[0])->Key(EntryCollator::kPathKey));
	fPlaylist->Unlock();
	EXPECT_EQ((std::vector<std::string>{"c", "d", "e, a longer name"}), Names());
	ASSERT_TRUE(fPlaylist->Lock());
	fPlaylist->SortByPath();
	fPlaylist->Unlock();
	EXPECT_EQ((std::vector<std::string>{"d", "e, a longer name", "c"}), Names());
}

// A listener whose looper quit is dropped at the next notification, and the
// others still get it.
TEST_F(PlaylistTest, AGoneListenerIsDropped)
{
	NotificationRecorder* doomed = NotificationRecorder::Start();
	ASSERT_TRUE(fPlaylist->Lock());
	fPlaylist->AddListener(doomed);
	fPlaylist->AddListener(doomed);
	EXPECT_EQ(2, fPlaylist->CountListeners());
	fPlaylist->Unlock();
	NotificationRecorder::QuitRecorder(doomed);

	Fill({"a"});
	ASSERT_TRUE(fPlaylist->Lock());
	EXPECT_EQ(1, fPlaylist->CountListeners());
	fPlaylist->Unlock();
	fPlaylist->RenameEntries({{fPlaylist->EntryAt(0)->ID(), "b"}});
	EXPECT_EQ(1u, fRecorder->WaitFor(1).size());
}

TEST_F(PlaylistTest, AHandlerWithoutALooperIsNotAdded)
{
	BHandler loose("loose");
	ASSERT_TRUE(fPlaylist->Lock());
	fPlaylist->AddListener(&loose);
	fPlaylist->AddListener(nullptr);
	EXPECT_EQ(1, fPlaylist->CountListeners());
	fPlaylist->Unlock();
}

} // namespace
