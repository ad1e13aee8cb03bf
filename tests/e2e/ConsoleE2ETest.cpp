// The player end to end: started headless as its own process, driven
// through its console, its add-on loading seen on standard error.

#include "PlayerProcess.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Compares whole lines, so a longer line that merely contains the wanted text is not counted, and
// a last line without a newline still is.
int CountLines(const std::string& text, const std::string& line)
{
	std::istringstream stream(text);
	int count = 0;
	for (std::string each; std::getline(stream, each);)
		count += each == line ? 1 : 0;
	return count;
}

// With no paths the first playlist is the demo, and the empty add-on folder
// of a test leaves the player running without add-ons.
TEST(ConsoleE2ETest, TheDemoPlaylistComesFirst)
{
	PlayerProcess player;
	ASSERT_TRUE(player.StartHeadless(PlayerProcess::TestAddOnsDir("none")));
	EXPECT_EQ("1 12 Demo\nok", player.Command("playlists"));

	std::string list = player.Command("list 1");
	std::istringstream lines(list);
	std::vector<std::string> rows;
	for (std::string row; std::getline(lines, row);)
		rows.push_back(row);
	// Twelve entries, the state line and the closing "ok" make 14. The assertion is fatal because
	// rows[12] and rows[13] below would be out of range on a shorter reply.
	ASSERT_EQ(14u, rows.size()) << list;
	// The fields are the mark of the current entry, the index from 0, the entry's id from 1, the
	// length and the name.
	EXPECT_EQ("* 0 1 245.000 Morning Tide", rows[0]);
	EXPECT_EQ("state stopped position 0.000 volume 1.000", rows[12]);
	EXPECT_EQ("ok", rows[13]);

	EXPECT_EQ("ok", player.Command("quit"));
	EXPECT_EQ(0, player.WaitForExit());
}

TEST(ConsoleE2ETest, AScriptRunsAndThePlayerQuitsAtItsEnd)
{
	int status = -1;
	std::string errors;
	// The demo is playlist 1, so "new" answers 2. Sorting puts Ferry first although its id is 2,
	// and "play 2 2" then marks Ferry, which shows that play takes an id and not a position.
	// Pausing before the seek keeps the position at exactly 10.000 for the list.
	std::string output = PlayerProcess::RunScript(
	    {"# a demo script", "new Road trip", "entry 2 90 Open Road", "entry 2 30 Ferry", "sort 2",
	     "play 2 2", "pause 2", "seek 2 10", "list 2", "bogus", "delete 2", "playlists"},
	    {"--headless", "--add-ons", PlayerProcess::TestAddOnsDir("none")}, &status, &errors);
	// The unknown command in the script costs one error line only: the commands after it still run
	// and the exit status stays 0.
	EXPECT_EQ(0, status) << errors;
	EXPECT_EQ("2\nok\n1\nok\n2\nok\nok\nok\nok\nok\n"
	          "* 0 2 30.000 Ferry\n  1 1 90.000 Open Road\n"
	          "state paused position 10.000 volume 1.000\nok\n"
	          "error: unknown command 'bogus'\n"
	          "ok\n1 12 Demo\nok\n",
	          output);
}

TEST(ConsoleE2ETest, BadCommandsAreAnsweredAndThePlayerGoesOn)
{
	PlayerProcess player;
	ASSERT_TRUE(player.StartHeadless(PlayerProcess::TestAddOnsDir("none")));
	const char* kBad[] = {
	    "",         "list",    "list 1 2",        "remove 1 999", "volume 1 nan",
	    "seek 1 x", "play 42", "insert 1 99 1 x", "dump 99",      "\x01\x02 garbage \xff"};
	for (const char* command : kBad) {
		SCOPED_TRACE(command);
		if (*command == '\0')
			continue;
		std::string reply = player.Command(command);
		// The reply has to begin with "error: " and, by the next check, be a single line, so no
		// "ok" may follow the error.
		EXPECT_EQ(0u, reply.rfind("error: ", 0)) << reply;
		EXPECT_EQ(std::string::npos, reply.find('\n')) << reply;
	}
	// The demo still has its 12 entries, so none of the refused commands changed the playlists.
	EXPECT_EQ("1 12 Demo\nok", player.Command("playlists"));
	// No "quit" is sent here: the end of its input must also end the player with status 0.
	player.CloseInput();
	EXPECT_EQ(0, player.WaitForExit());
}

// Every image the loader refuses gives one line naming it and why; the
// player starts all the same.
TEST(ConsoleE2ETest, BadAddOnsAreReportedOneLineEach)
{
	PlayerProcess player;
	std::string folder = PlayerProcess::TestAddOnsDir("bad");
	ASSERT_TRUE(player.StartHeadless(folder));
	EXPECT_EQ("1 12 Demo\nok", player.Command("playlists"));
	std::string errors = player.ErrorOutput();
	// The first two texts stop at the colon, which leaves the reason that follows unchecked; the
	// other two are compared with their numbers.
	for (const char* line :
	     {"no-symbol.so: no get_plugin_list symbol: ", "not-an-image.so: cannot load the image: ",
	      "wrong-layout.so: descriptor 0 has layout version 3 (expected 4)",
	      "wrong-magic.so: descriptor 0 has the wrong magic 0x6661636b (expected 0x66616365)"}) {
		EXPECT_NE(std::string::npos, errors.find("quillmere-player: add-on " + folder + "/" + line))
		    << line << "\n"
		    << errors;
	}
	EXPECT_EQ("ok", player.Command("quit"));
	EXPECT_EQ(0, player.WaitForExit());
}

// The test add-on's instances are made at start, get the open-editor
// request for the first playlist and every `edit`, and are destroyed by
// `unload`.
TEST(ConsoleE2ETest, AddOnInstancesLiveFromStartToUnload)
{
	PlayerProcess player;
	ASSERT_TRUE(player.StartHeadless(PlayerProcess::TestAddOnsDir("good")));
	EXPECT_EQ("ok", player.Command("sync"));
	std::string errors = player.ErrorOutput();
	// The counts of 2 in this test stand for two instances, each writing its own line for every
	// event.
	EXPECT_EQ(2, CountLines(errors, "test add-on: created")) << errors;
	EXPECT_EQ(2, CountLines(errors, "test add-on: open editor 1 (valid)")) << errors;

	EXPECT_EQ("2\nok", player.Command("new"));
	EXPECT_EQ("ok", player.Command("edit 2"));
	EXPECT_EQ("ok", player.Command("sync"));
	// ErrorOutput gives everything written since the start, so these counts are running totals.
	EXPECT_EQ(2, CountLines(player.ErrorOutput(), "test add-on: open editor 2 (valid)"));

	EXPECT_EQ("ok", player.Command("unload"));
	errors = player.ErrorOutput();
	EXPECT_EQ(2, CountLines(errors, "test add-on: destroyed")) << errors;
	EXPECT_EQ("error: no add-on is watching the controller", player.Command("edit 1"));
	EXPECT_EQ("ok", player.Command("quit"));
	EXPECT_EQ(0, player.WaitForExit());
	// Still 2 after the exit: quitting must not destroy again what "unload" already destroyed.
	EXPECT_EQ(2, CountLines(player.ErrorOutput(), "test add-on: destroyed"));
}

TEST(ConsoleE2ETest, QuittingDestroysTheAddOns)
{
	PlayerProcess player;
	ASSERT_TRUE(player.StartHeadless(PlayerProcess::TestAddOnsDir("good")));
	EXPECT_EQ("ok", player.Command("sync"));
	player.CloseInput();
	EXPECT_EQ(0, player.WaitForExit());
	// Read only after the exit, since the instances are destroyed while the player shuts down.
	EXPECT_EQ(2, CountLines(player.ErrorOutput(), "test add-on: destroyed"));
}

TEST(ConsoleE2ETest, PlaybackAdvancesToTheNextEntry)
{
	PlayerProcess player;
	ASSERT_TRUE(player.StartHeadless(PlayerProcess::TestAddOnsDir("none")));
	EXPECT_EQ("2\nok", player.Command("new"));
	EXPECT_EQ("1\nok", player.Command("entry 2 0.1 first"));
	EXPECT_EQ("2\nok", player.Command("entry 2 600 second"));
	EXPECT_EQ("ok", player.Command("play 2"));
	// Watchdog: the first entry ends within a fraction of a second.
	std::string list;
	// At most 200 rounds with a wait of 0.05 each, about 10 seconds. If the entry never changes,
	// the loop ends and the check below fails, showing the last list.
	for (int i = 0; i < 200; i++) {
		list = player.Command("list 2");
		if (list.find("* 1 2") != std::string::npos)
			break;
		player.Command("wait 0.05");
	}
	// The match runs across the line break, so the second entry must be the last row and the state
	// line right after it must say playing. Its length of 600 keeps it from ending before the
	// check.
	EXPECT_NE(std::string::npos, list.find("* 1 2 600.000 second\nstate playing")) << list;
	EXPECT_EQ("ok", player.Command("quit"));
	EXPECT_EQ(0, player.WaitForExit());
}

TEST(ConsoleE2ETest, BadCommandLines)
{
	struct Case
	{
		std::vector<std::string> arguments;
		int status;
		const char* error;
	};
	// A command line that cannot be understood exits with 2, while a well-formed one whose script
	// cannot be opened exits with 1.
	const Case kCases[] = {
	    {{"--frobnicate"}, 2, "quillmere-player: unknown option --frobnicate"},
	    {{"--add-ons"}, 2, "quillmere-player: --add-ons needs a value"},
	    {{"--headless", "--script", "/nonexistent/quillmere.script"},
	     1,
	     "quillmere-player: cannot open script /nonexistent/quillmere.script: "},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.error);
		PlayerProcess player;
		ASSERT_TRUE(player.Start(c.arguments));
		// With the input closed, a player that accepted the arguments by mistake would meet the
		// end of its input instead of waiting for commands, and the status check would then report
		// it.
		player.CloseInput();
		EXPECT_EQ(c.status, player.WaitForExit());
		// Position 0 means the message must be the very first thing on standard error.
		EXPECT_EQ(0u, player.ErrorOutput().find(c.error)) << player.ErrorOutput();
	}
}

} // namespace
