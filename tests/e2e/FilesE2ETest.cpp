// Audio files given to the player on its command line: read in the
// background while the console already answers, progress and unreadable
// files on standard error, and a quit in the middle of it.

#include "ConsoleReplies.h"
#include "PlayerProcess.h"

#include "MediaTestFiles.h"

#include <sndfile.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

using testing::HasSubstr;
using testing::StartsWith;

namespace {

// A folder of count short WAV files, "000.wav" ...; the first ones FLAC
// files with tags when tagged > 0.
std::string WriteAlbum(const TempFolder& folder, int count, int tagged)
{
	for (int i = 0; i < count; i++) {
		char name[32];
		std::snprintf(name, sizeof(name), "album/%03d.%s", i, i < tagged ? "flac" : "wav");
		TestAudio audio;
		audio.format = (i < tagged ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
		audio.rate = 8000;
		audio.frames = 800;
		if (i < tagged) {
			audio.title = "Song " + std::to_string(i);
			audio.artist = "Band";
		}
		EXPECT_TRUE(WriteTestAudio(folder.File(name), audio));
	}
	return (folder.Path() / "album").string();
}

// `wait-files` waits for the paths given at start; the entries carry their
// tags' names; the folder's progress counts up in a few lines (not one per
// file) to all files found; the unreadable file and the missing path are a
// line each.
TEST(FilesE2ETest, PathsOnTheCommandLineLoadInTheBackground)
{
	TempFolder folder;
	std::string album = WriteAlbum(folder, 150, 2);
	std::string broken = folder.File("album/150 broken.wav");
	WriteTextFile(broken, "not audio");
	std::string missing = folder.File("missing.flac");

	PlayerProcess player;
	ASSERT_TRUE(player.StartHeadless(PlayerProcess::TestAddOnsDir("none"), {album, missing}));
	EXPECT_EQ("ok", player.Command("wait-files"));
	EXPECT_EQ("1 150 Files\nok", player.Command("playlists"));
	std::string list = player.Command("list 1");
	EXPECT_THAT(list, StartsWith("* 0 1 0.100 Band - Song 0\n"
	                             "  1 2 0.100 Band - Song 1\n"
	                             "  2 3 0.100 002\n"));

	std::string errors = player.ErrorOutput();
	std::vector<std::string> progress = LinesWith(errors, album + ": read ");
	ASSERT_FALSE(progress.empty()) << errors;
	EXPECT_LT(progress.size(), 150u) << errors;
	EXPECT_EQ("quillmere-player: " + album + ": read 151 of 151 files", progress.back());
	EXPECT_EQ(1u, LinesWith(errors, "quillmere-player: " + broken + ": ").size()) << errors;
	EXPECT_EQ(1u, LinesWith(errors, "quillmere-player: " + missing + ": ").size()) << errors;

	EXPECT_EQ("ok", player.Command("quit"));
	EXPECT_EQ(0, player.WaitForExit());
}

// On a terminal the count is redrawn in place on one line, through the
// player's filter of its standard error, and that line ends once, with the
// last count.
TEST(FilesE2ETest, ProgressIsRedrawnInPlaceOnATerminal)
{
	TempFolder folder;
	std::string album = WriteAlbum(folder, 400, 0);
	PlayerProcess player;
	player.UseTerminalErrors(true);
	ASSERT_TRUE(player.StartHeadless(PlayerProcess::TestAddOnsDir("none"), {album}));
	EXPECT_EQ("ok", player.Command("wait-files"));
	EXPECT_EQ("ok", player.Command("quit"));
	EXPECT_EQ(0, player.WaitForExit());

	std::string errors = player.ErrorOutput();
	const std::string last = "quillmere-player: " + album + ": read 400 of 400 files\n";
	ASSERT_NE(std::string::npos, errors.find("\r" + last)) << errors;
	// Every count is a redraw of the one line: none ends a line but the last.
	std::vector<std::string> lines = LinesWith(errors, album + ": read ");
	EXPECT_EQ(1u, lines.size()) << errors;
	// The first batch's count and the last at least.
	size_t redraws = 0;
	for (size_t at = errors.find("\rquillmere-player: "); at != std::string::npos;
	     at = errors.find("\rquillmere-player: ", at + 1))
		redraws++;
	EXPECT_GE(redraws, 2u) << errors;
}

// Quitting while a large folder loads ends the player cleanly: the load is
// abandoned after the file being read (or in the middle of listing the
// folder) and its thread joined.
TEST(FilesE2ETest, QuittingWhileFilesLoad)
{
	TempFolder folder;
	std::string album = WriteAlbum(folder, 3000, 0);
	PlayerProcess player;
	ASSERT_TRUE(player.StartHeadless(PlayerProcess::TestAddOnsDir("none"), {album}));
	EXPECT_EQ("ok", player.Command("quit"));
	EXPECT_EQ(0, player.WaitForExit());
	// The count ends where the load did: cut short (perhaps before every
	// file was listed), or (on a fast machine) complete before the quit came.
	std::vector<std::string> progress = LinesWith(player.ErrorOutput(), album + ": read ");
	if (!progress.empty()) {
		EXPECT_THAT(progress.back(), testing::AnyOf(testing::EndsWith(" files, stopped"),
		                                            testing::EndsWith(" 3000 of 3000 files")));
	}
}

// What a folder holds that is not audio is one line per load; --verbose
// names each of them as well.
// What the player says on standard error when given PATH, with or without
// --verbose, once it has read it and quit.
std::string LoadAndQuit(const std::string& path, bool verbose)
{
	PlayerProcess player;
	std::vector<std::string> extra = {path};
	if (verbose)
		extra.insert(extra.begin(), "--verbose");
	EXPECT_TRUE(player.StartHeadless(PlayerProcess::TestAddOnsDir("none"), extra));
	EXPECT_EQ("ok", player.Command("wait-files"));
	EXPECT_EQ("ok", player.Command("quit"));
	EXPECT_EQ(0, player.WaitForExit());
	return player.ErrorOutput();
}

TEST(FilesE2ETest, SkippedFilesAreCountedAndNamedWhenVerbose)
{
	TempFolder folder;
	std::string album = WriteAlbum(folder, 2, 0);
	WriteTextFile(album + "/cover.jpg", "not audio");
	WriteTextFile(album + "/notes.txt", "not audio");
	for (bool verbose : {false, true}) {
		SCOPED_TRACE(verbose ? "verbose" : "quiet");
		const std::string errors = LoadAndQuit(album, verbose);
		EXPECT_EQ(
		    1u,
		    LinesWith(errors, "quillmere-player: " + album + ": 2 skipped: not audio files").size())
		    << errors;
		EXPECT_EQ(verbose ? 1u : 0u, LinesWith(errors, "quillmere-player: " + album +
		                                                   "/cover.jpg: skipped: not an audio file")
		                                 .size())
		    << errors;
	}
}

// The MP3 decoder's own notes on a damaged file ("Note: Trying to
// resync...") stay off standard error unless --verbose asks for them; the
// player's line naming the file is there either way.
TEST(FilesE2ETest, TheDecodersNotesShowOnlyWhenVerbose)
{
	TempFolder folder;
	std::string damaged = folder.File("damaged.mp3");
	WriteTextFile(damaged, std::string("ID3\x03\0\0\0\0\0\0", 10) + std::string(5000, '\0'));
	std::string notes[2];
	for (bool verbose : {false, true}) {
		SCOPED_TRACE(verbose ? "verbose" : "quiet");
		const std::string errors = LoadAndQuit(damaged, verbose);
		EXPECT_EQ(1u, LinesWith(errors, "quillmere-player: " + damaged + ": ").size()) << errors;
		notes[verbose] = errors;
	}
	EXPECT_THAT(notes[false], testing::Not(HasSubstr("Note: ")));
	EXPECT_THAT(notes[false], testing::Not(HasSubstr("libmpg123")));
	// Where the decoder has notes to give, the verbose run shows them.
	if (notes[true].find("libmpg123") == std::string::npos)
		EXPECT_THAT(notes[true], testing::Not(HasSubstr("Note: ")));
	else
		EXPECT_THAT(notes[true], HasSubstr("Note: "));
}

} // namespace
