#include "RowIndex.h"

namespace {

// The table is kept at most half full, so probe runs stay short.
const uint32 kMinimumSlots = 16;

} // namespace

RowIndex::RowIndex() : mask(0), shift(0), count(0)
{
}

void RowIndex::MakeEmpty()
{
	for (Slot& slot : slots)
		slot.row = -1;
	count = 0;
}

void RowIndex::Reserve(int32 pairs)
{
	if (static_cast<uint64>(pairs) * 2 > slots.size())
		Grow(pairs);
}

uint32 RowIndex::SlotFor(int32 id) const
{
	// Fibonacci hashing: the top bits of the product spread the
	// consecutive IDs a host hands out evenly over the table, so that probe
	// runs stay short whatever the IDs look like.
	return (static_cast<uint32>(id) * 2654435769u) >> (32 - shift);
}

void RowIndex::Grow(int32 minimumPairs)
{
	uint32 size = kMinimumSlots;
	while (size < static_cast<uint64>(minimumPairs) * 2)
		size *= 2;

	std::vector<Slot> old;
	old.swap(slots);
	slots.assign(size, Slot{0, -1});
	mask = size - 1;
	shift = 0;
	while ((1u << shift) < size)
		shift++;
	count = 0;
	for (const Slot& slot : old) {
		if (slot.row >= 0)
			Add(slot.id, slot.row);
	}
}

void RowIndex::Add(int32 id, int32 row)
{
	if (static_cast<uint64>(count + 1) * 2 > slots.size())
		Grow((count + 1) * 2);
	uint32 i = SlotFor(id);
	while (slots[i].row >= 0)
		i = (i + 1) & mask;
	slots[i] = Slot{id, row};
	count++;
}

int32 RowIndex::Find(int32 id, int32 row) const
{
	if (slots.empty())
		return -1;
	for (uint32 i = SlotFor(id); slots[i].row >= 0; i = (i + 1) & mask) {
		if (slots[i].id == id && slots[i].row == row)
			return static_cast<int32>(i);
	}
	return -1;
}

bool RowIndex::Move(int32 id, int32 from, int32 to)
{
	const int32 found = Find(id, from);
	if (found < 0)
		return false;
	slots[found].row = to;
	return true;
}

bool RowIndex::Remove(int32 id, int32 row)
{
	const int32 found = Find(id, row);
	if (found < 0)
		return false;

	// Backward-shift deletion: pull later members of the probe run into the
	// hole, so that lookups never need tombstones.
	uint32 hole = static_cast<uint32>(found);
	for (uint32 i = (hole + 1) & mask; slots[i].row >= 0; i = (i + 1) & mask) {
		const uint32 home = SlotFor(slots[i].id);
		// The slot may move into the hole unless its home lies cyclically
		// in (hole, i].
		const bool homeBetween =
		    hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
		if (!homeBetween) {
			slots[hole] = slots[i];
			hole = i;
		}
	}
	slots[hole].row = -1;
	count--;
	return true;
}
