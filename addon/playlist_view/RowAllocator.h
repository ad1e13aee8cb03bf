#ifndef PLAYLIST_VIEW_ROW_ALLOCATOR_H
#define PLAYLIST_VIEW_ROW_ALLOCATOR_H

#include <Locker.h>
#include <SupportDefs.h>

#include <cstddef>

// Memory for the list's rows: slots of one size, carved from blocks of 512
// that start on a cache line, so that a slot of 64 bytes is one line.
// A list of 100,000 rows then lies in about two hundred blocks instead of
// 100,000 heap chunks: a row costs no chunk header, and freeing many rows
// marks their slots free without the general allocator merging anything.
//
// A new row takes the lowest free slot of the block lowest in memory, so
// rows made one after another lie one after another, and rows that refill
// the holes others left do so in ascending order: a walk over the rows in
// list order then runs through memory in a few ascending sweeps, which the
// processor fetches ahead, instead of jumping over the heap. A block whose
// rows are all gone goes back to the heap, except one kept for the next
// rows; when the last row goes, everything does.
//
// Under the address sanitizer, free slots are poisoned, so that a row used
// after it was deleted is still reported.
//
// Threads: any thread may call any method; one lock (fLock) guards the
// blocks. The rows' allocator is a static object of the image, made while
// the image loads, before any row can be, and destroyed as it unloads, when
// every window, and so every row, is gone.
class RowAllocator
{
public:
	// Slots of slotSize bytes (rounded up to a multiple of alignment, a
	// power of two no larger than the heap's own alignment).
	RowAllocator(size_t slotSize, size_t alignment)
	    : fSlotSize((slotSize + alignment - 1) / alignment * alignment), fBlocks(NULL), fCount(0),
	      fCapacity(0), fFirstFree(0), fEmptyBlocks(0), fUsed(0)
	{
	}

	// A slot of the allocator's size; NULL when memory runs out.
	void* Allocate();
	// Gives back a slot Allocate() returned; false, doing nothing, for memory
	// that is not one of its slots.
	bool Free(void* slot);
	// Gives back many slots under one hold of the lock; the memory among
	// them that is not its slots is moved to the front of the array, and
	// how much of it there is returned.
	int32 FreeMany(void** slots, int32 count);

	size_t SlotSize() const { return fSlotSize; }
	// Blocks held, and slots handed out and not yet given back.
	int32 CountBlocks() const;
	int32 CountUsed() const;

	static const int32 kSlotsPerBlock = 512;

private:
	struct Block;
	// A block and how many of its slots are free, kept side by side in one
	// array ordered by address, so that finding a block with room reads
	// this array and not the blocks.
	struct BlockEntry
	{
		Block* block;
		// What the heap gave, from which the block is aligned.
		void* memory;
		int32 freeSlots;
	};

	Block* _NewBlock(void** memory);
	bool _InsertBlock(Block* block, void* memory, int32* index);
	void _RemoveBlock(int32 index);
	int32 _BlockIndexOf(const void* slot) const;
	// Whether the slot lies among the slots of block index.
	bool _Holds(int32 index, const void* slot) const;
	// Free with the lock held; *hint is a block index to try first, and
	// becomes that of the slot's block (negative when none stands).
	bool _FreeLocked(void* slot, int32* hint);
	void _ReleaseAll();

	// Not copyable: declared and never defined.
	RowAllocator(const RowAllocator&);
	RowAllocator& operator=(const RowAllocator&);

	const size_t fSlotSize;
	mutable BLocker fLock;
	BlockEntry* fBlocks;
	int32 fCount;
	int32 fCapacity;
	// No block below this index has a free slot.
	int32 fFirstFree;
	int32 fEmptyBlocks;
	int32 fUsed;
};

// The alignment a type needs, as later C++ gives it by alignof: a T that
// follows a char in a structure lies at the first offset T allows.
template <typename T> struct AlignmentOf
{
	struct Probe
	{
		char before;
		T value;
	};
	enum
	{
		value = sizeof(Probe) - sizeof(T)
	};
};

#endif
