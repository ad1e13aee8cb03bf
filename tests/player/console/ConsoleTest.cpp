// The console's playlist and playback commands: replies line by line, and
// every malformed or impossible command answered by one error line.

#include "NotificationRecorder.h"

#include "Console.h"
#include "PlayerController.h"
#include "Playlist.h"
#include "PlaylistRegistry.h"

#include <PlaylistNotifications.h>

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace {

class ConsoleTest : public testing::Test
{
protected:
	void SetUp() override
	{
		std::string reply;
		fConsole.Execute("new", &reply);
		fPlaylist = std::stoi(reply);
		fP = std::to_string(fPlaylist);
	}

	void TearDown() override { PlaylistRegistry::Default().Delete(fPlaylist); }

	// $P in a command or an expected reply stands for the test's playlist.
	std::string Substitute(std::string text)
	{
		for (size_t at; (at = text.find("$P")) != std::string::npos;)
			text.replace(at, 2, fP);
		return text;
	}

	std::string Run(const std::string& command)
	{
		std::string reply;
		fConsole.Execute(Substitute(command), &reply);
		return reply;
	}

	struct Step
	{
		const char* command;
		const char* reply;
	};

	void RunSteps(const std::vector<Step>& steps)
	{
		for (const Step& step : steps) {
			SCOPED_TRACE(step.command);
			EXPECT_EQ(Substitute(step.reply), Run(step.command));
		}
	}

	PlayerController fController;
	Console fConsole{&fController, BMessenger()};
	int32 fPlaylist = -1;
	std::string fP;
};

TEST_F(ConsoleTest, EditingAPlaylistStepByStep)
{
	RunSteps({
	    {"entry $P 5 Alpha", "1\nok\n"},
	    {"entry $P 61.5   bravo  two ", "2\nok\n"},
	    {"insert $P 0 3 Charlie", "3\nok\n"},
	    {"list $P", "  0 3 3.000 Charlie\n"
	                "* 1 1 5.000 Alpha\n"
	                "  2 2 61.500 bravo  two\n"
	                "state stopped position 0.000 volume 1.000\nok\n"},
	    {"sort $P", "ok\n"},
	    {"rename $P 2 Zulu", "ok\n"},
	    {"list $P", "* 0 1 5.000 Alpha\n"
	                "  1 2 61.500 Zulu\n"
	                "  2 3 3.000 Charlie\n"
	                "state stopped position 0.000 volume 1.000\nok\n"},
	    {"play $P 2", "ok\n"},
	    {"pause $P", "ok\n"},
	    {"seek $P 12.25", "ok\n"},
	    {"volume $P 2.5", "ok\n"},
	    {"list $P", "  0 1 5.000 Alpha\n"
	                "* 1 2 61.500 Zulu\n"
	                "  2 3 3.000 Charlie\n"
	                "state paused position 12.250 volume 2.000\nok\n"},
	    {"seek $P 500", "ok\n"},
	    {"remove $P 2 1", "ok\n"},
	    {"list $P", "* 0 3 3.000 Charlie\nstate paused position 0.000 volume 2.000\nok\n"},
	    {"next $P", "ok\n"},
	    {"list $P", "* 0 3 3.000 Charlie\nstate stopped position 0.000 volume 2.000\nok\n"},
	    {"prev $P", "ok\n"},
	    {"clear $P", "ok\n"},
	    {"list $P", "state stopped position 0.000 volume 2.000\nok\n"},
	});
}

TEST_F(ConsoleTest, PlaylistsNewAndDelete)
{
	Run("entry $P 1 one");
	std::string listing = Run("playlists");
	EXPECT_NE(std::string::npos, listing.find(Substitute("$P 1 Playlist $P\n"))) << listing;
	EXPECT_EQ("ok\n", listing.substr(listing.size() - 3));

	std::string reply = Run("new Mixtape");
	int32 other = std::stoi(reply);
	EXPECT_EQ(std::to_string(other) + "\nok\n", reply);
	EXPECT_NE(std::string::npos, Run("playlists").find(std::to_string(other) + " 0 Mixtape\n"));
	EXPECT_EQ("ok\n", Run("delete " + std::to_string(other)));
	EXPECT_EQ("error: no playlist " + std::to_string(other) + "\n",
	          Run("list " + std::to_string(other)));
	EXPECT_EQ(std::string::npos, Run("playlists").find("Mixtape"));
}

TEST_F(ConsoleTest, BadCommandsGetOneErrorLine)
{
	RunSteps({
	    {"frobnicate 1", "error: unknown command 'frobnicate'\n"},
	    {"list", "error: missing playlist (usage: list P)\n"},
	    {"list x", "error: bad playlist 'x' (usage: list P)\n"},
	    {"list 99999999999", "error: bad playlist '99999999999' (usage: list P)\n"},
	    {"list 987654", "error: no playlist 987654\n"},
	    {"list $P extra", "error: too many arguments (usage: list P)\n"},
	    {"entry $P", "error: missing seconds (usage: entry P SECONDS NAME)\n"},
	    {"entry $P 5", "error: missing name (usage: entry P SECONDS NAME)\n"},
	    {"entry $P 5   ", "error: missing name (usage: entry P SECONDS NAME)\n"},
	    {"entry $P -3 x", "error: a length cannot be negative\n"},
	    {"entry $P nan x", "error: bad seconds 'nan' (usage: entry P SECONDS NAME)\n"},
	    {"entry $P 1e999 x", "error: bad seconds '1e999' (usage: entry P SECONDS NAME)\n"},
	    // An entry counts its frames in 32 bits: 2^32 - 1 at 44.1 kHz.
	    {"entry $P 200000 b",
	     "error: a length of at most 97391.548 seconds can be held (an entry counts its frames "
	     "in 32 bits)\n"},
	    {"entry $P 1e308 c",
	     "error: a length of at most 97391.548 seconds can be held (an entry counts its frames "
	     "in 32 bits)\n"},
	    {"insert $P 0 97391.549 d",
	     "error: a length of at most 97391.548 seconds can be held (an entry counts its frames "
	     "in 32 bits)\n"},
	    {"insert $P 1 1 x", "error: index 1 is out of range\n"},
	    {"insert $P -1 1 x", "error: index -1 is out of range\n"},
	    {"play $P", "error: playlist $P is empty\n"},
	    {"seek $P 5", "error: playlist $P has no current entry\n"},
	    {"volume $P loud", "error: bad volume 'loud' (usage: volume P VALUE)\n"},
	    {"remove $P", "error: missing entry ID (usage: remove P ID...)\n"},
	    {"remove $P 1", "error: no entry 1 in playlist $P\n"},
	    {"rename $P 1 x", "error: no entry 1 in playlist $P\n"},
	    {"play $P 5", "error: no entry 5 in playlist $P\n"},
	    {"delete 987654", "error: no playlist 987654\n"},
	    {"wait -1", "error: wait between 0 and 3600 seconds\n"},
	    {"wait soon", "error: bad seconds 'soon' (usage: wait SECONDS)\n"},
	    {"unload", "error: the application is not running\n"},
	    {"edit $P", "error: no add-on is watching the controller\n"},
	    {"edit 987654", "error: no playlist 987654\n"},
	    {"add $P /tmp", "error: file playback needs the media library, which this build lacks\n"},
	    {"add $P", "error: missing path (usage: add P PATH)\n"},
	    {"sort $P now", "error: too many arguments (usage: sort P)\n"},
	});
}

// A failed command leaves the playlist as it was.
TEST_F(ConsoleTest, AFailedRemoveRemovesNothing)
{
	Run("entry $P 1 a");
	Run("entry $P 1 b");
	EXPECT_EQ(Substitute("error: no entry 7 in playlist $P\n"), Run("remove $P 1 7 2"));
	EXPECT_EQ("* 0 1 1.000 a\n  1 2 1.000 b\nstate stopped position 0.000 volume 1.000\nok\n",
	          Run("list $P"));
}

TEST_F(ConsoleTest, LinesThatAreNotCommandsGetNoReply)
{
	for (const char* line : {"", "   ", "\t", "# a comment", "  # indented comment"}) {
		SCOPED_TRACE(line);
		std::string reply = "unchanged";
		EXPECT_EQ(Console::kContinue, fConsole.Execute(line, &reply));
		EXPECT_EQ("", reply);
	}
}

TEST_F(ConsoleTest, QuitEndsTheConsole)
{
	std::string reply;
	EXPECT_EQ(Console::kQuit, fConsole.Execute("quit", &reply));
	EXPECT_EQ("ok\n", reply);
	EXPECT_EQ(Console::kContinue, fConsole.Execute("playlists", &reply));
}

TEST_F(ConsoleTest, EditSendsTheOpenEditorRequest)
{
	NotificationRecorder* watcher = NotificationRecorder::Start();
	ASSERT_TRUE(fController.Lock());
	fController.AddWatcher(watcher);
	fController.Unlock();

	EXPECT_EQ("ok\n", Run("edit $P"));
	std::vector<BMessage> messages = watcher->WaitFor(1);
	ASSERT_EQ(1u, messages.size());
	EXPECT_EQ(uint32(CONTROLLER_OPEN_EDITOR), messages[0].what);
	EXPECT_EQ((std::vector<int32>{fPlaylist}),
	          NotificationRecorder::Values(messages[0], "Playlist"));
	NotificationRecorder::QuitRecorder(watcher);
}

TEST_F(ConsoleTest, InterruptEndsAWait)
{
	auto waiting = std::async(std::launch::async, [this]() { return Run("wait 600"); });
	fConsole.Interrupt();
	ASSERT_EQ(std::future_status::ready, waiting.wait_for(std::chrono::seconds(10)))
	    << "watchdog: the wait was not interrupted";
	EXPECT_EQ("ok\n", waiting.get());
}

TEST_F(ConsoleTest, HelpListsTheCommands)
{
	std::string help = Run("help");
	for (const char* usage : {"list P\n", "entry P SECONDS NAME\n", "remove P ID...\n", "quit\n"})
		EXPECT_NE(std::string::npos, help.find(usage)) << usage;
}

// A batch answers every line exactly as the line alone would be answered,
// in order: a run of `entry` lines is appended in one go, and a line that
// breaks the run (malformed, another playlist, another command) gets its
// own reply where it stands.
TEST_F(ConsoleTest, ABatchAnswersEachLineAsItsOwnCommand)
{
	const std::vector<Step> steps = {
	    {"entry $P 5 Alpha", "1\nok\n"},
	    {"entry $P 6   Bravo two ", "2\nok\n"},
	    {"", ""},
	    {"# not a command", ""},
	    {"entry $P 7", "error: missing name (usage: entry P SECONDS NAME)\n"},
	    {"entry $P -1 Minus", "error: a length cannot be negative\n"},
	    {"entry $P 8 Charlie", "3\nok\n"},
	    {"entry $P 9 Delta", "4\nok\n"},
	    {"entry 987654 1 Nowhere", "error: no playlist 987654\n"},
	    {"entry 987654 1 Nowhere", "error: no playlist 987654\n"},
	    {"entry $P 10 Echo", "5\nok\n"},
	    {"rename $P 1 Alpha two", "ok\n"},
	    {"bogus", "error: unknown command 'bogus'\n"},
	    {"remove $P 4", "ok\n"},
	    {"entry $P 11 Foxtrot", "6\nok\n"},
	    {"entry $P 12 Golf", "7\nok\n"},
	    {"list $P", "* 0 1 5.000 Alpha two\n"
	                "  1 2 6.000 Bravo two\n"
	                "  2 3 8.000 Charlie\n"
	                "  3 5 10.000 Echo\n"
	                "  4 6 11.000 Foxtrot\n"
	                "  5 7 12.000 Golf\n"
	                "state stopped position 0.000 volume 1.000\nok\n"},
	};
	std::vector<std::string> lines;
	std::string expected;
	for (const Step& step : steps) {
		EXPECT_TRUE(fConsole.TakesInBatch(Substitute(step.command))) << step.command;
		lines.push_back(Substitute(step.command));
		expected += Substitute(step.reply);
	}
	std::string reply;
	fConsole.ExecuteBatch(lines, &reply);
	EXPECT_EQ(expected, reply);
}

// Only what waits for nothing is batched: a command that waits for a
// window, the application or a load, and quit, run on their own.
TEST_F(ConsoleTest, CommandsThatWaitAreNotBatched)
{
	for (const char* line :
	     {"sync", "wait 0", "wait-files", "add $P x.wav", "edit $P", "unload", "quit", "  quit"}) {
		EXPECT_FALSE(fConsole.TakesInBatch(Substitute(line))) << line;
	}
}

// A run of `entry` lines reaches a listener as one entries-added
// notification carrying every new entry in order.
TEST_F(ConsoleTest, ARunOfEntriesIsOneNotification)
{
	NotificationRecorder* recorder = NotificationRecorder::Start();
	PlaylistPtr handle = PlaylistRegistry::Default().Find(fPlaylist);
	ASSERT_TRUE(handle->Lock());
	PlaylistRegistry::Cast(handle)->AddListener(recorder);
	handle->Unlock();

	std::string reply;
	fConsole.ExecuteBatch({Substitute("entry $P 1 one"), Substitute("entry $P 2 two"),
	                       Substitute("entry $P 3 three")},
	                      &reply);
	EXPECT_EQ("1\nok\n2\nok\n3\nok\n", reply);
	// The first entry also becomes the current one, which is told apart.
	std::vector<BMessage> messages;
	for (const BMessage& message : recorder->Drain()) {
		if (message.what == PLAYLIST_ITEMS_ADDED)
			messages.push_back(message);
	}
	ASSERT_EQ(1u, messages.size());
	EXPECT_EQ((std::vector<int32>{1, 2, 3}), NotificationRecorder::Values(messages[0], "ID"));
	EXPECT_EQ((std::vector<int32>{0, 1, 2}), NotificationRecorder::Values(messages[0], "index"));
	NotificationRecorder::QuitRecorder(recorder);
}

} // namespace
