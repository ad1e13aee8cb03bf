#include "RowAllocator.h"

#include "Compiler.h"

#include <Autolock.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#define QM_ROWS_POISONED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_ROWS_POISONED 1
#endif
#endif

#ifdef QM_ROWS_POISONED
#include <sanitizer/asan_interface.h>
#endif

const int32 RowAllocator::kSlotsPerBlock;

namespace {

const int32 kBitsPerWord = 64;
// The size of a cache line on the processors the add-on runs on.
const size_t kCacheLine = 64;
const int32 kWordsPerBlock = RowAllocator::kSlotsPerBlock / kBitsPerWord;

void Poison(void* memory, size_t size)
{
#ifdef QM_ROWS_POISONED
	ASAN_POISON_MEMORY_REGION(memory, size);
#endif
}

void Unpoison(void* memory, size_t size)
{
#ifdef QM_ROWS_POISONED
	ASAN_UNPOISON_MEMORY_REGION(memory, size);
#endif
}

// Whether a lies below b in memory. The blocks are separate allocations,
// which only std::less orders for certain.
bool IsBelow(const void* a, const void* b)
{
	return std::less<const void*>()(a, b);
}

} // namespace

// A block's header: a bit per slot, set while the slot is free. The slots
// follow the header, which is a cache line long and starts on one.
struct RowAllocator::Block
{
	uint64 freeBits[kWordsPerBlock];

	char* Slots() { return reinterpret_cast<char*>(this + 1); }
};

int32 RowAllocator::CountBlocks() const
{
	BAutolock guard(fLock);
	return fCount;
}

int32 RowAllocator::CountUsed() const
{
	BAutolock guard(fLock);
	return fUsed;
}

RowAllocator::Block* RowAllocator::_NewBlock(void** memory)
{
	*memory = malloc(kCacheLine + sizeof(Block) + size_t(kSlotsPerBlock) * fSlotSize);
	if (*memory == NULL)
		return NULL;
	// The block starts on the first cache line boundary in the memory.
	char* start = static_cast<char*>(*memory);
	const size_t past = reinterpret_cast<size_t>(start) % kCacheLine;
	Block* block = reinterpret_cast<Block*>(start + (past == 0 ? 0 : kCacheLine - past));
	memset(block->freeBits, 0xff, sizeof(block->freeBits));
	Poison(block->Slots(), size_t(kSlotsPerBlock) * fSlotSize);
	return block;
}

bool RowAllocator::_InsertBlock(Block* block, void* memory, int32* index)
{
	if (fCount == fCapacity) {
		const int32 capacity = fCapacity > 0 ? fCapacity * 2 : 16;
		BlockEntry* grown =
		    static_cast<BlockEntry*>(realloc(fBlocks, size_t(capacity) * sizeof(BlockEntry)));
		if (grown == NULL)
			return false;
		fBlocks = grown;
		fCapacity = capacity;
	}
	int32 at = fCount;
	while (at > 0 && IsBelow(block, fBlocks[at - 1].block))
		at--;
	memmove(fBlocks + at + 1, fBlocks + at, size_t(fCount - at) * sizeof(BlockEntry));
	fBlocks[at].block = block;
	fBlocks[at].memory = memory;
	fBlocks[at].freeSlots = kSlotsPerBlock;
	fCount++;
	fEmptyBlocks++;
	*index = at;
	return true;
}

void RowAllocator::_RemoveBlock(int32 index)
{
	Unpoison(fBlocks[index].block->Slots(), size_t(kSlotsPerBlock) * fSlotSize);
	free(fBlocks[index].memory);
	memmove(fBlocks + index, fBlocks + index + 1, size_t(fCount - index - 1) * sizeof(BlockEntry));
	fCount--;
	fEmptyBlocks--;
	if (fFirstFree > index)
		fFirstFree--;
}

void RowAllocator::_ReleaseAll()
{
	for (int32 i = 0; i < fCount; i++) {
		Unpoison(fBlocks[i].block->Slots(), size_t(kSlotsPerBlock) * fSlotSize);
		free(fBlocks[i].memory);
	}
	free(fBlocks);
	fBlocks = NULL;
	fCount = 0;
	fCapacity = 0;
	fFirstFree = 0;
	fEmptyBlocks = 0;
}

void* RowAllocator::Allocate()
{
	BAutolock guard(fLock);
	int32 index = fFirstFree;
	while (index < fCount && fBlocks[index].freeSlots == 0)
		index++;
	if (index == fCount) {
		void* memory;
		Block* block = _NewBlock(&memory);
		if (block == NULL)
			return NULL;
		if (!_InsertBlock(block, memory, &index)) {
			Unpoison(block->Slots(), size_t(kSlotsPerBlock) * fSlotSize);
			free(memory);
			return NULL;
		}
	}
	// A new block may lie below blocks that are full; none below it has room.
	fFirstFree = index;

	BlockEntry& entry = fBlocks[index];
	if (entry.freeSlots == kSlotsPerBlock)
		fEmptyBlocks--;
	entry.freeSlots--;
	fUsed++;
	uint64* bits = entry.block->freeBits;
	int32 word = 0;
	while (bits[word] == 0)
		word++;
	const int32 bit = CountTrailingZeros64(bits[word]);
	bits[word] &= bits[word] - 1;
	char* slot = entry.block->Slots() + size_t(word * kBitsPerWord + bit) * fSlotSize;
	Unpoison(slot, fSlotSize);
	return slot;
}

int32 RowAllocator::_BlockIndexOf(const void* slot) const
{
	// The last block that starts at or below the slot.
	int32 low = 0;
	int32 high = fCount;
	while (high - low > 1) {
		const int32 middle = low + (high - low) / 2;
		if (!IsBelow(slot, fBlocks[middle].block))
			low = middle;
		else
			high = middle;
	}
	return low;
}

bool RowAllocator::_Holds(int32 index, const void* slot) const
{
	const char* first = fBlocks[index].block->Slots();
	return !IsBelow(slot, first) && IsBelow(slot, first + size_t(kSlotsPerBlock) * fSlotSize);
}

bool RowAllocator::Free(void* slot)
{
	BAutolock guard(fLock);
	int32 hint = -1;
	return _FreeLocked(slot, &hint);
}

int32 RowAllocator::FreeMany(void** slots, int32 count)
{
	BAutolock guard(fLock);
	// Slots freed one after another tend to lie in the same block: the last
	// block found is tried before the search.
	int32 hint = -1;
	int32 others = 0;
	for (int32 i = 0; i < count; i++) {
		if (!_FreeLocked(slots[i], &hint))
			slots[others++] = slots[i];
	}
	return others;
}

bool RowAllocator::_FreeLocked(void* slot, int32* hint)
{
	if (slot == NULL || fCount == 0)
		return false;
	int32 index = *hint;
	if (index < 0 || index >= fCount || !_Holds(index, slot)) {
		index = _BlockIndexOf(slot);
		if (!_Holds(index, slot))
			return false;
	}
	*hint = index;
	BlockEntry& entry = fBlocks[index];
	const char* first = entry.block->Slots();
	const size_t number = size_t(static_cast<char*>(slot) - first) / fSlotSize;
	entry.block->freeBits[number / kBitsPerWord] |= uint64(1) << (number % kBitsPerWord);
	Poison(slot, fSlotSize);
	entry.freeSlots++;
	fUsed--;
	if (index < fFirstFree)
		fFirstFree = index;

	if (fUsed == 0) {
		_ReleaseAll();
		*hint = -1;
		return true;
	}
	if (entry.freeSlots == kSlotsPerBlock) {
		fEmptyBlocks++;
		// One empty block stays for the next rows, so that a row freed and
		// one made at a block's edge do not each cost a block.
		if (fEmptyBlocks > 1) {
			_RemoveBlock(index);
			*hint = -1;
		}
	}
	return true;
}
