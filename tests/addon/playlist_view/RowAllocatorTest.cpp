// The rows' own allocator: slots handed out once each, in address order,
// reused lowest first, and blocks given back when their rows are gone.

#include "RowAllocator.h"
#include "PlayListItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace {

const int32 kSlots = RowAllocator::kSlotsPerBlock;

std::vector<void*> AllocateMany(RowAllocator& rows, int32 count)
{
	std::vector<void*> slots;
	for (int32 i = 0; i < count; i++) {
		void* slot = rows.Allocate();
		EXPECT_NE(slot, nullptr);
		slots.push_back(slot);
	}
	return slots;
}

TEST(RowAllocatorTest, HandsOutDistinctAlignedSlotsInAddressOrder)
{
	RowAllocator rows(52, 8);
	EXPECT_EQ(rows.SlotSize(), 56u);
	std::vector<void*> slots = AllocateMany(rows, 3 * kSlots + 7);
	EXPECT_EQ(rows.CountBlocks(), 4);
	EXPECT_EQ(rows.CountUsed(), 3 * kSlots + 7);

	std::set<uintptr_t> addresses;
	for (void* slot : slots) {
		const uintptr_t address = reinterpret_cast<uintptr_t>(slot);
		EXPECT_EQ(address % 8, 0u);
		addresses.insert(address);
		// Every byte of a slot is the caller's: writing it all must not
		// disturb another slot (the address sanitizer checks the edges).
		memset(slot, 0xab, rows.SlotSize());
	}
	EXPECT_EQ(addresses.size(), slots.size());
	// Within a block, slots made one after another lie one after another.
	for (int32 i = 1; i < kSlots; i++)
		EXPECT_EQ(static_cast<char*>(slots[i]) - static_cast<char*>(slots[i - 1]), 56);

	for (void* slot : slots)
		EXPECT_TRUE(rows.Free(slot));
	EXPECT_EQ(rows.CountUsed(), 0);
	EXPECT_EQ(rows.CountBlocks(), 0);
}

TEST(RowAllocatorTest, ReusesTheLowestFreeSlotsInAscendingOrder)
{
	RowAllocator rows(40, 8);
	std::vector<void*> slots = AllocateMany(rows, 2 * kSlots);
	// Every tenth slot goes, in no particular order.
	std::vector<void*> freed;
	for (size_t i = 5; i < slots.size(); i += 10)
		freed.push_back(slots[i]);
	std::reverse(freed.begin(), freed.end());
	for (void* slot : freed)
		EXPECT_TRUE(rows.Free(slot));

	// The new rows refill those holes, lowest address first.
	std::sort(freed.begin(), freed.end(), std::less<void*>());
	std::vector<void*> refilled = AllocateMany(rows, static_cast<int32>(freed.size()));
	EXPECT_EQ(refilled, freed);
	EXPECT_EQ(rows.CountBlocks(), 2);

	for (void* slot : slots)
		EXPECT_TRUE(rows.Free(slot));
	EXPECT_EQ(rows.CountBlocks(), 0);
}

TEST(RowAllocatorTest, KeepsOneEmptyBlockAndGivesBackTheOthers)
{
	RowAllocator rows(24, 8);
	std::vector<void*> slots = AllocateMany(rows, 4 * kSlots);
	EXPECT_EQ(rows.CountBlocks(), 4);
	// The lowest block stays full; the three above it empty out, and one
	// of them is kept for the next rows.
	std::sort(slots.begin(), slots.end(), std::less<void*>());
	for (size_t i = kSlots; i < slots.size(); i++)
		EXPECT_TRUE(rows.Free(slots[i]));
	EXPECT_EQ(rows.CountUsed(), kSlots);
	EXPECT_EQ(rows.CountBlocks(), 2);
	// New rows fill the kept block before another is made.
	std::vector<void*> more = AllocateMany(rows, kSlots);
	EXPECT_EQ(rows.CountBlocks(), 2);

	for (size_t i = 0; i < kSlots; i++)
		EXPECT_TRUE(rows.Free(slots[i]));
	for (void* slot : more)
		EXPECT_TRUE(rows.Free(slot));
	EXPECT_EQ(rows.CountBlocks(), 0);
}

TEST(RowAllocatorTest, RefusesMemoryThatIsNotOneOfItsSlots)
{
	RowAllocator rows(32, 8);
	int64 outside = 0;
	EXPECT_FALSE(rows.Free(nullptr));
	EXPECT_FALSE(rows.Free(&outside));
	void* slot = rows.Allocate();
	EXPECT_FALSE(rows.Free(&outside));
	EXPECT_EQ(rows.CountUsed(), 1);
	EXPECT_TRUE(rows.Free(slot));
}

// Many slots given back at once, across blocks and mixed with memory that is
// not the allocator's, which it hands back in front.
TEST(RowAllocatorTest, FreesManySlotsAndReturnsWhatIsNotItsOwn)
{
	RowAllocator rows(32, 8);
	std::vector<void*> slots = AllocateMany(rows, 2 * kSlots + 3);
	int64 outside[2] = {0, 0};
	std::vector<void*> given;
	for (size_t i = 0; i < slots.size(); i++) {
		given.push_back(slots[i]);
		if (i == 1)
			given.push_back(&outside[0]);
		if (i == slots.size() - 2)
			given.push_back(&outside[1]);
	}
	EXPECT_EQ(rows.FreeMany(given.data(), static_cast<int32>(given.size())), 2);
	EXPECT_EQ(given[0], &outside[0]);
	EXPECT_EQ(given[1], &outside[1]);
	EXPECT_EQ(rows.CountUsed(), 0);
	EXPECT_EQ(rows.CountBlocks(), 0);

	// Freed in an order that empties blocks part way through.
	slots = AllocateMany(rows, 3 * kSlots);
	std::reverse(slots.begin(), slots.end());
	EXPECT_EQ(rows.FreeMany(slots.data(), kSlots + 5), 0);
	EXPECT_EQ(rows.CountUsed(), 2 * kSlots - 5);
	EXPECT_EQ(rows.FreeMany(slots.data() + kSlots + 5, 2 * kSlots - 5), 0);
	EXPECT_EQ(rows.CountUsed(), 0);
}

TEST(RowAllocatorTest, ServesThreadsAtOnce)
{
	// Rows are made on the application thread and on every window's thread.
	RowAllocator rows(56, 8);
	auto churn = [&rows]() {
		std::vector<void*> mine;
		for (int32 round = 0; round < 20; round++) {
			for (int32 i = 0; i < 500; i++) {
				void* slot = rows.Allocate();
				ASSERT_NE(slot, nullptr);
				memset(slot, round, rows.SlotSize());
				mine.push_back(slot);
			}
			for (size_t i = round % 2; i < mine.size(); i += 2)
				EXPECT_TRUE(rows.Free(mine[i]));
			std::vector<void*> left;
			for (size_t i = 1 - round % 2; i < mine.size(); i += 2)
				left.push_back(mine[i]);
			mine.swap(left);
		}
		for (void* slot : mine)
			EXPECT_TRUE(rows.Free(slot));
	};
	std::thread a(churn);
	std::thread b(churn);
	a.join();
	b.join();
	EXPECT_EQ(rows.CountUsed(), 0);
	EXPECT_EQ(rows.CountBlocks(), 0);
}

// The rows' slots are aligned by what AlignmentOf measures, which stands in
// for alignof where the compiler lacks it.
TEST(RowAllocatorTest, AlignmentOfAgreesWithTheCompiler)
{
	EXPECT_EQ(size_t(AlignmentOf<char>::value), alignof(char));
	EXPECT_EQ(size_t(AlignmentOf<int32>::value), alignof(int32));
	EXPECT_EQ(size_t(AlignmentOf<uint64>::value), alignof(uint64));
	EXPECT_EQ(size_t(AlignmentOf<double>::value), alignof(double));
	EXPECT_EQ(size_t(AlignmentOf<void*>::value), alignof(void*));
	EXPECT_EQ(size_t(AlignmentOf<PlayListItem>::value), alignof(PlayListItem));
}

TEST(RowAllocatorTest, ListRowsLieSideBySide)
{
	// Rows made one after another take neighbouring slots, a slot's size
	// apart, where the general heap would put a chunk header between them.
	const size_t slot = (sizeof(PlayListItem) + alignof(PlayListItem) - 1) / alignof(PlayListItem) *
	                    alignof(PlayListItem);
	std::vector<PlayListItem*> items;
	for (int32 i = 0; i < 2 * kSlots; i++)
		items.push_back(new PlayListItem(i, "Row"));
	int32 adjacent = 0;
	for (size_t i = 1; i < items.size(); i++) {
		const uintptr_t step =
		    reinterpret_cast<uintptr_t>(items[i]) - reinterpret_cast<uintptr_t>(items[i - 1]);
		if (step == slot)
			adjacent++;
	}
	// A block boundary (or a hole another test left) breaks a step or two.
	EXPECT_GE(adjacent, 2 * kSlots - 8);
	// With 64-bit pointers a row is one cache line and starts on one, so
	// that a pass over the rows reads a line a row.
	if (sizeof(void*) == 8) {
		EXPECT_EQ(sizeof(PlayListItem), 64u);
		for (PlayListItem* item : items)
			EXPECT_EQ(reinterpret_cast<uintptr_t>(item) % 64, 0u);
	}
	for (PlayListItem* item : items)
		delete item;
}

} // namespace
