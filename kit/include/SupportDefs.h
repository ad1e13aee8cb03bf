/*
 * Gives fixed-width names to the C integer types and declares 32-bit atomics. The status, time and
 * code types are plain aliases, so overloading cannot tell status_t from int32.
 */
#ifndef _SUPPORT_DEFS_H
#define _SUPPORT_DEFS_H

// The platform's fixed-size integer types, status codes and small helpers.

#include <Errors.h>

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef volatile int8 vint8;
typedef volatile uint8 vuint8;
typedef volatile int16 vint16;
typedef volatile uint16 vuint16;
typedef volatile int32 vint32;
typedef volatile uint32 vuint32;
typedef volatile int64 vint64;
typedef volatile uint64 vuint64;

typedef unsigned char uchar;
typedef unsigned short unichar;

typedef int32 status_t;
typedef int64 bigtime_t;
typedef uint32 type_code;
typedef uint32 perform_code;

#define B_EMPTY_STRING ""

// The chosen argument is evaluated twice: with i at 3, min_c(i++, 5) yields 4 and leaves i at 5.
// Pass expressions without side effects.
#define min_c(a, b) ((a) > (b) ? (b) : (a))
#define max_c(a, b) ((a) > (b) ? (a) : (b))

#ifndef NULL
#define NULL 0
#endif

// Atomic read-modify-write on 32-bit words, returning the previous value.
int32 atomic_add(int32* value, int32 addValue);
int32 atomic_and(int32* value, int32 andValue);
int32 atomic_or(int32* value, int32 orValue);

#endif
