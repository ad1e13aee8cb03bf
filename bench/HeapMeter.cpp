#include "HeapMeter.h"

#include <malloc.h>

void HeapMeter::UseOneArena()
{
	mallopt(M_ARENA_MAX, 1);
}

size_t HeapMeter::BytesInUse()
{
	// Chunks served by mmap (large arrays) are not in the arena's count.
	const struct mallinfo2 info = mallinfo2();
	return info.uordblks + info.hblkhd;
}
