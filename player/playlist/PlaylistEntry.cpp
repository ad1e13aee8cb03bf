#include "PlaylistEntry.h"

#include <cmath>
#include <limits>

PlaylistEntrySpec PlaylistEntrySpec::Virtual(const std::string& name, double seconds)
{
	const float kRate = 44100;
	// A frame count is 32 bits wide: about 27 hours at 44.1 kHz.
	const double maxSeconds = std::numeric_limits<uint32>::max() / double(kRate);
	if (!(seconds > 0))
		seconds = 0;
	if (seconds > maxSeconds)
		seconds = maxSeconds;

	PlaylistEntrySpec entry;
	entry.name = name;
	entry.rate = kRate;
	entry.frameCount = uint32(std::llround(seconds * kRate));
	return entry;
}
