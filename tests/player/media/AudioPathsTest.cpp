// Expanding files, folders and playlist files into the list of audio files,
// before anything is decoded.
#include "AudioPaths.h"
#include "MediaTestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AllocatedBytes.h"

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Folders are walked depth first in byte order of names, files and folders
// interleaved; only audio extensions are taken from a folder; playlist
// files inside a folder are not expanded.
TEST(AudioPaths, FolderTreeRecursiveSorted)
{
	TempFolder t;
	for (const char* name : {"b.wav", "a.flac", "B.OGG", "c/z.wav", "c/d/y.aiff", "c/a.mp3",
	                         "cover.jpg", "notes.txt", "list.m3u", "c/d/readme", "e/"}) {
		if (std::string(name).back() == '/')
			fs::create_directories(t.Path() / name);
		else
			WriteTextFile(t.File(name), "x");
	}
	std::string root = t.Path().string();
	AudioPaths paths = CollectAudioPaths({root});
	EXPECT_TRUE(paths.problems.empty());
	std::vector<std::string> expected = {root + "/B.OGG",      root + "/a.flac",
	                                     root + "/b.wav",      root + "/c/a.mp3",
	                                     root + "/c/d/y.aiff", root + "/c/z.wav"};
	EXPECT_EQ(paths.files, expected);
}

// Entries of a playlist: relative ones against the playlist's folder (not
// the working folder), absolute ones as they stand, file URLs decoded;
// comments, #EXTINF lines and blank lines skipped; CRLF and a byte order mark
// accepted; a missing entry reported in one line and the rest kept.
TEST(AudioPaths, PlaylistEntries)
{
	TempFolder t;
	std::string root = t.Path().string();
	WriteTextFile(t.File("lists/near.wav"), "x");
	WriteTextFile(t.File("music/far.flac"), "x");
	WriteTextFile(t.File("music/with space.ogg"), "x");
	WriteTextFile(t.File("abs.wav"), "x");
	WriteTextFile(t.File("music/sub/in.wav"), "x");
	std::string list = t.File("lists/mix.m3u8");
	WriteTextFile(list, "\xEF\xBB\xBF#EXTM3U\r\n"
	                    "#EXTINF:12,Near - One\r\n"
	                    "near.wav\r\n"
	                    "\r\n"
	                    "  ../music/far.flac  \r\n"
	                    "# a comment\r\n" +
	                        root +
	                        "/abs.wav\r\n"
	                        "missing.wav\r\n"
	                        "file://" +
	                        root +
	                        "/music/with%20space.ogg\r\n"
	                        "../music/sub\r\n"
	                        "near.wav");
	AudioPaths paths = CollectAudioPaths({list});
	EXPECT_THAT(paths.files, ElementsAre(root + "/lists/near.wav", root + "/music/far.flac",
	                                     root + "/abs.wav", root + "/music/with space.ogg",
	                                     root + "/music/sub/in.wav", root + "/lists/near.wav"));
	// The missing entry by its line and the name it gives there.
	EXPECT_THAT(paths.problems,
	            ElementsAre(list + ", line 8: missing.wav: No such file or directory"));
}

// A playlist file is read in pieces of 64 KiB: a CRLF split between two
// pieces ends one line, and a name split between them is one name.
TEST(AudioPaths, LinesAcrossTheFilesPieces)
{
	TempFolder t;
	std::string root = t.Path().string();
	WriteTextFile(t.File("a.wav"), "x");
	WriteTextFile(t.File("b.wav"), "x");
	const size_t kPiece = 65536;
	std::string text = "#" + std::string(kPiece - 2, 'c') + "\r\n"; // CR and LF apart
	text += "a.wav\r\n";
	text += "#" + std::string(2 * kPiece - 2 - text.size() - 2, 'c') + "\n";
	text += "b.wav\n"; // "b." in one piece, "wav" in the next
	text += "missing.wav\n";
	ASSERT_EQ('\r', text[kPiece - 1]);
	ASSERT_EQ("b.wav", text.substr(2 * kPiece - 2, 5));
	const std::string list = t.File("long.m3u");
	WriteTextFile(list, text);
	AudioPaths paths = CollectAudioPaths({list});
	EXPECT_THAT(paths.files, ElementsAre(root + "/a.wav", root + "/b.wav"));
	EXPECT_THAT(paths.problems,
	            ElementsAre(list + ", line 5: missing.wav: No such file or directory"));
}

// Inputs keep their order; a file given by name is taken whatever its
// extension (libsndfile decides later); a missing input is a problem; a
// playlist that names itself, directly or through another, ends.
TEST(AudioPaths, MixedInputsAndLoops)
{
	TempFolder t;
	std::string root = t.Path().string();
	WriteTextFile(t.File("one.wav"), "x");
	WriteTextFile(t.File("odd.name"), "x");
	WriteTextFile(t.File("dir/two.flac"), "x");
	WriteTextFile(t.File("a.m3u"), "b.m3u\none.wav\n");
	WriteTextFile(t.File("b.m3u"), "a.m3u\ndir/two.flac\n");

	AudioPaths paths = CollectAudioPaths(
	    {root + "/odd.name", root + "/nowhere.wav", root + "/dir", root + "/a.m3u"});
	EXPECT_THAT(paths.files, ElementsAre(root + "/odd.name", root + "/dir/two.flac",
	                                     root + "/dir/two.flac", root + "/one.wav"));
	ASSERT_EQ(paths.problems.size(), 2u);
	EXPECT_THAT(paths.problems[0], HasSubstr(root + "/nowhere.wav: "));
	EXPECT_THAT(paths.problems[1], HasSubstr("a.m3u: playlists list each other in a loop"));
}

// A folder linked into itself is walked once.
TEST(AudioPaths, FolderLinkLoop)
{
	TempFolder t;
	std::string root = t.Path().string();
	WriteTextFile(t.File("top/a.wav"), "x");
	fs::create_directory_symlink(t.Path() / "top", t.Path() / "top/again");
	AudioPaths paths = CollectAudioPaths({root + "/top"});
	EXPECT_THAT(paths.files, ElementsAre(root + "/top/a.wav"));
	ASSERT_EQ(paths.problems.size(), 1u);
	EXPECT_THAT(paths.problems[0], HasSubstr("folder contains itself"));
}

TEST(AudioPaths, FileNameKinds)
{
	EXPECT_TRUE(IsAudioFileName("/x/a.wav"));
	EXPECT_TRUE(IsAudioFileName("a.FLAC"));
	EXPECT_TRUE(IsAudioFileName("a.ogg"));
	EXPECT_TRUE(IsAudioFileName("a.oga"));
	EXPECT_TRUE(IsAudioFileName("a.aif"));
	EXPECT_FALSE(IsAudioFileName("a.txt"));
	EXPECT_FALSE(IsAudioFileName("wav"));
	EXPECT_FALSE(IsAudioFileName("a.m3u"));
	EXPECT_TRUE(IsPlaylistFileName("a.M3U"));
	EXPECT_TRUE(IsPlaylistFileName("a.m3u8"));
	EXPECT_FALSE(IsPlaylistFileName("a.pls"));
}

} // namespace

namespace {

// Playlists and folders that would make a walk endless, each ended with one
// line saying why.
TEST(AudioPaths, FanOutEndsAtTheLimit)
{
	TempFolder t;
	std::string root = t.Path().string();
	// Each playlist names the next one twice: 2^30 entries in 30 files.
	for (int i = 0; i < 30; i++) {
		std::string next = "p" + std::to_string(i + 1) + ".m3u";
		WriteTextFile(t.File("p" + std::to_string(i) + ".m3u"),
		              i == 29 ? "a.wav\n" : next + "\n" + next + "\n");
	}
	WriteTextFile(t.File("a.wav"), "x");
	// The player's own limit is a million; a smaller one keeps the test quick.
	AudioPaths paths = CollectAudioPaths({root + "/p0.m3u"}, nullptr, 20000);
	EXPECT_LE(paths.files.size(), 20000u);
	EXPECT_GT(paths.files.size(), 1000u);
	ASSERT_EQ(paths.problems.size(), 1u);
	EXPECT_THAT(paths.problems[0], HasSubstr("stopped after 20000 entries"));
}

// The walk asks at every step whether to stop, and ends at once when told.
TEST(AudioPaths, WalkEndsWhenStopped)
{
	TempFolder t;
	std::string root = t.Path().string();
	// Each playlist names the next one twice, as above.
	for (int i = 0; i < 30; i++) {
		std::string next = "p" + std::to_string(i + 1) + ".m3u";
		WriteTextFile(t.File("p" + std::to_string(i) + ".m3u"),
		              i == 29 ? "a.wav\n" : next + "\n" + next + "\n");
	}
	WriteTextFile(t.File("a.wav"), "x");
	int asked = 0;
	AudioPaths paths = CollectAudioPaths({root + "/p0.m3u"}, [&]() { return ++asked > 500; });
	EXPECT_TRUE(paths.stopped);
	EXPECT_LE(asked, 502);
}

// Folders linked into each other twice over (2^29 ways down) are each
// entered once; the second way into each is passed over.
TEST(AudioPaths, AFolderIsEnteredOncePerWalk)
{
	TempFolder t;
	std::string root = t.Path().string();
	for (int i = 0; i < 30; i++)
		WriteTextFile(t.File("d" + std::to_string(i) + "/x.wav"), "x");
	for (int i = 0; i < 29; i++) {
		fs::create_directory_symlink(t.Path() / ("d" + std::to_string(i + 1)),
		                             t.Path() / ("d" + std::to_string(i)) / "a");
		fs::create_directory_symlink(t.Path() / ("d" + std::to_string(i + 1)),
		                             t.Path() / ("d" + std::to_string(i)) / "b");
	}
	AudioPaths paths = CollectAudioPaths({root + "/d0"});
	EXPECT_FALSE(paths.stopped);
	EXPECT_TRUE(paths.problems.empty());
	EXPECT_EQ(30u, paths.files.size());
	ASSERT_EQ(29u, paths.skipped.size());
	EXPECT_EQ(kSkippedFolderReadAlready, paths.skipped[0].reason);
	EXPECT_EQ("29 skipped: folders read already", SkippedSummary(paths.skipped));
}

struct PlaylistCase
{
	const char* name;
	std::string text;
	std::vector<std::string> files;    // relative to the folder
	std::vector<std::string> problems; // each a part of one problem, in order
};

// What a playlist file may hold that is not a list of paths.
TEST(AudioPaths, HostilePlaylistLines)
{
	TempFolder t;
	std::string root = t.Path().string();
	WriteTextFile(t.File("one.wav"), "x");
	WriteTextFile(t.File("two.wav"), "x");
	WriteTextFile(t.File("loop-b.m3u"), "loop-a.m3u\nloop-a.m3u\ntwo.wav\n");
	const PlaylistCase kCases[] = {
	    {"cr.m3u", "one.wav\rtwo.wav\r", {"one.wav", "two.wav"}, {}},
	    {"streams.m3u",
	     "http://radio.example/live.mp3\nsmb://share/x.flac\none.wav\n",
	     {"one.wav"},
	     {"http://radio.example/live.mp3: streams are not supported",
	      "smb://share/x.flac: streams are not supported"}},
	    {"nul.m3u",
	     std::string("one\0.wav\nfile:///%00x\ntwo.wav\n", 30),
	     {"two.wav"},
	     {"a name cannot contain a NUL byte", "a name cannot contain a NUL byte"}},
	    {"utf16.m3u",
	     std::string("\xFF\xFEo\0n\0e\0.\0w\0a\0v\0\n\0", 18),
	     {},
	     {"written in UTF-16"}},
	    // Playlists listing each other: not read again, reported once.
	    {"loop-a.m3u",
	     "loop-b.m3u\none.wav\n",
	     {"two.wav", "one.wav"},
	     {"loop-a.m3u: playlists list each other in a loop"}},
	};
	for (const PlaylistCase& c : kCases) {
		SCOPED_TRACE(c.name);
		WriteTextFile(t.File(c.name), c.text);
		AudioPaths paths = CollectAudioPaths({root + "/" + c.name});
		std::vector<std::string> files;
		for (const std::string& file : c.files)
			files.push_back(root + "/" + file);
		EXPECT_EQ(paths.files, files);
		ASSERT_EQ(paths.problems.size(), c.problems.size())
		    << testing::PrintToString(paths.problems);
		for (size_t i = 0; i < c.problems.size(); i++)
			EXPECT_THAT(paths.problems[i], HasSubstr(c.problems[i]));
	}

	// A playlist that is a named pipe is refused at once with its reason.
	ASSERT_EQ(mkfifo(t.File("pipe.m3u").c_str(), 0600), 0);
	AudioPaths paths = CollectAudioPaths({root + "/pipe.m3u"});
	ASSERT_EQ(paths.problems.size(), 1u);
	EXPECT_THAT(paths.problems[0], HasSubstr("pipe.m3u: cannot be read: not a regular file"));
}

// A playlist of thousands of missing names in a folder whose path is
// thousands of bytes long: the playlist's path is said once, each bad line
// by its number and name, at most kMaxProblemsPerLoad of them and then how
// many more; what the problems take stays a small multiple of the
// playlist's own size, however long the folder's path.
TEST(AudioPaths, ManyBadLinesInADeepFolder)
{
	TempFolder t;
	fs::path deep = t.Path();
	for (int level = 0; level < 16; level++)
		deep /= std::string(230, char('a' + level));
	fs::create_directories(deep);
	const std::string list = (deep / "list.m3u").string();
	ASSERT_GT(list.size(), 3700u);
	std::string text;
	const size_t kLines = 20000;
	for (size_t n = 0; n < kLines; n++)
		text += "gone " + std::to_string(n) + ".wav\n";
	WriteTextFile(list, text);

	const size_t before = qmtest::AllocatedBytes();
	AudioPaths paths = CollectAudioPaths({list});
	const size_t after = qmtest::AllocatedBytes();
	const size_t held = after > before ? after - before : 0;
	EXPECT_TRUE(paths.files.empty());
	ASSERT_EQ(kMaxProblemsPerLoad + 1, paths.problems.size());
	EXPECT_EQ(list + ", line 1: gone 0.wav: No such file or directory", paths.problems[0]);
	EXPECT_EQ("line 2: gone 1.wav: No such file or directory", paths.problems[1]);
	EXPECT_EQ("and " + std::to_string(kLines - kMaxProblemsPerLoad) + " more",
	          paths.problems.back());
	size_t bytes = 0;
	for (const std::string& problem : paths.problems) {
		bytes += problem.size();
		EXPECT_EQ(problem == paths.problems[0], problem.find(list) != std::string::npos);
	}
	EXPECT_LT(bytes, 2 * text.size());
	EXPECT_LT(held, 4 * text.size());
}

// Bad lines of a playlist listed by another are named with their own
// playlist; the outer playlist's lines after them name it again.
TEST(AudioPaths, BadLinesOfNestedPlaylists)
{
	TempFolder t;
	std::string root = t.Path().string();
	WriteTextFile(t.File("inner.m3u"), "x.wav\ny.wav\n");
	WriteTextFile(t.File("outer.m3u"), "a.wav\ninner.m3u\nb.wav\nc.wav\n");
	AudioPaths paths = CollectAudioPaths({root + "/outer.m3u"});
	EXPECT_THAT(paths.problems,
	            ElementsAre(root + "/outer.m3u, line 1: a.wav: No such file or directory",
	                        root + "/inner.m3u, line 1: x.wav: No such file or directory",
	                        "line 2: y.wav: No such file or directory",
	                        root + "/outer.m3u, line 3: b.wav: No such file or directory",
	                        "line 4: c.wav: No such file or directory"));
}

} // namespace
