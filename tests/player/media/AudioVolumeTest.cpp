// Volume applied to float samples on their way to the device.
#include "AudioVolume.h"

#include <gtest/gtest.h>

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

// Scaling by the volume, clipping to the device's range, and a volume outside
// 0..2 (or not a number) brought back into it.
TEST(AudioVolume, ScalesAndClips)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const VolumeCase cases[] = {
	    {1.0f, {0.5f, -0.25f, 1.0f, -1.0f}, {0.5f, -0.25f, 1.0f, -1.0f}},
	    {0.0f, {0.5f, -0.25f, 1.0f}, {0.0f, 0.0f, 0.0f}},
	    {0.5f, {0.5f, -0.25f, 1.0f}, {0.25f, -0.125f, 0.5f}},
	    {2.0f, {0.25f, -0.25f, 0.6f, -0.75f}, {0.5f, -0.5f, 1.0f, -1.0f}},
	    {5.0f, {0.25f, 0.6f}, {0.5f, 1.0f}},             // clamped to 2
	    {-1.0f, {0.25f, -0.6f}, {0.0f, 0.0f}},           // clamped to 0
	    {nan, {0.25f, -0.6f}, {0.0f, 0.0f}},             // no volume at all
	    {1.0f, {1.5f, -3.0f, nan}, {1.0f, -1.0f, 0.0f}}, // out-of-range input samples
	};
	for (const VolumeCase& c : cases) {
		std::vector<float> samples = c.in;
		ApplyVolume(samples.data(), samples.size(), c.volume);
		ASSERT_EQ(samples.size(), c.out.size());
		for (size_t i = 0; i < samples.size(); i++)
			EXPECT_FLOAT_EQ(samples[i], c.out[i]) << "volume " << c.volume << " sample " << i;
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
