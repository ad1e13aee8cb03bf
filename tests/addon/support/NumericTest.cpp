// The add-on's own stand-ins for std::clamp, std::isnan and std::isfinite
// agree with the library on the values that matter: infinities, values
// that are not numbers, the bounds themselves, and the doubles on either
// side of the point where narrowing to float overflows.

#include "Numeric.h"

#include <SupportDefs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

TEST(NumericTest, ClassifiesLikeTheLibrary)
{
	// 2^128 - 2^103, halfway between the largest float and 2^128: it rounds
	// to infinity as a float, the double just below it to the largest float.
	const double overflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
	const double values[] = {0.0,
	                         -0.0,
	                         1.5,
	                         -1e300,
	                         std::numeric_limits<double>::max(),
	                         std::numeric_limits<double>::denorm_min(),
	                         std::numeric_limits<double>::infinity(),
	                         -std::numeric_limits<double>::infinity(),
	                         std::numeric_limits<double>::quiet_NaN(),
	                         static_cast<double>(std::numeric_limits<float>::max()),
	                         overflow,
	                         std::nextafter(overflow, 0.0),
	                         -overflow,
	                         -std::nextafter(overflow, 0.0)};
	for (double value : values) {
		EXPECT_EQ(IsNaN(value), std::isnan(value)) << value;
		// Stored, so that the float is rounded whatever precision the
		// processor computes in.
		volatile float narrowed = static_cast<float>(value);
		EXPECT_EQ(FitsInFloat(value), std::isfinite(static_cast<float>(narrowed))) << value;
	}
}

TEST(NumericTest, ClampsLikeTheLibrary)
{
	const struct
	{
		int32 value;
		int32 low;
		int32 high;
	} cases[] = {
	    {-5, 0, 10}, {0, 0, 10}, {7, 0, 10}, {10, 0, 10}, {11, 0, 10}, {2147483647, 0, 0},
	};
	for (const auto& c : cases)
		EXPECT_EQ(Clamp(c.value, c.low, c.high), std::clamp(c.value, c.low, c.high)) << c.value;
}

} // namespace
