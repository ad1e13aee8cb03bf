// The editor's buttons, the bars' requests and the tick that keeps the bars
// at the host's volume and position.

#include "EditorHarness.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

class EditorCommandsTest : public ::testing::Test
{
protected:
	void Open(int32 count, int32 current = -1)
	{
		playlist = TestHost::CreatePlaylist();
		for (int32 i = 0; i < count; i++)
			ids.push_back(playlist->Append(("e" + std::to_string(i)).c_str(), 10, 100));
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

	// Runs one tick with the window locked, so that the window's own runner
	// cannot tick in between.
	PlaylistCalls TickOnce()
	{
		return editor->Locked([this]() {
			editor->ClearCallsOf(playlist);
			BMessage tick(kMsgTick);
			editor->Window()->MessageReceived(&tick);
			return editor->CallsOf(playlist);
		});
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

struct ButtonCase
{
	uint32 what;
	const char* call;
	std::function<int32(const PlaylistCalls&)> count;
};

const ButtonCase kButtons[] = {
    {'srtn', "Sort", [](const PlaylistCalls& c) { return c.sort; }},
    {'srtp', "SortByPath", [](const PlaylistCalls& c) { return c.sortByPath; }},
    {'rdom', "Shuffle", [](const PlaylistCalls& c) { return c.shuffle; }},
    {'rmve', "Remove", [](const PlaylistCalls& c) { return (int32)c.remove.size(); }},
    {'rall', "MakeEmpty", [](const PlaylistCalls& c) { return c.makeEmpty; }},
    {'play', "Play", [](const PlaylistCalls& c) { return c.play; }},
    {'paws', "Pause", [](const PlaylistCalls& c) { return c.pause; }},
    {'plyp', "PlayPrevious", [](const PlaylistCalls& c) { return (int32)c.playPrevious.size(); }},
    {'plyn', "PlayNext", [](const PlaylistCalls& c) { return c.playNext; }},
};

TEST_F(EditorCommandsTest, EachButtonMakesItsOneCallUnderTheLock)
{
	for (const ButtonCase& button : kButtons) {
		SCOPED_TRACE(button.call);
		editor.reset();
		ids.clear();
		Open(3, 1);
		ASSERT_TRUE(editor->Deliver(button.what));
		const PlaylistCalls calls = editor->CallsOf(playlist);
		EXPECT_EQ(button.count(calls), 1);
		EXPECT_GE(calls.lock, 1);
		ExpectUnlocked();
		// Only the one call of this button.
		int32 total = 0;
		for (const ButtonCase& other : kButtons)
			total += other.count(calls);
		EXPECT_EQ(total, 1);
	}
}

TEST_F(EditorCommandsTest, RemoveTakesTheCurrentEntryAndPreviousDoesNotWrap)
{
	Open(3, 1);
	ASSERT_TRUE(editor->Deliver('rmve'));
	ASSERT_TRUE(editor->Deliver('plyp'));
	const PlaylistCalls calls = editor->CallsOf(playlist);
	EXPECT_EQ(calls.remove, std::vector<int32>{ids[1]});
	EXPECT_EQ(calls.playPrevious, std::vector<bool>{false});
}

TEST_F(EditorCommandsTest, RemoveOnAnEmptyPlaylistRemovesNothing)
{
	Open(0);
	ASSERT_TRUE(editor->Deliver('rmve'));
	EXPECT_TRUE(editor->CallsOf(playlist).remove.empty());
	ExpectUnlocked();
}

TEST_F(EditorCommandsTest, ViewCurrentScrollsWithoutTheLock)
{
	Open(200, 150);
	editor->Locked([&]() { editor->List()->ScrollTo(0, 0); });
	BMessage viewCurrent('scts');
	EXPECT_EQ(editor->Handle(playlist, &viewCurrent).lock, 0);
	editor->Locked([&]() {
		PlayListView* list = editor->List();
		EXPECT_TRUE(list->Bounds().Contains(list->ItemFrame(150)));
	});
}

TEST_F(EditorCommandsTest, RefusedLockDropsTheCommand)
{
	Open(3, 1);
	playlist->SetLockFails(true);
	for (const ButtonCase& button : kButtons)
		ASSERT_TRUE(editor->Deliver(button.what));
	const PlaylistCalls calls = editor->CallsOf(playlist);
	for (const ButtonCase& button : kButtons)
		EXPECT_EQ(button.count(calls), 0) << button.call;
	EXPECT_EQ(calls.unlock, 0);
}

struct PositionCase
{
	const char* what;
	float prog;
	bool applied;
};

TEST_F(EditorCommandsTest, PositionRequestsWithinTheBarAreApplied)
{
	Open(3, 0);
	editor->Locked([&]() { editor->Position()->SetMaxValue(10); });
	const PositionCase cases[] = {
	    {"below zero", -1, false},
	    {"zero", 0, true},
	    {"inside", 4.5, true},
	    {"exactly the maximum", 10, true},
	    {"above the maximum", 10.5, false},
	    {"not a number", NAN, false},
	    {"infinite", INFINITY, false},
	};
	for (const PositionCase& c : cases) {
		SCOPED_TRACE(c.what);
		editor->ClearCallsOf(playlist);
		BMessage request(kMsgPositionRequest);
		request.AddFloat("prog", c.prog);
		ASSERT_TRUE(editor->Deliver(&request));
		const PlaylistCalls calls = editor->CallsOf(playlist);
		if (c.applied)
			EXPECT_EQ(calls.setPosition, std::vector<double>{c.prog});
		else
			EXPECT_TRUE(calls.setPosition.empty());
		EXPECT_GE(calls.lock, 1);
		ExpectUnlocked();
	}
}

TEST_F(EditorCommandsTest, VolumeRequestsWithinZeroToTwoAreApplied)
{
	Open(1, 0);
	const PositionCase cases[] = {
	    {"silent", 0, true},          {"three quarters", 0.75, true}, {"twice", 2, true},
	    {"below zero", -0.1f, false}, {"above two", 2.5, false},      {"not a number", NAN, false},
	};
	for (const PositionCase& c : cases) {
		SCOPED_TRACE(c.what);
		editor->ClearCallsOf(playlist);
		BMessage request(kMsgVolumeRequest);
		request.AddFloat("vol", c.prog);
		ASSERT_TRUE(editor->Deliver(&request));
		const PlaylistCalls calls = editor->CallsOf(playlist);
		if (c.applied)
			EXPECT_EQ(calls.setVolume, std::vector<float>{c.prog});
		else
			EXPECT_TRUE(calls.setVolume.empty());
		ExpectUnlocked();
	}
}

TEST_F(EditorCommandsTest, RequestsWithoutTheirFieldAreDroppedBeforeLocking)
{
	Open(1, 0);
	BMessage wrongType(kMsgVolumeRequest);
	wrongType.AddInt32("vol", 1);
	for (uint32 what : {(uint32)kMsgVolumeRequest, (uint32)kMsgPositionRequest})
		ASSERT_TRUE(editor->Deliver(what));
	ASSERT_TRUE(editor->Deliver(&wrongType));
	const PlaylistCalls calls = editor->CallsOf(playlist);
	EXPECT_TRUE(calls.setVolume.empty());
	EXPECT_TRUE(calls.setPosition.empty());
}

TEST_F(EditorCommandsTest, TickMovesTheVolumeBarToTheHostOnce)
{
	Open(1, 0);
	playlist->SetHostVolume(0.75);
	editor->Locked([&]() {
		VolBar* bar = editor->Volume();
		bar->Update(0.5 - bar->CurrentValue());
	});
	TickOnce();
	editor->Locked([&]() {
		EXPECT_EQ(editor->Volume()->CurrentValue(), 0.75f);
		EXPECT_STREQ(editor->Volume()->Text(), "Vol: 75%");
		// Show something else, to see whether the next tick rewrites it.
		editor->Volume()->SetText("untouched");
	});
	const PlaylistCalls second = TickOnce();
	EXPECT_EQ(second.volume, 1);
	editor->Locked([&]() {
		EXPECT_EQ(editor->Volume()->CurrentValue(), 0.75f);
		EXPECT_STREQ(editor->Volume()->Text(), "untouched");
	});
}

TEST_F(EditorCommandsTest, TickReadsThePositionOnlyWhileTheBarIsInRange)
{
	Open(1, 0);
	playlist->SetHostPosition(3.5);
	struct Case
	{
		const char* what;
		float maximum;
		float value;
		bool reads;
	};
	const Case cases[] = {
	    {"just reset, no length", 0, 0, true},
	    {"inside", 10, 4, true},
	    {"at the maximum", 10, 10, true},
	    {"above a lowered maximum", 2, 5, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		editor->Locked([&]() {
			ProgBar* bar = editor->Position();
			bar->Reset(NULL, NULL);
			bar->SetMaxValue(std::max(c.maximum, c.value));
			bar->Update(c.value);
			bar->SetMaxValue(c.maximum);
		});
		const PlaylistCalls calls = TickOnce();
		EXPECT_EQ(calls.position, c.reads ? 1 : 0);
		ExpectUnlocked();
	}
}

TEST_F(EditorCommandsTest, TickFollowsThePlayingPosition)
{
	Open(1, 0);
	editor->Locked([&]() { editor->Position()->SetMaxValue(600); });
	playlist->SetHostPosition(65.7);
	TickOnce();
	editor->Locked([&]() {
		EXPECT_NEAR(editor->Position()->CurrentValue(), 65.7, 1e-4);
		EXPECT_STREQ(editor->Position()->Text(), "Time: 01:05");
	});
	// The window's own runner gets there too.
	playlist->SetHostPosition(125);
	EXPECT_TRUE(qmtest::WaitUntil([&]() {
		return editor->Locked([&]() { return editor->Position()->CurrentValue() == 125; });
	}));
}

TEST_F(EditorCommandsTest, TickIsSkippedWhenTheLockIsRefused)
{
	Open(1, 0);
	playlist->SetLockFails(true);
	const PlaylistCalls calls = TickOnce();
	EXPECT_EQ(calls.volume, 0);
	EXPECT_EQ(calls.position, 0);
	EXPECT_EQ(calls.unlock, 0);
}

} // namespace
