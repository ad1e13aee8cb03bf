// The portable count of trailing zeros, which the platform's compiler uses
// in place of the builtin: it must give the builtin's result for every
// position of the lowest set bit, whatever lies above it.

#include "Compiler.h"

#include <gtest/gtest.h>

namespace {

TEST(CompilerTest, PortableCountOfTrailingZerosMatchesEveryBitPosition)
{
	// Above the lowest set bit: nothing, every bit, and a mixed pattern.
	const uint64 above[] = {0, ~uint64(0), 0xa5a5a5a55a5a5a5aull};
	for (uint64 pattern : above) {
		for (int32 bit = 0; bit < 64; bit++) {
			const uint64 lowest = uint64(1) << bit;
			const uint64 word = lowest | (pattern & ~(lowest | (lowest - 1)));
			EXPECT_EQ(PortableCountTrailingZeros64(word), bit) << std::hex << word;
			EXPECT_EQ(CountTrailingZeros64(word), bit) << std::hex << word;
		}
	}
}

TEST(CompilerTest, PortableCountOfTrailingZerosOfThirtyTwoBitWords)
{
	for (int32 bit = 0; bit < 32; bit++) {
		const uint32 lowest = uint32(1) << bit;
		EXPECT_EQ(PortableCountTrailingZeros32(lowest), bit);
		EXPECT_EQ(PortableCountTrailingZeros32(~(lowest - 1)), bit);
	}
}

} // namespace
