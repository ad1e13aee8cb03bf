// Files in playlists: scanning paths into entries through the media
// library, what GetInfo says of them, and playing them on an audio output
// (SDL's dummy driver, which takes samples in real time).

#include "media/MediaTestFiles.h"

#include "AudioOutput.h"
#include "AudioPlayback.h"
#include "Console.h"
#include "MediaLibrary.h"
#include "PlayerController.h"
#include "Playlist.h"
#include "PlaylistRegistry.h"

#include <FileInfo.h>

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

TestAudio Audio(int format, int rate, int channels, long frames, const char* title = "",
                const char* artist = "")
{
	TestAudio audio;
	audio.format = format;
	audio.rate = rate;
	audio.channels = channels;
	audio.frames = frames;
	audio.title = title;
	audio.artist = artist;
	return audio;
}

class MediaLibraryTest : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(WriteTestAudio(fFolder.File("music/01 Intro.wav"),
		                           Audio(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 2, 44100)));
		ASSERT_TRUE(WriteTestAudio(
		    fFolder.File("music/02 Song.flac"),
		    Audio(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, 24000, "Song", "Band")));
		WriteTextFile(fFolder.File("music/03 Broken.wav"), "not audio");
		WriteTextFile(fFolder.File("music/cover.jpg"), "not audio either");
	}

	TempFolder fFolder;
};

TEST_F(MediaLibraryTest, AFolderGivesItsAudioFilesInOrder)
{
	std::vector<PlaylistEntrySpec> entries;
	std::vector<std::string> problems;
	ASSERT_TRUE(MediaLibrary::Scan(fFolder.File("music"), &entries, &problems));
	ASSERT_EQ(2u, entries.size());
	EXPECT_EQ("01 Intro", entries[0].name);
	EXPECT_EQ(22050.0f, entries[0].rate);
	EXPECT_EQ(44100u, entries[0].frameCount);
	EXPECT_EQ(2, entries[0].channels);
	EXPECT_TRUE(entries[0].isFile);
	EXPECT_EQ(fFolder.File("music/01 Intro.wav"), entries[0].path);
	EXPECT_GT(entries[0].size, 44100 * 4 - 1);
	EXPECT_EQ("Band - Song", entries[1].name);
	EXPECT_EQ(48000.0f, entries[1].rate);
	EXPECT_EQ(24000u, entries[1].frameCount);
	ASSERT_EQ(1u, problems.size());
	EXPECT_EQ(0u, problems[0].find(fFolder.File("music/03 Broken.wav") + ": ")) << problems[0];

	entries.clear();
	problems.clear();
	EXPECT_FALSE(MediaLibrary::Scan(fFolder.File("nothing-here"), &entries, &problems));
	EXPECT_EQ(1u, problems.size());
}

TEST_F(MediaLibraryTest, TheConsoleAddsFilesAndGetInfoDescribesThem)
{
	PlayerController controller;
	Console console(&controller, BMessenger());
	MediaLibrary media;
	media.AttachTo(console);
	PlaylistPtr handle = PlaylistRegistry::Default().Create("files");
	Playlist* playlist = PlaylistRegistry::Cast(handle);
	std::string p = std::to_string(playlist->ID());

	std::string reply;
	console.Execute("add " + p + " " + fFolder.File("music"), &reply);
	EXPECT_EQ("1 2\nproblem: " + fFolder.File("music/03 Broken.wav"),
	          reply.substr(0, reply.find(": ", reply.find("problem: ") + 9)));
	EXPECT_EQ("ok\n", reply.substr(reply.size() - 3));
	console.Execute("add " + p + " " + fFolder.File("music/03 Broken.wav"), &reply);
	EXPECT_EQ(0u, reply.find("error: " + fFolder.File("music/03 Broken.wav") + ": ")) << reply;

	ASSERT_TRUE(playlist->Lock());
	file_info info;
	EXPECT_EQ(B_OK, playlist->GetInfo(1, &info));
	EXPECT_EQ(22050.0f, info.rate);
	EXPECT_EQ(44100u, info.frame_count);
	EXPECT_EQ(2, info.channels);
	EXPECT_EQ(int64(std::filesystem::file_size(fFolder.File("music/01 Intro.wav"))), info.size);
	EXPECT_STREQ(fFolder.File("music/01 Intro.wav").c_str(), info.path);
	playlist->Unlock();

	// A file that went since it was added has no rate and no length.
	std::filesystem::remove(fFolder.File("music/01 Intro.wav"));
	ASSERT_TRUE(playlist->Lock());
	EXPECT_NE(B_OK, playlist->GetInfo(1, &info));
	EXPECT_EQ(0.0f, info.rate);
	EXPECT_EQ(0u, info.frame_count);
	playlist->Unlock();
	PlaylistRegistry::Default().Delete(playlist->ID());
}

// The playback that started last owns the output; one that lost it goes on
// on the clock from where it was.
TEST_F(MediaLibraryTest, PlaybackOnTheOutput)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	AudioOutput output;
	AudioOutput::Options options;
	options.allowDummyDriver = true;
	std::string error;
	ASSERT_TRUE(output.Open(options, &error)) << error;

	ASSERT_TRUE(WriteTestAudio(fFolder.File("long.wav"),
	                           Audio(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 8000 * 60)));
	AudioPlayback first(output, fFolder.File("long.wav"));
	first.SetVolume(0.5f);
	first.Start();
	EXPECT_TRUE(first.IsRunning());
	EXPECT_EQ(0.5f, output.Volume());
	ASSERT_TRUE(WaitUntil([&]() { return first.Position() > 0.05; }))
	    << "watchdog: the output did not play";

	first.Seek(30);
	EXPECT_GE(first.Position(), 30.0);
	first.Pause();
	EXPECT_FALSE(first.IsRunning());
	double paused = first.Position();

	AudioPlayback second(output, fFolder.File("long.wav"));
	second.Start();
	ASSERT_TRUE(WaitUntil([&]() { return second.Position() > 0.05; }));
	EXPECT_EQ(paused, first.Position());
	EXPECT_FALSE(first.IsRunning());

	// The first takes the output back from where it stood.
	first.Start();
	EXPECT_TRUE(first.IsRunning());
	EXPECT_GE(first.Position(), paused);
	EXPECT_LT(second.Position(), 1.0);
	output.Close();
}

TEST_F(MediaLibraryTest, AFileTheOutputCannotOpenPlaysOnTheClock)
{
	AudioOutput closed;
	AudioPlayback playback(closed, fFolder.File("music/01 Intro.wav"));
	playback.Start();
	EXPECT_TRUE(playback.IsRunning());
	ASSERT_TRUE(WaitUntil([&]() { return playback.Position() > 0.001; }));
	playback.Pause();
	EXPECT_FALSE(playback.IsRunning());
	playback.Seek(1.5);
	EXPECT_EQ(1.5, playback.Position());
}

} // namespace
