// The Quillmere add-on in the player, end to end: the editor window it
// opens, the host's changes showing up in it, and clicks and keys given
// through the display reaching the playlist. These run when the build has
// made add-ons/quillmere.so.

#include "ConsoleReplies.h"
#include "PlayerProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

class AddOnE2ETest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!PlayerProcess::HasEditorAddOn())
			GTEST_SKIP() << "this build has no add-ons/quillmere.so";
		ASSERT_TRUE(fPlayer.StartHeadless(PlayerProcess::AddOnsDir()));
		ASSERT_EQ("ok", fPlayer.Command("sync"));
	}

	void TearDown() override
	{
		if (IsSkipped())
			return;
		EXPECT_EQ("ok", fPlayer.Command("quit"));
		EXPECT_EQ(0, fPlayer.WaitForExit());
	}

	// Waits for the windows to handle what was sent, and for what they did
	// in turn (a command calls the host, whose notification comes back).
	void Settle()
	{
		ASSERT_EQ("ok", fPlayer.Command("sync"));
		ASSERT_EQ("ok", fPlayer.Command("sync"));
	}

	std::string ListLine(const std::string& dump)
	{
		std::vector<std::string> lines = LinesWith(dump, "PlayListView \"PlayListView\"");
		return lines.empty() ? "" : lines[0];
	}

	PlayerProcess fPlayer;
};

TEST_F(AddOnE2ETest, TheEditorOfTheFirstPlaylistOpensAtStart)
{
	std::string windows = fPlayer.Command("windows");
	EXPECT_EQ(1u, LinesWith(windows, "\"").size()) << windows;
	EXPECT_EQ(0u, windows.find("1 \"")) << windows;

	std::string dump = fPlayer.Command("dump 1");
	EXPECT_NE(std::string::npos, ListLine(dump).find("items=12 selected=0")) << dump;
	EXPECT_EQ(1u, LinesWith(dump, "item 0 * ").size()) << dump;
	EXPECT_EQ(1u, LinesWith(dump, "Morning Tide").size());
	EXPECT_EQ(1u, LinesWith(dump, "Ghost Notes").size());
}

TEST_F(AddOnE2ETest, TheHostsChangesShowUpInTheWindow)
{
	struct Step
	{
		const char* command;
		const char* expectedInDump; // a text the dump must hold afterwards
		const char* listLine;       // what the list view's own line must hold
	};
	const Step kSteps[] = {
	    {"entry 1 5 Fresh Song", "item 12 - ", "items=13"},
	    {"rename 1 13 Renamed Song", "Renamed Song", "items=13"},
	    {"remove 1 13 12 11", "Echo Chamber", "items=10"},
	    {"sort 1", "item 1 - (0, 16)-(386, 31) 1999 Again", "items=10"},
	    {"play 1 4", "Quiet Harbour", "selected=8"},
	    {"clear 1", "", "items=0"},
	};
	for (const Step& step : kSteps) {
		SCOPED_TRACE(step.command);
		std::string reply = fPlayer.Command(step.command);
		EXPECT_EQ("ok", reply.substr(reply.size() - 2));
		Settle();
		std::string dump = fPlayer.Command("dump 1");
		EXPECT_NE(std::string::npos, dump.find(step.expectedInDump)) << dump;
		EXPECT_NE(std::string::npos, ListLine(dump).find(step.listLine)) << dump;
	}
}

// The console changes the playlist many times faster than the window can
// follow (every sort makes it read the whole list again), so the window's
// port fills while the host goes on. The host waits for nothing and loses
// nothing: afterwards the window shows every entry under its last name, in
// the playlist's order.
TEST_F(AddOnE2ETest, AWindowWhosePortFillsMissesNoChange)
{
	const int kRounds = 3000;
	for (int i = 0; i < kRounds; i++) {
		if (i % 4 == 0)
			fPlayer.Send(i % 8 == 0 ? "sort 1" : "shuffle 1");
		else
			fPlayer.Send("rename 1 " + std::to_string(1 + i % 12) + " Name " + std::to_string(i));
	}
	for (int i = 0; i < kRounds; i++) {
		const std::string reply = fPlayer.ReadReply();
		ASSERT_EQ("ok", reply.substr(reply.size() - 2)) << reply;
	}
	Settle();

	// "list" lines: "* 0 1 245.000 Name" (the current entry) or
	// "  0 1 245.000 Name": index, ID, seconds, name.
	std::vector<std::string> names;
	for (const std::string& line : SplitLines(fPlayer.Command("list 1"))) {
		if (line.size() < 2 || (line[0] != '*' && line[0] != ' '))
			continue;
		size_t at = 2;
		for (int field = 0; field < 3 && at != std::string::npos; field++)
			at = line.find(' ', at + 1);
		if (at != std::string::npos)
			names.push_back(line.substr(at + 1));
	}
	ASSERT_EQ(12u, names.size());
	const std::string dump = fPlayer.Command("dump 1");
	const std::vector<std::string> rows = LinesWith(dump, "item ");
	ASSERT_EQ(names.size(), rows.size()) << dump;
	for (size_t i = 0; i < rows.size(); i++) {
		const std::string row = rows[i].substr(rows[i].find("item "));
		EXPECT_EQ(0u, row.find("item " + std::to_string(i) + " ")) << row;
		EXPECT_EQ(names[i], row.substr(row.find(") ") + 2)) << dump;
	}
}

TEST_F(AddOnE2ETest, ClicksAndKeysReachThePlaylist)
{
	// The third row, 14 pixels a row.
	EXPECT_EQ("ok", fPlayer.Command("click 1 50 35"));
	Settle();
	std::string list = fPlayer.Command("list 1");
	EXPECT_EQ(1u, LinesWith(list, "* 2 3 9.000 4 AM Static").size()) << list;
	EXPECT_EQ(1u, LinesWith(list, "state playing").size()) << list;

	EXPECT_EQ("ok", fPlayer.Command("key 1 down"));
	Settle();
	list = fPlayer.Command("list 1");
	EXPECT_EQ(1u, LinesWith(list, "* 3 4 312.000 Quiet Harbour").size()) << list;

	// The "Pause" button.
	std::string dump = fPlayer.Command("dump 1");
	ASSERT_EQ(1u, LinesWith(dump, "BButton \"paws\" (410, 280)-(490, 300)").size()) << dump;
	EXPECT_EQ("ok", fPlayer.Command("click 1 450 290"));
	Settle();
	EXPECT_EQ(1u, LinesWith(fPlayer.Command("list 1"), "state paused").size());

	// "Sort by Name".
	EXPECT_EQ("ok", fPlayer.Command("click 1 450 20"));
	Settle();
	list = fPlayer.Command("list 1");
	EXPECT_EQ(1u, LinesWith(list, "  1 8 266.000 1999 Again").size()) << list;
	EXPECT_EQ(1u, LinesWith(list, "Quiet Harbour").size());
	EXPECT_EQ(1u, LinesWith(list, "* ").size());
	EXPECT_EQ(0u, LinesWith(list, "Quiet Harbour")[0].rfind("* ", 0)) << list;
}

TEST_F(AddOnE2ETest, OneWindowPerPlaylistAndUnloadClosesThem)
{
	EXPECT_EQ("2\nok", fPlayer.Command("new Second"));
	EXPECT_EQ("ok", fPlayer.Command("edit 2"));
	EXPECT_EQ("ok", fPlayer.Command("edit 1"));
	EXPECT_EQ("ok", fPlayer.Command("edit 2"));
	Settle();
	std::string windows = fPlayer.Command("windows");
	EXPECT_EQ(2u, LinesWith(windows, "\"").size()) << windows;

	EXPECT_EQ("ok", fPlayer.Command("close 1"));
	Settle();
	windows = fPlayer.Command("windows");
	EXPECT_EQ(1u, LinesWith(windows, "\"").size()) << windows;
	EXPECT_EQ(0u, windows.find("2 \"")) << windows;
	EXPECT_EQ("error: no window 1", fPlayer.Command("dump 1"));

	// Asking again for a closed editor opens a new window, numbered anew.
	EXPECT_EQ("ok", fPlayer.Command("edit 1"));
	Settle();
	EXPECT_EQ(1u, LinesWith(fPlayer.Command("windows"), "3 \"").size());

	EXPECT_EQ("ok", fPlayer.Command("unload"));
	EXPECT_EQ("ok", fPlayer.Command("windows"));
}

TEST_F(AddOnE2ETest, ASnapshotIsAPng)
{
	std::string path = testing::TempDir() + "quillmere-e2e-snapshot.png";
	std::string reply = fPlayer.Command("snapshot 1 " + path);
	if (reply.find("graphics libraries") != std::string::npos)
		GTEST_SKIP() << "this build draws nothing";
	ASSERT_EQ("ok", reply);
	std::ifstream file(path, std::ios::binary);
	char signature[4] = {};
	file.read(signature, 4);
	EXPECT_EQ(std::string("\x89PNG", 4), std::string(signature, 4));
	unlink(path.c_str());
}

} // namespace
