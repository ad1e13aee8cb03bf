#ifndef QUILLMERE_MEDIA_AUDIO_VOLUME_H
#define QUILLMERE_MEDIA_AUDIO_VOLUME_H

#include <cstddef>

// The lowest and highest volume a player sets: 0 is silence, 1 the file as it
// is, 2 twice its amplitude.
const float kMinVolume = 0.0f;
const float kMaxVolume = 2.0f;

// Brings a requested volume into [kMinVolume, kMaxVolume]; NaN gives 0.
float ClampVolume(float volume);

// Multiplies count float samples by the volume (clamped first) and clips each
// to [-1, 1], the range the audio device plays, so that a raised volume
// saturates instead of wrapping or reaching the device out of range.
void ApplyVolume(float* samples, size_t count, float volume);

#endif
