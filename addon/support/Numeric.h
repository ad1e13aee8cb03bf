#ifndef SUPPORT_NUMERIC_H
#define SUPPORT_NUMERIC_H

// Small numeric helpers in place of what later C++ libraries offer
// (std::clamp, std::isnan, std::isfinite) and the platform's C++98 library
// lacks.

// value, or the nearer bound when it lies outside [low, high].
template <typename T> inline T Clamp(T value, T low, T high)
{
	if (value < low)
		return low;
	if (high < value)
		return high;
	return value;
}

// Only a value that is not a number differs from itself.
inline bool IsNaN(double value)
{
	return value != value;
}

// Whether value, narrowed to a float, stays finite: its magnitude lies
// below 2^128 - 2^103, halfway between the largest float and 2^128, from
// where rounding goes to infinity. It is decided in double because a float
// result may be kept at a higher precision until it is stored (on the x87),
// where testing the float would miss the overflow. A value that is not a
// number does not fit.
inline bool FitsInFloat(double value)
{
	const double kFloatOverflow = 3.4028235677973366e38;
	return value < kFloatOverflow && value > -kFloatOverflow;
}

#endif
