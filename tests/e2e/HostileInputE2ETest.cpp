// What a hostile disk, script or console would give the player, end to end:
// names with control characters and NUL bytes, scripts that are folders,
// unreadable or endless, audio files the output cannot take, playlists that
// fan out without end, and named pipes swapped in for files. Every reply
// still ends with its own "ok" or "error:" line, every report is one line,
// and nothing blocks.

#include "ConsoleReplies.h"
#include "PlayerProcess.h"

#include "MediaTestFiles.h"

#include <sndfile.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

namespace {

const std::string kNone = PlayerProcess::TestAddOnsDir("none");

struct ReplyCase
{
	std::string command;
	std::string reply;
};

// Control characters and NUL bytes in console arguments: names are kept
// escaped, so `list` shows each entry on one line and the reply keeps its ok.
TEST(HostileInputE2ETest, ConsoleLinesWithControlCharacters)
{
	PlayerProcess player;
	ASSERT_TRUE(player.StartHeadless(kNone));
	const ReplyCase kCases[] = {
	    {"new " + std::string("a\0b", 3), "2\nok"},
	    {"entry 2 5 " + std::string("x\0y", 3), "1\nok"},
	    {"entry 2 5 \x1b]0;retitled\x07", "2\nok"},
	    {"entry 2 5 \x1b[2J\rquillmere-player: forged", "3\nok"},
	    {"entry 2 5 caf\xC3\xA9 \xFF\xFE \xC2\x9B", "4\nok"},
	    // A name that looks escaped lists apart from the name it looks like,
	    // and characters that reorder or break the line are escaped too.
	    {"entry 2 5 bs\\x41", "5\nok"},
	    {"entry 2 5 bsA", "6\nok"},
	    {"entry 2 5 txt.\xE2\x80\xAEwav \xE2\x81\xA6x\xE2\x81\xA9 a\xE2\x80\xA8"
	     "b",
	     "7\nok"},
	    {"list 2", "* 0 1 5.000 x\\x00y\n"
	               "  1 2 5.000 \\x1B]0;retitled\\x07\n"
	               "  2 3 5.000 \\x1B[2J\\rquillmere-player: forged\n"
	               "  3 4 5.000 caf\xC3\xA9 \\xFF\\xFE \\xC2\\x9B\n"
	               "  4 5 5.000 bs\\\\x41\n"
	               "  5 6 5.000 bsA\n"
	               "  6 7 5.000 txt.\\u202Ewav \\u2066x\\u2069 a\\u2028b\n"
	               "state stopped position 0.000 volume 1.000\nok"},
	    {"rename 2 1 \x1b[1mbold", "ok"},
	    {"playlists", "1 12 Demo\n2 7 a\\x00b\nok"},
	    {"\x1b[31mred", "error: unknown command '\\x1B[31mred'"},
	    {"delete \x1b", "error: bad playlist '\\x1B' (usage: delete P)"},
	    {"help x", "error: too many arguments (usage: help)"},
	    {"add 2 " + std::string("/no\0where", 9),
	     "error: /no\\x00where: a name cannot contain a NUL byte"},
	};
	for (const ReplyCase& c : kCases) {
		SCOPED_TRACE(c.command);
		EXPECT_EQ(c.reply, player.Command(c.command));
	}
	EXPECT_THAT(player.Command("list 2"), HasSubstr("* 0 1 5.000 \\x1B[1mbold\n"));
	EXPECT_EQ("ok", player.Command("quit"));
	EXPECT_EQ(0, player.WaitForExit());
	EXPECT_EQ("", player.RemainingOutput());
}

// A file name with a newline cannot forge a report line, and one with an
// escape sequence does not reach the terminal raw: each problem is one
// escaped line, and the entry named after such a file lists on one line.
TEST(HostileInputE2ETest, ControlCharactersInFileNames)
{
	TempFolder folder;
	std::string good = folder.File("songs/good\nquillmere-player: forged.wav");
	ASSERT_TRUE(WriteTestAudio(good, TestAudio{SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
	std::string bad = folder.File("songs/bad\x1b]0;retitled\x07.wav");
	WriteTextFile(bad, "not audio");
	std::string playlist = folder.File("list.m3u");
	WriteTextFile(playlist, "file:///missing%0Aquillmere-player:%20forged%1B[2J.wav\n");

	PlayerProcess player;
	ASSERT_TRUE(player.StartHeadless(kNone, {(folder.Path() / "songs").string(), playlist}));
	ASSERT_EQ("ok", player.Command("wait-files"));
	EXPECT_EQ("* 0 1 0.100 good\\nquillmere-player: forged\n"
	          "state stopped position 0.000 volume 1.000\nok",
	          player.Command("list 1"));
	EXPECT_EQ("ok", player.Command("quit"));
	EXPECT_EQ(0, player.WaitForExit());

	std::string errors = player.ErrorOutput();
	EXPECT_THAT(errors, Not(HasSubstr("\x1b"))) << errors;
	std::istringstream lines(errors);
	for (std::string line; std::getline(lines, line);)
		EXPECT_NE(0u, line.rfind("quillmere-player: forged", 0)) << line;
	EXPECT_EQ(1u, LinesWith(errors, "/songs/bad\\x1B]0;retitled\\x07.wav: ").size()) << errors;
	EXPECT_EQ(1u, LinesWith(errors, "/missing\\nquillmere-player: forged\\x1B[2J.wav: ").size())
	    << errors;
}

struct ScriptCase
{
	const char* name;
	// Makes the script in the folder and returns its path.
	std::function<std::string(const TempFolder& folder)> make;
	int status;
	std::string output; // standard output, whole
	std::string error;  // a part of standard error ("" for none)
};

std::string WriteScript(const TempFolder& folder, const std::string& text)
{
	std::string path = folder.File("script");
	WriteTextFile(path, text);
	return path;
}

// Scripts that cannot be read, or not to their end, end the player with
// status 1 and one line saying why; a byte order mark does not spoil the
// first command; an endless line is cut at 16 MiB instead of filling memory;
// a script that is not a regular file (a device, a pipe without a writer)
// is refused at once.
TEST(HostileInputE2ETest, HostileScripts)
{
	const std::string kLongLine =
	    "error: a line is longer than 16777216 bytes; the rest of the input is not read\n";
	const ScriptCase kCases[] = {
	    {"a folder", [](const TempFolder& f) { return f.Path().string(); }, 1, "", ": is a folder"},
	    {"unreadable", [](const TempFolder&) { return std::string("/proc/self/mem"); }, 1, "",
	     "cannot read script /proc/self/mem: Input/output error"},
	    {"byte order mark",
	     [](const TempFolder& f) { return WriteScript(f, "\xEF\xBB\xBFplaylists\n"); }, 0,
	     "1 12 Demo\nok\n", ""},
	    {"a line of 17 MiB",
	     [](const TempFolder& f) {
		     return WriteScript(f, std::string(17 << 20, 'x') + "\nplaylists\n");
	     },
	     1, kLongLine, ": a line is longer than 16777216 bytes"},
	    {"/dev/zero", [](const TempFolder&) { return std::string("/dev/zero"); }, 1, "",
	     "cannot open script /dev/zero: not a regular file"},
	    // Without a writer an open that waited would never return.
	    {"a named pipe",
	     [](const TempFolder& f) {
		     std::string fifo = f.File("fifo");
		     return mkfifo(fifo.c_str(), 0600) == 0 ? fifo : std::string();
	     },
	     1, "", "/fifo: not a regular file"},
	};
	for (const ScriptCase& c : kCases) {
		SCOPED_TRACE(c.name);
		TempFolder folder;
		std::string script = c.make(folder);
		PlayerProcess player;
		ASSERT_TRUE(player.Start({"--headless", "--add-ons", kNone, "--script", script}));
		EXPECT_EQ(c.status, player.WaitForExit(std::chrono::seconds(60)));
		EXPECT_EQ(c.output, player.RemainingOutput());
		if (c.error.empty())
			EXPECT_EQ("", player.ErrorOutput());
		else
			EXPECT_EQ(1u, LinesWith(player.ErrorOutput(), c.error).size()) << player.ErrorOutput();
	}
}

// On a real audio output: a WAV whose header claims more channels than the
// output takes is refused in one line when it is added, and one that became
// so after it was added is passed over when playback (or auto-advance)
// reaches it, instead of killing the player in SDL's converter.
TEST(HostileInputE2ETest, ChannelCountsTheOutputCannotTake)
{
	TempFolder folder;
	std::string first = folder.File("1 first.wav");
	WriteWavByHand(first, 2, 48000, 4800);
	std::string later = folder.File("2 later.wav");
	WriteWavByHand(later, 2, 48000, 4800);
	std::string wide = folder.File("wide.wav");
	WriteWavByHand(wide, 256, 48000, 480);
	std::string wider = folder.File("wider.wav");
	WriteWavByHand(wider, 1024, 48000, 48);

	PlayerProcess player;
	ASSERT_TRUE(player.StartWithAudioOutput(kNone, {first, later}));
	ASSERT_EQ("ok", player.Command("wait-files"));
	EXPECT_THAT(player.ErrorOutput(), Not(HasSubstr("playing on the clock")));
	EXPECT_EQ("error: " + wide + ": 256 channels; at most 8 can be played",
	          player.Command("add 1 " + wide));
	EXPECT_EQ("error: " + wider + ": 1024 channels; at most 8 can be played",
	          player.Command("add 1 " + wider));

	// The second entry's file changes under the player, and the first
	// entry's becomes a named pipe: each is named, with why, when its turn
	// comes, as when it was added.
	WriteWavByHand(later, 256, 48000, 4800);
	EXPECT_EQ("ok", player.Command("play 1"));
	EXPECT_EQ("ok", player.Command("wait 0.5"));
	EXPECT_THAT(player.Command("list 1"), HasSubstr("\nstate "));
	EXPECT_EQ("ok", player.Command("play 1 2"));
	EXPECT_EQ("ok", player.Command("wait 0.3"));
	EXPECT_THAT(player.Command("list 1"), HasSubstr("\nstate "));
	const std::string kWide = later + ": 256 channels; at most 8 can be played";
	EXPECT_TRUE(player.WaitForError(kWide)) << player.ErrorOutput();
	fs::remove(first);
	ASSERT_EQ(0, mkfifo(first.c_str(), 0600));
	EXPECT_EQ("ok", player.Command("play 1 1"));
	EXPECT_TRUE(player.WaitForError(first + ": not a regular file")) << player.ErrorOutput();
	EXPECT_EQ("ok", player.Command("quit"));
	EXPECT_EQ(0, player.WaitForExit());
	EXPECT_EQ(1u, LinesWith(player.ErrorOutput(), first + ": not a regular file").size())
	    << player.ErrorOutput();
}

// Thirty playlists that each name the next one twice would list 2^30
// entries: `quit` in the middle of the listing ends the player at once,
// and the load says it stopped.
TEST(HostileInputE2ETest, QuitEndsARunawayListing)
{
	TempFolder folder;
	for (int i = 0; i < 30; i++) {
		std::string next = "p" + std::to_string(i + 1) + ".m3u";
		WriteTextFile(folder.File("p" + std::to_string(i) + ".m3u"),
		              i == 29 ? "a.wav\n" : next + "\n" + next + "\n");
	}
	ASSERT_TRUE(WriteTestAudio(folder.File("a.wav"), TestAudio{SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
	std::string first = folder.File("p0.m3u");

	PlayerProcess player;
	ASSERT_TRUE(player.StartHeadless(kNone, {first}));
	EXPECT_EQ("ok", player.Command("wait 0.3"));
	EXPECT_EQ("ok", player.Command("quit"));
	EXPECT_EQ(0, player.WaitForExit(std::chrono::seconds(20)));
	EXPECT_THAT(player.ErrorOutput(), HasSubstr(first + ": read "));
	EXPECT_THAT(player.ErrorOutput(), HasSubstr(", stopped\n"));
}

// A thread keeps swapping a named pipe in for an audio file while the player
// adds it and plays it on a real output: every command returns, so nothing
// opened the pipe and waited for a writer (with a playlist locked or not).
TEST(HostileInputE2ETest, PipeSwappedInForAFile)
{
	TempFolder folder;
	std::string wav = folder.File("real.wav");
	WriteWavByHand(wav, 2, 48000, 48000);
	std::string fifo = folder.File("pipe");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	std::string link = folder.File("song.wav");
	fs::create_symlink(wav, link);

	PlayerProcess player;
	ASSERT_TRUE(player.StartWithAudioOutput(kNone, {link}));
	ASSERT_EQ("ok", player.Command("wait-files"));

	std::atomic<bool> stop{false};
	std::thread flipper([&]() {
		for (int i = 0; !stop; i++) {
			std::string next = folder.File("next");
			fs::remove(next);
			fs::create_symlink(i % 2 ? wav : fifo, next);
			fs::rename(next, link);
		}
	});
	for (int i = 0; i < 100; i++) {
		std::string added = player.Command("add 1 " + link);
		bool answered = (added.size() >= 2 && added.compare(added.size() - 2, 2, "ok") == 0) ||
		                added.rfind("error: ", 0) == 0;
		EXPECT_TRUE(answered) << added;
		EXPECT_EQ("ok", player.Command("play 1 1"));
		EXPECT_EQ("ok", player.Command("next 1"));
	}
	EXPECT_EQ("ok", player.Command("wait-files"));
	stop = true;
	flipper.join();
	EXPECT_EQ("ok", player.Command("quit"));
	int status = player.WaitForExit();
	if (status != 0) {
		// Let a player blocked on the pipe go.
		int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
		close(fd);
	}
	EXPECT_EQ(0, status);
}

// Two entries whose names share their first 4 MiB sort by name (keys that
// alike would once nest a call per 32 bytes and overflow the stack).
TEST(HostileInputE2ETest, SortNamesSharingMegabytes)
{
	const std::string shared(4 << 20, 'n');
	PlayerProcess player;
	ASSERT_TRUE(player.StartHeadless(kNone));
	EXPECT_EQ("2\nok", player.Command("new"));
	EXPECT_EQ("1\nok", player.Command("entry 2 5 " + shared + "b"));
	EXPECT_EQ("2\nok", player.Command("entry 2 5 " + shared + "a"));
	EXPECT_EQ("ok", player.Command("sort 2"));
	const std::string list = player.Command("list 2");
	EXPECT_EQ(0u, list.find("  0 2 5.000 " + shared + "a\n"));
	EXPECT_EQ("ok", player.Command("quit"));
	EXPECT_EQ(0, player.WaitForExit());
}

// A snapshot replaces nothing but a regular file: a link is followed and the
// file it names replaced, a named pipe or (for root) a device node in the
// snapshot's place is refused in one line and left as it is.
TEST(HostileInputE2ETest, SnapshotsOverSpecialFiles)
{
	if (!PlayerProcess::HasEditorAddOn())
		GTEST_SKIP() << "no editor add-on in this build";
	TempFolder folder;
	const std::string real = folder.File("real.png");
	WriteTextFile(real, "old");
	const std::string link = folder.File("link.png");
	fs::create_symlink(real, link);
	const std::string fifo = folder.File("fifo.png");
	ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
	const std::string device = folder.File("null.png");
	const bool haveDevice = mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;

	PlayerProcess player;
	ASSERT_TRUE(player.StartHeadless(PlayerProcess::AddOnsDir()));
	ASSERT_EQ("ok", player.Command("sync"));
	const std::string reply = player.Command("snapshot 1 " + link);
	if (reply.find("graphics libraries") != std::string::npos)
		GTEST_SKIP() << "this build draws nothing";
	EXPECT_EQ("ok", reply);
	EXPECT_TRUE(fs::is_symlink(link));
	std::ifstream written(real, std::ios::binary);
	char signature[4] = {};
	written.read(signature, 4);
	EXPECT_EQ(std::string("\x89PNG", 4), std::string(signature, 4));

	EXPECT_EQ("error: cannot write " + fifo + ": not a regular file",
	          player.Command("snapshot 1 " + fifo));
	EXPECT_EQ(fs::file_type::fifo, fs::symlink_status(fifo).type());
	if (haveDevice) {
		EXPECT_EQ("error: cannot write " + device + ": not a regular file",
		          player.Command("snapshot 1 " + device));
		EXPECT_EQ(fs::file_type::character, fs::symlink_status(device).type());
	}
	EXPECT_EQ("ok", player.Command("quit"));
	EXPECT_EQ(0, player.WaitForExit());
}

// A playlist of thousands of missing names in a folder whose path is
// thousands of bytes: added from the console, the reply names the playlist
// once and at most a hundred of its lines, then how many more.
TEST(HostileInputE2ETest, PlaylistOfMissingNamesInADeepFolder)
{
	TempFolder folder;
	fs::path deep = folder.Path();
	for (int level = 0; level < 16; level++)
		deep /= std::string(230, char('a' + level));
	fs::create_directories(deep);
	const std::string list = (deep / "list.m3u").string();
	std::string text;
	for (int n = 0; n < 20000; n++)
		text += "gone " + std::to_string(n) + ".wav\n";
	WriteTextFile(list, text);

	PlayerProcess player;
	ASSERT_TRUE(player.StartHeadless(kNone));
	const std::string reply = player.Command("add 1 " + list);
	EXPECT_EQ("error: " + list + ", line 1: gone 0.wav: No such file or directory", reply);
	ASSERT_TRUE(
	    WriteTestAudio(folder.File("good.wav"), TestAudio{SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
	WriteTextFile(folder.File("mixed.m3u"), "../" + folder.Path().filename().string() +
	                                            "/good.wav\n" + (deep / "list.m3u").string() +
	                                            "\n");
	const std::string mixed = player.Command("add 1 " + folder.File("mixed.m3u"));
	EXPECT_LT(mixed.size(), 20000u);
	EXPECT_EQ(1u, LinesWith(mixed, list).size()) << mixed.substr(0, 2000);
	EXPECT_EQ(1u, LinesWith(mixed, "problem: and 19900 more").size())
	    << mixed.substr(mixed.size() - std::min<size_t>(mixed.size(), 300));
	EXPECT_EQ("ok", player.Command("quit"));
	EXPECT_EQ(0, player.WaitForExit());
	EXPECT_LT(player.ErrorOutput().size(), 20000u);
}

// An unknown option is a report like any other: escaped, so its escape
// sequences do not retitle or clear the terminal.
TEST(HostileInputE2ETest, UnknownOptionWithEscapeSequences)
{
	PlayerProcess player;
	ASSERT_TRUE(player.Start({"-\x1b]0;TITLE\x07\x1b[2J"}));
	EXPECT_EQ(2, player.WaitForExit());
	const std::string errors = player.ErrorOutput();
	EXPECT_THAT(errors, Not(HasSubstr("\x1b"))) << errors;
	EXPECT_THAT(errors, HasSubstr("unknown option -\\x1B]0;TITLE\\x07\\x1B[2J\n")) << errors;
}

} // namespace
