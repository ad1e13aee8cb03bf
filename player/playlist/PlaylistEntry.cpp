#include "PlaylistEntry.h"

#include <cmath>
#include <limits>

namespace {

const float kVirtualRate = 44100;

} // namespace

double PlaylistEntrySpec::MaxVirtualSeconds()
{
	return std::numeric_limits<uint32>::max() / double(kVirtualRate);
}

PlaylistEntrySpec PlaylistEntrySpec::Virtual(const std::string& name, double seconds)
{
	const float kRate = kVirtualRate;
	const double maxSeconds = MaxVirtualSeconds();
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
