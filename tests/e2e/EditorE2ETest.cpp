// The editor window in the player, end to end through the console: after
// every change of the host the window's rows read as the playlist does,
// letters typed into the list jump to an entry and play it, every button
// makes its call, and the bars follow the host and set it when dragged or
// clicked.

#include "ConsoleReplies.h"
#include "PlayerProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class EditorE2ETest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!PlayerProcess::HasEditorAddOn())
			GTEST_SKIP() << "this build has no add-ons/quillmere.so";
		ASSERT_TRUE(player.StartHeadless(PlayerProcess::AddOnsDir()));
		ASSERT_EQ("ok", player.Command("sync"));
	}

	void TearDown() override
	{
		if (IsSkipped())
			return;
		EXPECT_EQ("ok", player.Command("quit"));
		EXPECT_EQ(0, player.WaitForExit());
	}

	void Run(const std::string& command)
	{
		const std::string reply = player.Command(command);
		ASSERT_GE(reply.size(), 2u);
		ASSERT_EQ("ok", reply.substr(reply.size() - 2)) << command << ": " << reply;
		// Each sync waits for one hop: the input reaches the window, a
		// button it pressed posts its command to the window, and the
		// command's call on the playlist comes back as a notification.
		for (int hop = 0; hop < 3; hop++)
			ASSERT_EQ("ok", player.Command("sync"));
	}

	std::vector<Row> Window() { return WindowRows(player.Command("dump 1")); }
	std::vector<Row> Playlist() { return PlaylistRows(player.Command("list 1")); }
	std::string State() { return StateLine(player.Command("list 1")); }

	PlayerProcess player;
};

TEST_F(EditorE2ETest, TheWindowReadsAsThePlaylistAfterEveryChange)
{
	const char* kCommands[] = {
	    "entry 1 5 Fresh Song",
	    "sort-path 1",
	    "shuffle 1",
	    "rename 1 3 Renamed Song",
	    "sort 1",
	    "remove 1 1 2 13",
	    "play 1 5",
	    "next 1",
	    "shuffle 1",
	    "clear 1",
	};
	ASSERT_EQ(12u, Window().size());
	EXPECT_EQ(Window(), Playlist());
	for (const char* command : kCommands) {
		SCOPED_TRACE(command);
		Run(command);
		const std::vector<Row> rows = Playlist();
		EXPECT_EQ(Window(), rows);
		EXPECT_EQ(rows.empty(), std::string(command) == "clear 1");
	}
}

TEST_F(EditorE2ETest, InsertedEntriesShowWhereTheHostPutThem)
{
	for (const char* command : {"insert 1 0 5 Inserted First", "insert 1 6 5 Inserted Middle",
	                            "insert 1 14 5 Inserted Last"}) {
		SCOPED_TRACE(command);
		Run(command);
		EXPECT_EQ(Window(), Playlist());
	}
	EXPECT_EQ("Inserted First", Window().front().text);
	EXPECT_EQ("Inserted Last", Window().back().text);
}

TEST_F(EditorE2ETest, LettersJumpToAnEntryAndPlayIt)
{
	const struct
	{
		const char* key;
		const char* current;
	} kKeys[] = {
	    {"g", "Ghost Notes"}, {"B", "bright lights"}, {"1", "1999 Again"},
	    {"up", "Zephyr"},     {"q", "Quiet Harbour"}, {"down", "Long Night Drive"},
	};
	for (const auto& step : kKeys) {
		SCOPED_TRACE(step.key);
		Run(std::string("key 1 ") + step.key);
		std::vector<Row> rows = Playlist();
		int marked = 0;
		for (const Row& row : rows) {
			if (row.marked) {
				EXPECT_EQ(step.current, row.text);
				marked++;
			}
		}
		EXPECT_EQ(1, marked);
		EXPECT_EQ(0u, State().rfind("state playing", 0)) << State();
		EXPECT_EQ(Window(), rows);
	}
}

TEST_F(EditorE2ETest, EveryButtonMakesItsCall)
{
	// The centre of each button of the column, 80 wide and 20 high.
	auto Click = [this](int top) { Run("click 1 450 " + std::to_string(top + 10)); };

	Click(250); // Play
	EXPECT_EQ(0u, State().rfind("state playing", 0)) << State();
	Click(280); // Pause
	EXPECT_EQ(0u, State().rfind("state paused", 0)) << State();
	Click(340); // Play Next
	EXPECT_EQ("Anchors Aweigh", [this] {
		for (const Row& row : Playlist())
			if (row.marked)
				return row.text;
		return std::string();
	}());
	Click(310); // Play Previous
	EXPECT_TRUE(Playlist().front().marked);
	EXPECT_EQ(Window(), Playlist());

	const std::vector<Row> before = Playlist();
	Click(70); // Randomize
	EXPECT_NE(before, Playlist());
	EXPECT_EQ(Window(), Playlist());
	Click(40); // Sort by Path
	EXPECT_EQ(Window(), Playlist());
	Click(10); // Sort by Name
	EXPECT_EQ(Window(), Playlist());
	EXPECT_EQ("4 AM Static", Playlist().front().text); // numbers by value

	Click(100); // Remove: the current entry
	std::vector<Row> rows = Playlist();
	EXPECT_EQ(11u, rows.size());
	for (const Row& row : rows)
		EXPECT_NE("Morning Tide", row.text);
	EXPECT_EQ(Window(), rows);

	Click(370); // View Current changes nothing of the playlist
	EXPECT_EQ(rows, Playlist());

	Click(130); // Remove All
	EXPECT_TRUE(Playlist().empty());
	EXPECT_TRUE(Window().empty());
}

TEST_F(EditorE2ETest, TheBarsFollowTheHostWithinATick)
{
	Run("volume 1 0.5");
	Run("play 1 1");
	Run("pause 1");
	Run("seek 1 65.5");
	Run("wait 0.3");
	const std::string dump = player.Command("dump 1");
	EXPECT_NE(std::string::npos, DumpLine(dump, "VolBar \"VolBar\"").find("text=\"Vol: 50%\""))
	    << dump;
	const std::string position = DumpLine(dump, "ProgBar \"ProgBar\"");
	EXPECT_NE(std::string::npos, position.find("max=245")) << position;
	EXPECT_NE(std::string::npos, position.find("text=\"Time: 01:05\"")) << position;
}

TEST_F(EditorE2ETest, DraggingAcrossTheVolumeBarSetsTheVolume)
{
	// The bar is at (410, 160) and 80 wide; its band ends 5 above its
	// bottom edge and is 78 wide, so 58 pixels in is 58 / 78 of twice the
	// file's level.
	const std::string bar = DumpLine(player.Command("dump 1"), "VolBar \"VolBar\"");
	ASSERT_NE(std::string::npos, bar.find("(410, 160)-(490, ")) << bar;
	const int bottom = std::stoi(bar.substr(bar.find("(490, ") + 6));
	const int y = bottom - 10;
	Run("drag 1 420 " + std::to_string(y) + " 468 " + std::to_string(y));
	EXPECT_NE(std::string::npos, State().find("volume 1.487")) << State();
	EXPECT_NE(std::string::npos,
	          DumpLine(player.Command("dump 1"), "VolBar \"VolBar\"").find("text=\"Vol: 148%\""));

	// Past the band's right end the volume stops at twice the level.
	Run("drag 1 420 " + std::to_string(y) + " 540 " + std::to_string(y));
	EXPECT_NE(std::string::npos, State().find("volume 2.000")) << State();
}

TEST_F(EditorE2ETest, ClickingInThePositionBarSeeks)
{
	Run("play 1 1");
	Run("pause 1");
	const std::string bar = DumpLine(player.Command("dump 1"), "ProgBar \"ProgBar\"");
	ASSERT_NE(std::string::npos, bar.find("(410, 200)-(490, ")) << bar;
	const int bottom = std::stoi(bar.substr(bar.find("(490, ") + 6));
	// Half-way along the band of an entry of 245 seconds.
	Run("click 1 449 " + std::to_string(bottom - 10));
	EXPECT_NE(std::string::npos, State().find("position 122.500")) << State();
}

} // namespace
