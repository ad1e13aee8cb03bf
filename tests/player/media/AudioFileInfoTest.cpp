// Reading rates, lengths, channels, formats and tags of audio files, and the
// names a playlist shows for them.
#include "AudioFileInfo.h"
#include "MediaTestFiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>

namespace {

struct InfoCase
{
	const char* name;
	int format;
	int rate;
	int channels;
	long frames;
	const char* title;
	const char* artist;
	const char* formatName;
};

class AudioFileInfoTest : public testing::TestWithParam<InfoCase>
{
};

// libsndfile's own header values come back for every container it writes,
// tags included, and nothing is decoded to get them.
TEST_P(AudioFileInfoTest, ReadsHeaderAndTags)
{
	const InfoCase& c = GetParam();
	TempFolder folder;
	std::string path = folder.File(c.name);
	TestAudio audio{c.format, c.rate, c.channels, c.frames, c.title, c.artist, nullptr};
	ASSERT_TRUE(WriteTestAudio(path, audio)) << path;

	std::string error = "stale";
	AudioFileInfo info = ReadAudioFileInfo(path, &error);
	ASSERT_TRUE(info.valid) << error;
	EXPECT_TRUE(error.empty());
	EXPECT_EQ(info.sampleRate, c.rate);
	EXPECT_EQ(info.channels, c.channels);
	EXPECT_EQ(info.frames, c.frames);
	EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.format & SF_FORMAT_TYPEMASK);
	EXPECT_NE(info.formatName.find(c.formatName), std::string::npos) << info.formatName;
	EXPECT_FALSE(info.encodingName.empty());
	EXPECT_EQ(info.title, c.title);
	EXPECT_EQ(info.artist, c.artist);
	EXPECT_DOUBLE_EQ(info.Seconds(), double(c.frames) / c.rate);
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioFileInfoTest,
                         testing::Values(InfoCase{"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                  44100, 2, 22050, "Tone", "Lab", "WAV"},
                                         InfoCase{"untagged.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                                  8000, 1, 800, "", "", "WAV"},
                                         InfoCase{"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                                  48000, 1, 12000, "Flac Tone", "", "FLAC"},
                                         InfoCase{"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS,
                                                  22050, 2, 11025, "Vorbis Tone", "Xiph", "OGG"}),
                         [](const testing::TestParamInfo<InfoCase>& info) {
	                         std::string name = info.param.name;
	                         for (char& c : name)
		                         if (c == '.')
			                         c = '_';
	                         return name;
                         });

// A file libsndfile cannot read is reported in one line and nothing else.
TEST(AudioFileInfo, UnreadableFilesGiveOneLineErrors)
{
	TempFolder folder;
	std::string garbage = folder.File("garbage.wav");
	WriteTextFile(garbage, "this is not a RIFF file, just text\n");
	std::string empty = folder.File("empty.flac");
	WriteTextFile(empty, "");
	std::string sub = folder.File("sub/x.wav");
	WriteTextFile(sub, "x");

	for (const std::string& path :
	     {garbage, empty, folder.File("missing.ogg"), folder.Path().string() + "/sub"}) {
		std::string error;
		AudioFileInfo info = ReadAudioFileInfo(path, &error);
		EXPECT_FALSE(info.valid) << path;
		EXPECT_FALSE(error.empty()) << path;
		EXPECT_EQ(error.find('\n'), std::string::npos) << error;
		EXPECT_EQ(info.sampleRate, 0);
		// Passing no error pointer is allowed.
		EXPECT_FALSE(ReadAudioFileInfo(path, nullptr).valid);
	}
}

// Tags are trimmed: a tag of spaces counts as absent.
TEST(AudioFileInfo, BlankTagsAreAbsent)
{
	TempFolder folder;
	std::string path = folder.File("blank.wav");
	ASSERT_TRUE(WriteTestAudio(path, TestAudio{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 441,
	                                           "  Padded  ", "   ", nullptr}));
	AudioFileInfo info = ReadAudioFileInfo(path, nullptr);
	ASSERT_TRUE(info.valid);
	EXPECT_EQ(info.title, "Padded");
	EXPECT_EQ(info.artist, "");
	EXPECT_EQ(AudioDisplayName(path, info), "Padded");
}

struct NameCase
{
	const char* path;
	const char* title;
	const char* artist;
	const char* fromFile;
	const char* withTags;
};

// The name from the file comes first; tags, once read, replace it.
TEST(AudioFileInfo, DisplayNames)
{
	const NameCase cases[] = {
	    {"/music/01 Intro.flac", "", "", "01 Intro", "01 Intro"},
	    {"/music/01 Intro.flac", "Intro", "", "01 Intro", "Intro"},
	    {"/music/01 Intro.flac", "Intro", "The Band", "01 Intro", "The Band - Intro"},
	    {"/music/01 Intro.flac", "", "The Band", "01 Intro", "01 Intro"},
	    {"relative/no extension", "", "", "no extension", "no extension"},
	    {"two.dots.tar.wav", "", "", "two.dots.tar", "two.dots.tar"},
	    {"/music/.hidden", "", "", ".hidden", ".hidden"},
	};
	for (const NameCase& c : cases) {
		AudioFileInfo info;
		info.valid = true;
		info.title = c.title;
		info.artist = c.artist;
		EXPECT_EQ(AudioDisplayName(c.path), c.fromFile) << c.path;
		EXPECT_EQ(AudioDisplayName(c.path, info), c.withTags) << c.path << " " << c.title;
	}
}

} // namespace
