// Playback through SDL2 on its "dummy" driver, which takes samples from the
// callback in real time without sound hardware: position, seek, pause, volume
// on the way to the device, and the end of a file.
#include "AudioOutput.h"
#include "MediaTestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using testing::HasSubstr;

namespace {

class AudioOutputTest : public testing::Test
{
protected:
	void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }

	void OpenDummy(int rate = 48000)
	{
		AudioOutput::Options options;
		options.allowDummyDriver = true;
		options.rate = rate;
		options.bufferFrames = 512;
		std::string error;
		ASSERT_TRUE(fOutput.Open(options, &error)) << error;
		ASSERT_EQ(fOutput.DriverName(), "dummy");
	}

	std::string Tone(const std::string& name, int format, int rate, int channels, double seconds)
	{
		std::string path = fFolder.File(name);
		TestAudio audio{format, rate, channels, long(seconds * rate), "", "", nullptr};
		EXPECT_TRUE(WriteTestAudio(path, audio)) << path;
		return path;
	}

	TempFolder fFolder;
	AudioOutput fOutput;
};

// Collects the ends reported through the end callback.
struct EndRecorder
{
	std::mutex lock;
	std::vector<uint64_t> tracks;
	std::vector<std::thread::id> threads;

	AudioOutput::EndCallback Callback()
	{
		return [this](uint64_t track) {
			std::lock_guard<std::mutex> guard(lock);
			tracks.push_back(track);
			threads.push_back(std::this_thread::get_id());
		};
	}
	size_t Count()
	{
		std::lock_guard<std::mutex> guard(lock);
		return tracks.size();
	}
};

// Without an explicit allowance the dummy driver counts as no output, so a
// host falls back to its own clock; the error says why in one line.
TEST_F(AudioOutputTest, DummyDriverIsNoOutputUnlessAllowed)
{
	std::string error;
	EXPECT_FALSE(fOutput.Open(AudioOutput::Options(), &error));
	EXPECT_THAT(error, HasSubstr("no audio output device"));
	EXPECT_THAT(error, HasSubstr("dummy"));
	EXPECT_EQ(error.find('\n'), std::string::npos);
	EXPECT_FALSE(fOutput.IsOpen());

	std::string path = Tone("a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 0.1);
	EXPECT_FALSE(fOutput.Start(path, 0, &error));
	EXPECT_THAT(error, HasSubstr("not open"));
	EXPECT_EQ(fOutput.Position(), 0.0);
}

// The position grows with the frames the device takes (here through a rate
// conversion, 22050 to 48000), a seek moves it, and at the end the callback
// reports the track once, on a thread of the output's own, and the position
// is the length.
TEST_F(AudioOutputTest, PositionAdvancesSeeksAndEnds)
{
	OpenDummy(48000);
	EXPECT_EQ(fOutput.DeviceRate(), 48000);
	EndRecorder ends;
	fOutput.SetEndCallback(ends.Callback());
	std::string path = Tone("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 1.0);

	std::string error;
	ASSERT_TRUE(fOutput.Start(path, 0, &error)) << error;
	EXPECT_DOUBLE_EQ(fOutput.Duration(), 1.0);
	uint64_t track = fOutput.Track();
	EXPECT_NE(track, 0u);
	ASSERT_TRUE(WaitUntil([&] { return fOutput.Position() >= 0.1; }));
	EXPECT_LT(fOutput.Position(), 1.0);
	EXPECT_FALSE(fOutput.HasEnded());

	ASSERT_TRUE(fOutput.Seek(0.7));
	double afterSeek = fOutput.Position();
	EXPECT_GE(afterSeek, 0.7);
	EXPECT_LT(afterSeek, 1.0);
	ASSERT_TRUE(WaitUntil([&] { return fOutput.Position() > afterSeek; }));

	ASSERT_TRUE(WaitUntil([&] { return ends.Count() >= 1; }));
	EXPECT_TRUE(fOutput.HasEnded());
	EXPECT_DOUBLE_EQ(fOutput.Position(), 1.0);
	uint64_t callbacks = fOutput.DeviceCallbacks();
	ASSERT_TRUE(WaitUntil([&] { return fOutput.DeviceCallbacks() >= callbacks + 3; }));
	std::lock_guard<std::mutex> guard(ends.lock);
	EXPECT_EQ(ends.tracks, std::vector<uint64_t>{track});
	EXPECT_NE(ends.threads[0], std::this_thread::get_id());
}

// A start offset is where the position begins; while paused the device keeps
// running but the position stands still; after Resume it moves on.
TEST_F(AudioOutputTest, StartOffsetAndPause)
{
	OpenDummy();
	std::string path = Tone("long.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 3.0);
	std::string error;
	ASSERT_TRUE(fOutput.Start(path, 1.5, &error)) << error;
	EXPECT_GE(fOutput.Position(), 1.5);
	ASSERT_TRUE(WaitUntil([&] { return fOutput.Position() > 1.55; }));

	fOutput.Pause();
	EXPECT_TRUE(fOutput.IsPaused());
	double paused = fOutput.Position();
	uint64_t callbacks = fOutput.DeviceCallbacks();
	ASSERT_TRUE(WaitUntil([&] { return fOutput.DeviceCallbacks() >= callbacks + 5; }));
	EXPECT_EQ(fOutput.Position(), paused);

	fOutput.Resume();
	EXPECT_FALSE(fOutput.IsPaused());
	ASSERT_TRUE(WaitUntil([&] { return fOutput.Position() > paused; }));

	// Offsets beyond either end are clamped.
	ASSERT_TRUE(fOutput.Start(path, 99.0, &error));
	EXPECT_DOUBLE_EQ(fOutput.Position(), 3.0);
	ASSERT_TRUE(fOutput.Start(path, -4.0, &error));
	EXPECT_LT(fOutput.Position(), 1.0);
}

// The samples that reach the device carry the volume, exactly while they stay
// under the limiter's ceiling, and a change is heard within the next device
// buffer (after the limiter's look-ahead of a millisecond or two).
TEST_F(AudioOutputTest, VolumeAppliedToDeliveredSamples)
{
	OpenDummy(44100);
	ASSERT_EQ(fOutput.DeviceChannels(), 2);
	std::string path = fFolder.File("dc.wav");
	ASSERT_TRUE(WriteTestAudio(
	    path, TestAudio{SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, 44100 * 5, "", "",
	                    [](long, int channel) { return channel == 0 ? 0.25f : -0.375f; }}));

	struct Seen
	{
		float left;
		float right;
	};
	std::mutex lock;
	std::vector<Seen> seen; // the distinct frames, in the order they first came
	size_t frames = 0;
	fOutput.SetSampleTap([&](const float* samples, size_t count, int channels) {
		std::lock_guard<std::mutex> guard(lock);
		for (size_t i = 0; i + 1 < count; i += size_t(channels)) {
			Seen frame{samples[i], samples[i + 1]};
			// The silence before the file's first frame is left out.
			if (seen.empty() && frame.left == 0 && frame.right == 0)
				continue;
			if (seen.empty() || seen.back().left != frame.left || seen.back().right != frame.right)
				seen.push_back(frame);
			frames++;
		}
	});
	auto framesSeen = [&] {
		std::lock_guard<std::mutex> guard(lock);
		return frames;
	};

	fOutput.SetVolume(2.0f);
	EXPECT_EQ(fOutput.Volume(), 2.0f);
	std::string error;
	ASSERT_TRUE(fOutput.Start(path, 0, &error)) << error;
	ASSERT_TRUE(WaitUntil([&] { return framesSeen() >= 2048; }));
	fOutput.SetVolume(0.5f);
	size_t mark = framesSeen();
	ASSERT_TRUE(WaitUntil([&] { return framesSeen() >= mark + 2048; }));
	fOutput.SetVolume(0.0f);
	mark = framesSeen();
	ASSERT_TRUE(WaitUntil([&] { return framesSeen() >= mark + 2048; }));
	fOutput.SetVolume(7.0f);
	EXPECT_EQ(fOutput.Volume(), 2.0f);
	fOutput.SetSampleTap(nullptr);

	std::lock_guard<std::mutex> guard(lock);
	ASSERT_GE(seen.size(), 3u);
	EXPECT_EQ(seen[0].left, 0.5f);
	EXPECT_EQ(seen[0].right, -0.75f);
	EXPECT_EQ(seen[1].left, 0.125f);
	EXPECT_EQ(seen[1].right, -0.1875f);
	EXPECT_EQ(seen[2].left, 0.0f);
	EXPECT_EQ(seen[2].right, 0.0f);
}

// At 200 % a full-scale sine reaches the device with no sample at full
// scale, its peaks within 1 dB of the limiter's ceiling.
TEST_F(AudioOutputTest, TwiceTheVolumeIsLimitedUnderFullScale)
{
	OpenDummy(48000);
	std::string path = fFolder.File("sine.wav");
	ASSERT_TRUE(WriteTestAudio(path, TestAudio{SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 48000, "",
	                                           "", [](long frame, int) {
		                                           return float(
		                                               std::sin(2 * M_PI * 440 * frame / 48000.0));
	                                           }}));
	std::mutex lock;
	std::vector<float> played;
	fOutput.SetSampleTap([&](const float* samples, size_t count, int) {
		std::lock_guard<std::mutex> guard(lock);
		played.insert(played.end(), samples, samples + count);
	});
	fOutput.SetVolume(2.0f);
	std::string error;
	ASSERT_TRUE(fOutput.Start(path, 0, &error)) << error;
	ASSERT_TRUE(WaitUntil([&] {
		std::lock_guard<std::mutex> guard(lock);
		return played.size() >= 2 * 24000;
	}));
	fOutput.SetSampleTap(nullptr);

	std::lock_guard<std::mutex> guard(lock);
	float peak = 0.0f, settled = 0.0f;
	for (size_t i = 0; i < played.size(); i++) {
		peak = std::max(peak, std::fabs(played[i]));
		if (i >= 2 * 4800)
			settled = std::max(settled, std::fabs(played[i]));
	}
	EXPECT_LT(peak, 1.0f);
	EXPECT_LE(peak, VolumeLimiter::kCeiling * 1.0001f);
	EXPECT_GT(20 * std::log10(settled / VolumeLimiter::kCeiling), -1.0);
}

struct FormatCase
{
	const char* name;
	int format;
	int rate;
	int channels;
};

// Each container libsndfile writes plays to its end, with or without a rate
// conversion, and the end callback may start the next file at once.
TEST_F(AudioOutputTest, FilesPlayToTheEndOneAfterAnother)
{
	OpenDummy(48000);
	const FormatCase cases[] = {
	    {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 22050, 1},
	    {"b.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2},
	    {"c.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2},
	};
	std::vector<std::string> paths;
	for (const FormatCase& c : cases)
		paths.push_back(Tone(c.name, c.format, c.rate, c.channels, 0.15));

	std::mutex lock;
	std::vector<uint64_t> ended;
	std::vector<std::string> startErrors;
	size_t next = 1;
	fOutput.SetEndCallback([&](uint64_t track) {
		std::lock_guard<std::mutex> guard(lock);
		ended.push_back(track);
		EXPECT_DOUBLE_EQ(fOutput.Position(), fOutput.Duration());
		if (next < paths.size()) {
			std::string error;
			if (!fOutput.Start(paths[next++], 0, &error))
				startErrors.push_back(error);
		}
	});
	std::string error;
	ASSERT_TRUE(fOutput.Start(paths[0], 0, &error)) << error;
	ASSERT_TRUE(WaitUntil([&] {
		std::lock_guard<std::mutex> guard(lock);
		return ended.size() == paths.size();
	}));
	fOutput.SetEndCallback(nullptr);

	std::lock_guard<std::mutex> guard(lock);
	EXPECT_TRUE(startErrors.empty());
	EXPECT_EQ(ended.size(), paths.size());
	for (size_t i = 1; i < ended.size(); i++)
		EXPECT_GT(ended[i], ended[i - 1]);
	EXPECT_TRUE(fOutput.HasEnded());
}

// A file that cannot be played leaves the current one playing; Stop drops
// it; Close and a fresh Open work.
TEST_F(AudioOutputTest, FailedStartStopAndReopen)
{
	OpenDummy();
	std::string good = Tone("good.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 2.0);
	std::string bad = fFolder.File("bad.wav");
	WriteTextFile(bad, "no audio here");
	std::string error;
	ASSERT_TRUE(fOutput.Start(good, 0, &error)) << error;
	uint64_t track = fOutput.Track();

	for (const std::string& path : {bad, fFolder.File("missing.flac"), fFolder.Path().string()}) {
		EXPECT_FALSE(fOutput.Start(path, 0, &error)) << path;
		EXPECT_FALSE(error.empty());
		EXPECT_EQ(error.find('\n'), std::string::npos);
		EXPECT_EQ(fOutput.Track(), track);
	}
	double before = fOutput.Position();
	ASSERT_TRUE(WaitUntil([&] { return fOutput.Position() > before; }));

	fOutput.Stop();
	EXPECT_FALSE(fOutput.HasTrack());
	EXPECT_EQ(fOutput.Track(), 0u);
	EXPECT_EQ(fOutput.Position(), 0.0);
	EXPECT_FALSE(fOutput.Seek(1.0));

	fOutput.Close();
	EXPECT_FALSE(fOutput.IsOpen());
	EXPECT_EQ(fOutput.DriverName(), "");
	OpenDummy();
	ASSERT_TRUE(fOutput.Start(good, 1.0, &error)) << error;
	ASSERT_TRUE(WaitUntil([&] { return fOutput.Position() > 1.0; }));
}

// A file started in the background is the output's track at once, at the
// position asked for; it plays once the output's thread has opened it, from
// where a seek meanwhile moved it. A file that cannot be opened is dropped.
TEST_F(AudioOutputTest, StartInBackgroundOpensOnTheOutputsThread)
{
	OpenDummy();
	std::string good = Tone("good.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 4.0);
	uint64_t track = fOutput.StartInBackground(good, 1.0);
	ASSERT_NE(track, 0u);
	EXPECT_EQ(fOutput.Track(), track);
	EXPECT_TRUE(fOutput.Seek(2.0));
	EXPECT_GE(fOutput.Position(), 2.0);
	ASSERT_TRUE(WaitUntil([&] { return fOutput.HasTrack(); }));
	EXPECT_EQ(fOutput.Track(), track);
	ASSERT_TRUE(WaitUntil([&] { return fOutput.Position() > 2.05; }));
	EXPECT_LT(fOutput.Position(), 3.5);

	uint64_t missing = fOutput.StartInBackground(fFolder.File("missing.wav"), 0);
	EXPECT_NE(missing, 0u);
	EXPECT_TRUE(WaitUntil([&] { return fOutput.Track() == 0; }));
	// Stopped before it was opened, a file is not played.
	fOutput.StartInBackground(good, 0);
	fOutput.Stop();
	EXPECT_EQ(fOutput.Track(), 0u);
	fOutput.Close();
	EXPECT_EQ(fOutput.StartInBackground(good, 0), 0u);
}

// With the drivers SDL picks by itself the output either opens a real device
// or says in one line that there is none; either way nothing hangs and a host
// can tell whether to fall back to its clock.
TEST(AudioOutputDefaultDriver, OpensOrReportsNoOutput)
{
	unsetenv("SDL_AUDIODRIVER");
	AudioOutput output;
	std::string error;
	bool open = output.Open(AudioOutput::Options(), &error);
	EXPECT_EQ(open, output.IsOpen());
	if (open) {
		EXPECT_NE(output.DriverName(), "dummy");
		EXPECT_GT(output.DeviceRate(), 0);
	} else {
		EXPECT_THAT(error, HasSubstr("no audio output"));
		EXPECT_EQ(error.find('\n'), std::string::npos);
	}
	output.Close();
	EXPECT_FALSE(output.IsOpen());
}

} // namespace

namespace {

// On a real output (the tests' ALSA null device), a file whose header claims
// more channels than the device's converter takes is refused in one line,
// and the file playing goes on: SDL narrows the count to 8 bits, so 256
// would have become 0 and divided by it in the audio thread.
TEST(AudioOutputDefaultDriver, RefusesChannelCountsTheOutputCannotTake)
{
	unsetenv("SDL_AUDIODRIVER");
	TempFolder folder;
	AudioOutput output;
	std::string error;
	ASSERT_TRUE(output.Open(AudioOutput::Options(), &error)) << error;
	ASSERT_EQ(output.DriverName(), "alsa");
	std::string good = folder.File("good.wav");
	WriteWavByHand(good, 2, 48000, 48000 * 30);
	ASSERT_TRUE(output.Start(good, 0, &error)) << error;
	uint64_t track = output.Track();

	struct Case
	{
		int channels;
		bool plays;
	};
	for (Case c : {Case{256, false}, Case{1024, false}, Case{9, false}, Case{8, true}}) {
		SCOPED_TRACE(c.channels);
		std::string path = folder.File(std::to_string(c.channels) + ".wav");
		WriteWavByHand(path, c.channels, 48000, 4800);
		EXPECT_EQ(output.Start(path, 0, &error), c.plays);
		if (!c.plays) {
			EXPECT_EQ(error, std::to_string(c.channels) + " channels; at most 8 can be played");
			EXPECT_EQ(output.Track(), track);
		}
		uint64_t callbacks = output.DeviceCallbacks();
		EXPECT_TRUE(WaitUntil([&] { return output.DeviceCallbacks() > callbacks + 2; }));
	}

	// Started in the background (as a playlist does, holding its lock), such
	// a file is dropped once the output's thread has looked at it.
	uint64_t wide = output.StartInBackground(folder.File("256.wav"), 0);
	EXPECT_NE(wide, 0u);
	EXPECT_TRUE(WaitUntil([&] { return output.Track() != wide; }));
	EXPECT_EQ(output.Track(), 0u);
	output.Close();
}

} // namespace
