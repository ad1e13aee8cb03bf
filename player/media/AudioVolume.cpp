#include "AudioVolume.h"

#include <algorithm>
#include <cmath>

const float VolumeLimiter::kCeiling = 0.8912509f; // -1 dBFS
const double VolumeLimiter::kLookAheadSeconds = 0.0015;
const double VolumeLimiter::kReleaseSeconds = 0.1;

float ClampVolume(float volume)
{
	if (std::isnan(volume) || volume < kMinVolume)
		return kMinVolume;
	if (volume > kMaxVolume)
		return kMaxVolume;
	return volume;
}

namespace {

size_t LookAheadFrames(int rate)
{
	return std::max<size_t>(
	    2, size_t(std::lround(std::max(rate, 1) * VolumeLimiter::kLookAheadSeconds)));
}

float Clipped(float value)
{
	if (std::isnan(value))
		return 0.0f;
	return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
}

} // namespace

VolumeLimiter::VolumeLimiter(int channels, int rate)
    : fChannels(std::max(channels, 1)), fLookAhead(LookAheadFrames(rate)),
      fRelease(1.0 - std::exp(-1.0 / (std::max(rate, 1) * kReleaseSeconds))),
      fDelay((fLookAhead - 1) * size_t(fChannels), 0.0f), fMinimum(fLookAhead),
      fEnvelopes(fLookAhead, 1.0), fEnvelopeSum(double(fLookAhead))
{
}

size_t VolumeLimiter::Drain(float* frames, size_t count)
{
	const size_t held = fLookAhead - 1 - std::min(fSinceSound, fLookAhead - 1);
	const size_t drained = std::min(held, count);
	std::fill(frames, frames + count * size_t(fChannels), 0.0f);
	Process(frames, drained, fGain);
	return drained;
}

void VolumeLimiter::Reset()
{
	fSinceSound = fLookAhead;
	std::fill(fDelay.begin(), fDelay.end(), 0.0f);
	fDelayAt = 0;
	fMinimumHead = fMinimumCount = 0;
	fEnvelope = 1.0;
	std::fill(fEnvelopes.begin(), fEnvelopes.end(), 1.0);
	fEnvelopeAt = 0;
	fEnvelopeSum = double(fLookAhead);
}

void VolumeLimiter::Process(float* frames, size_t count, float volume)
{
	const float gain = ClampVolume(volume);
	fGain = gain;
	const size_t channels = size_t(fChannels);
	const size_t delayFrames = fLookAhead - 1;
	for (size_t frame = 0; frame < count; frame++, fFrame++) {
		float* samples = frames + frame * channels;
		// The gain this frame may have at most: 1 up to unity volume, and
		// what brings its highest sample to the ceiling above it.
		float peak = 0.0f;
		for (size_t c = 0; c < channels; c++) {
			float value = samples[c] * gain;
			if (std::isnan(value))
				value = 0.0f;
			samples[c] = value;
			peak = std::max(peak, std::fabs(value));
		}
		fSinceSound = peak > 0.0f ? 0 : fSinceSound + 1;
		const float target = gain > 1.0f && peak > kCeiling ? kCeiling / peak : 1.0f;

		// The smallest target of the last fLookAhead frames, this one
		// included: the one that left the window goes first, so that the
		// ring never holds more than fLookAhead.
		if (fMinimumCount > 0 && fMinimum[fMinimumHead].frame + fLookAhead <= fFrame) {
			fMinimumHead = (fMinimumHead + 1) % fLookAhead;
			fMinimumCount--;
		}
		while (fMinimumCount > 0 &&
		       fMinimum[(fMinimumHead + fMinimumCount - 1) % fLookAhead].gain >= target)
			fMinimumCount--;
		fMinimum[(fMinimumHead + fMinimumCount) % fLookAhead] = Target{fFrame, target};
		fMinimumCount++;
		const double minimum = fMinimum[fMinimumHead].gain;

		// Down at once to the minimum, back up slowly; never above it, so
		// that the mean over the look-ahead is at most every target in it.
		fEnvelope = minimum < fEnvelope ? minimum : fEnvelope + (minimum - fEnvelope) * fRelease;
		fEnvelopeSum += fEnvelope - fEnvelopes[fEnvelopeAt];
		fEnvelopes[fEnvelopeAt] = fEnvelope;
		fEnvelopeAt = (fEnvelopeAt + 1) % fLookAhead;
		if (fEnvelopeAt == 0) {
			// Recomputed once per look-ahead, so that rounding does not pile up.
			fEnvelopeSum = 0;
			for (double value : fEnvelopes)
				fEnvelopeSum += value;
		}
		const float applied = float(std::min(1.0, fEnvelopeSum / double(fLookAhead)));

		// The frame that entered Latency() frames ago goes out with the gain
		// of the look-ahead that covers it.
		float* delayed = fDelay.data() + fDelayAt * channels;
		for (size_t c = 0; c < channels; c++) {
			const float out = delayed[c];
			delayed[c] = samples[c];
			samples[c] = Clipped(out * applied);
		}
		fDelayAt = (fDelayAt + 1) % delayFrames;
	}
}
