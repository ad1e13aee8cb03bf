/*
 * Limits a volume and applies it to samples in place.
 */
#include "AudioVolume.h"

#include <cmath>

float ClampVolume(float volume)
{
	if (std::isnan(volume) || volume < kMinVolume)
		return kMinVolume;
	if (volume > kMaxVolume)
		return kMaxVolume;
	return volume;
}

void ApplyVolume(float* samples, size_t count, float volume)
{
	const float gain = ClampVolume(volume);
	for (size_t i = 0; i < count; i++) {
		float value = samples[i] * gain;
		// Infinity times a zero gain gives NaN, which both comparisons below would let through.
		if (std::isnan(value))
			value = 0.0f;
		samples[i] = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
	}
}
