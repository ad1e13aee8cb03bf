// Expanding files, folders and playlist files into the list of audio files,
// before anything is decoded.
#include "AudioPaths.h"
#include "MediaTestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
	ASSERT_EQ(paths.problems.size(), 1u);
	EXPECT_THAT(paths.problems[0], HasSubstr(root + "/lists/missing.wav: "));
	EXPECT_THAT(paths.problems[0], HasSubstr("mix.m3u8"));
	EXPECT_EQ(paths.problems[0].find('\n'), std::string::npos);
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
	EXPECT_THAT(paths.problems[1], HasSubstr("a.m3u: playlist lists itself"));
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
