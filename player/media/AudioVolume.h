#ifndef QUILLMERE_MEDIA_AUDIO_VOLUME_H
#define QUILLMERE_MEDIA_AUDIO_VOLUME_H

#include <cstddef>
#include <vector>

// The lowest and highest volume a player sets: 0 is silence, 1 the file as it
// is, 2 twice its amplitude.
const float kMinVolume = 0.0f;
const float kMaxVolume = 2.0f;

// Brings a requested volume into [kMinVolume, kMaxVolume]; NaN gives 0.
float ClampVolume(float volume);

// Applies the volume to interleaved float frames on their way to the device.
// Up to unity gain each sample is multiplied by the volume and nothing else
// (samples a float file has outside [-1, 1] are clipped to it). Above unity
// gain a look-ahead peak limiter keeps every sample at or under kCeiling: the
// gain comes down smoothly over the look-ahead before a peak that would pass
// the ceiling, so the peak arrives already lowered, and goes back up slowly
// after it (kReleaseSeconds), which keeps the reduction from following the
// waveform and distorting it. The frames come out delayed by Latency()
// frames, at every volume, so that a change of volume across unity neither
// drops nor repeats a sample.
//
// Threads: one thread at a time (the device's audio thread).
class VolumeLimiter
{
public:
	// The highest sample level the limiter lets through: 1 dB under full scale.
	static const float kCeiling;
	static const double kLookAheadSeconds;
	static const double kReleaseSeconds;

	VolumeLimiter(int channels, int rate);

	// Scales count frames in place by the volume (clamped first), limited
	// above unity gain.
	void Process(float* frames, size_t count, float volume);

	// Writes the frames still held back (from the last frames that were not
	// silent) at the start of `count` frames, and silence after them: what
	// the device plays once nothing more comes (paused), so that the end
	// of what played is not lost. Returns how many were held back.
	size_t Drain(float* frames, size_t count);
	// Forgets the frames held back (a new track starts with silence, not
	// with the end of the one before) and the gain reduction.
	void Reset();

	// Frames between a frame going in and coming out.
	size_t Latency() const { return fLookAhead - 1; }
	int Channels() const { return fChannels; }

private:
	const int fChannels;
	const size_t fLookAhead;
	const double fRelease; // the share of the distance back to 1 regained per frame

	// The scaled frames waiting to go out, Latency() of them, in a ring.
	std::vector<float> fDelay;
	size_t fDelayAt = 0;
	// The smallest target gain of the last fLookAhead frames: a ring of
	// (frame, gain) pairs whose gains rise from the oldest on.
	struct Target
	{
		unsigned long long frame;
		float gain;
	};
	std::vector<Target> fMinimum;
	size_t fMinimumHead = 0, fMinimumCount = 0;
	unsigned long long fFrame = 0;
	// The envelope (that minimum with its slow release) and its mean over
	// the last fLookAhead frames, which is the gain applied.
	double fEnvelope = 1.0;
	std::vector<double> fEnvelopes;
	size_t fEnvelopeAt = 0;
	double fEnvelopeSum;
	float fGain = 1.0f;     // the volume of the last Process
	size_t fSinceSound = 0; // frames since the last one that was not silent
};

#endif
