#ifndef SUPPORT_COMPILER_H
#define SUPPORT_COMPILER_H

// What the add-on asks of the compiler beyond C++98, each behind a test of
// the compiler version that has it: the builtins, with a portable form that
// gives the same result for a compiler without them (the platform's gcc
// 2.95 has neither), and the mark of the symbol the host looks up. Defining
// QM_PORTABLE_BUILTINS chooses the portable forms everywhere, so that they
// can be measured and tested on a compiler that has the builtins.

#include <SupportDefs.h>

// The image is built with hidden symbols where the compiler offers that
// (gcc 4 on); the entry point the host looks up by name is marked to stay
// visible. Older compilers export every symbol anyway.
#if defined(__GNUC__) && __GNUC__ >= 4
#define QM_EXPORT __attribute__((visibility("default")))
#else
#define QM_EXPORT
#endif

#if !defined(QM_PORTABLE_BUILTINS) && defined(__GNUC__)
// __builtin_prefetch came with gcc 3.1, __builtin_ctzll with gcc 3.4; clang
// reports itself as gcc 4.2.
#if __GNUC__ > 3 || (__GNUC__ == 3 && __GNUC_MINOR__ >= 4)
#define QM_HAVE_PREFETCH 1
#define QM_HAVE_COUNT_TRAILING_ZEROS 1
#endif
#endif

// Asks the processor to fetch the memory at address into its caches ahead of
// a read or a write. Only a hint: without the builtin it does nothing, and
// no result depends on it.
inline void PrefetchForRead(const void* address)
{
#ifdef QM_HAVE_PREFETCH
	__builtin_prefetch(address, 0);
#else
	(void)address;
#endif
}

inline void PrefetchForWrite(const void* address)
{
#ifdef QM_HAVE_PREFETCH
	__builtin_prefetch(address, 1);
#else
	(void)address;
#endif
}

// The number of zero bits below the lowest set bit of a word that is not
// zero, by a multiplication: the lowest set bit alone, times a de Bruijn
// sequence, leaves a different pattern in the top five bits for each of the
// 32 positions.
inline int32 PortableCountTrailingZeros32(uint32 bits)
{
	static const unsigned char kPosition[32] = {0,  1,  28, 2,  29, 14, 24, 3,  30, 22, 20,
	                                            15, 25, 17, 4,  8,  31, 27, 13, 23, 21, 19,
	                                            16, 7,  26, 12, 18, 6,  11, 5,  10, 9};
	return kPosition[static_cast<uint32>((bits & (0u - bits)) * 0x077CB531u) >> 27];
}

inline int32 PortableCountTrailingZeros64(uint64 bits)
{
	const uint32 low = static_cast<uint32>(bits);
	if (low != 0)
		return PortableCountTrailingZeros32(low);
	return 32 + PortableCountTrailingZeros32(static_cast<uint32>(bits >> 32));
}

// The same for a 64-bit word that is not zero, with the processor's own
// instruction where the compiler offers it.
inline int32 CountTrailingZeros64(uint64 bits)
{
#ifdef QM_HAVE_COUNT_TRAILING_ZEROS
	return __builtin_ctzll(bits);
#else
	return PortableCountTrailingZeros64(bits);
#endif
}

#endif
