#include "BarInput.h"

#include "Numeric.h"

namespace {

// The int32 range, written out: the platform's headers have no INT32_MAX.
const int32 kLargestInt32 = 2147483647;
const int32 kSmallestInt32 = -kLargestInt32 - 1;

} // namespace

BRect BarHitBand(BRect bounds)
{
	return BRect(bounds.left, bounds.bottom - 19, bounds.right - 2, bounds.bottom - 5);
}

int32 BarTruncate(double value)
{
	if (IsNaN(value))
		return 0;
	if (value >= 2147483647.0)
		return kLargestInt32;
	if (value <= -2147483648.0)
		return kSmallestInt32;
	return static_cast<int32>(value);
}
