// The volume on its way to the device: exact scaling up to unity gain, the
// limiter above it.
#include "AudioVolume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

struct VolumeCase
{
	float volume;
	std::vector<float> in;
	std::vector<float> out;
};

// Frames through a mono limiter at 48 kHz, with enough silence after them to
// push them out, and the delay taken off.
std::vector<float> Limited(const std::vector<float>& in, float volume, int channels = 1)
{
	VolumeLimiter limiter(channels, 48000);
	std::vector<float> samples = in;
	samples.resize(in.size() + limiter.Latency() * size_t(channels), 0.0f);
	limiter.Process(samples.data(), samples.size() / size_t(channels), volume);
	return std::vector<float>(samples.begin() + long(limiter.Latency()) * channels, samples.end());
}

// Up to unity gain, and above it under the ceiling, each sample is the
// volume times the sample; a volume outside 0..2 (or not a number) is
// brought back into it, and samples a float file has outside [-1, 1] are
// clipped.
TEST(AudioVolume, ScalesExactlyUnderTheCeiling)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const VolumeCase cases[] = {
	    {1.0f, {0.5f, -0.25f, 1.0f, -1.0f}, {0.5f, -0.25f, 1.0f, -1.0f}},
	    {0.0f, {0.5f, -0.25f, 1.0f}, {0.0f, 0.0f, 0.0f}},
	    {0.5f, {0.5f, -0.25f, 1.0f}, {0.25f, -0.125f, 0.5f}},
	    {2.0f, {0.25f, -0.25f, 0.4f, -0.375f}, {0.5f, -0.5f, 0.8f, -0.75f}},
	    {5.0f, {0.25f, 0.4f}, {0.5f, 0.8f}},             // clamped to 2
	    {-1.0f, {0.25f, -0.6f}, {0.0f, 0.0f}},           // clamped to 0
	    {nan, {0.25f, -0.6f}, {0.0f, 0.0f}},             // no volume at all
	    {1.0f, {1.5f, -3.0f, nan}, {1.0f, -1.0f, 0.0f}}, // out-of-range input samples
	};
	for (const VolumeCase& c : cases) {
		std::vector<float> samples = Limited(c.in, c.volume);
		ASSERT_EQ(samples.size(), c.out.size());
		for (size_t i = 0; i < samples.size(); i++)
			EXPECT_FLOAT_EQ(samples[i], c.out[i]) << "volume " << c.volume << " sample " << i;
	}
}

struct LimitCase
{
	const char* name;
	double frequency; // Hz; 0 for full-scale steps
	float volume;
	int channels;
};

// Above unity gain nothing reaches full scale, nor passes the ceiling; a
// steady full-scale tone comes out just under the ceiling (within 1 dB),
// and the gain the limiter applies barely moves within it (no distortion
// from the gain following the waveform).
TEST(AudioVolume, LimiterKeepsPeaksUnderTheCeiling)
{
	const LimitCase cases[] = {
	    {"440 Hz sine at 200 %", 440, 2.0f, 1},
	    {"50 Hz sine at 200 %, stereo", 50, 2.0f, 2},
	    {"5 kHz sine at 150 %", 5000, 1.5f, 1},
	    {"full-scale steps at 200 %", 0, 2.0f, 1},
	};
	for (const LimitCase& c : cases) {
		SCOPED_TRACE(c.name);
		const size_t frames = 48000;
		std::vector<float> in(frames * size_t(c.channels));
		for (size_t i = 0; i < frames; i++) {
			float value = c.frequency > 0
			                  ? float(std::sin(2 * M_PI * c.frequency * double(i) / 48000))
			                  : ((i / 300) % 2 == 0 ? 1.0f : -1.0f);
			for (int channel = 0; channel < c.channels; channel++)
				in[i * size_t(c.channels) + size_t(channel)] = value;
		}
		std::vector<float> out = Limited(in, c.volume, c.channels);
		float peak = 0.0f, settledPeak = 0.0f, settledLow = 1.0f;
		for (size_t i = 0; i < out.size(); i++) {
			peak = std::max(peak, std::fabs(out[i]));
			// After the first tenth of a second, the peaks of each
			// period stay together.
			if (i / size_t(c.channels) >= frames / 10 && std::fabs(in[i]) > 0.999f) {
				settledPeak = std::max(settledPeak, std::fabs(out[i]));
				settledLow = std::min(settledLow, std::fabs(out[i]));
			}
		}
		EXPECT_LT(peak, 1.0f);
		EXPECT_LE(peak, VolumeLimiter::kCeiling * 1.0001f);
		EXPECT_GT(20 * std::log10(settledPeak / VolumeLimiter::kCeiling), -1.0);
		EXPECT_GT(20 * std::log10(settledLow / VolumeLimiter::kCeiling), -1.0);
	}
}

TEST(AudioVolume, Clamp)
{
	EXPECT_EQ(ClampVolume(0.7f), 0.7f);
	EXPECT_EQ(ClampVolume(2.5f), kMaxVolume);
	EXPECT_EQ(ClampVolume(-0.1f), kMinVolume);
	EXPECT_EQ(ClampVolume(std::numeric_limits<float>::quiet_NaN()), kMinVolume);
}

} // namespace
