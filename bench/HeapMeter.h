#ifndef BENCH_HEAP_METER_H
#define BENCH_HEAP_METER_H

#include <cstddef>

// Heap bytes in use, as the allocator counts them (every chunk handed out
// and not yet freed, with the allocator's own per-chunk overhead), so that
// operator new, malloc and the libraries' allocations all count.
//
// Threads: UseOneArena() is called by main() before any other thread
// starts; BytesInUse() from any thread.
class HeapMeter
{
public:
	// Makes every thread allocate from the one arena the allocator reports
	// on, so that memory a window thread allocates is counted too.
	static void UseOneArena();
	static size_t BytesInUse();
};

#endif
