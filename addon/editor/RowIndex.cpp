#include "RowIndex.h"

#include <algorithm>

namespace {

const uint32 kMinimumSlots = 16;

// The smallest table that holds `rows` rows at most four fifths full. The
// IDs a host hands out are spread evenly by the hash below, so probe runs
// stay short at that load; a slot costs four bytes, so the table takes five
// to ten bytes a row.
uint32 SlotsFor(int32 rows)
{
	uint32 size = kMinimumSlots;
	while (static_cast<uint64>(rows) * 5 > static_cast<uint64>(size) * 4)
		size *= 2;
	return size;
}

} // namespace

RowIndex::RowIndex() : mask(0), shift(0)
{
}

void RowIndex::MakeEmpty()
{
	std::vector<int32>().swap(ids);
	std::vector<int32>().swap(slots);
	mask = 0;
	shift = 0;
}

void RowIndex::Reserve(int32 rows)
{
	const size_t wanted = static_cast<size_t>(std::max<int32>(rows, 0));
	// Growing by at least half again keeps many small additions from each
	// copying the whole array; a first reservation is exact.
	if (wanted > ids.capacity())
		ids.reserve(std::max(wanted, ids.capacity() + ids.capacity() / 2));
	const uint32 size = SlotsFor(rows);
	if (size > slots.size())
		Rehash(size);
}

uint32 RowIndex::SlotFor(int32 id) const
{
	// Fibonacci hashing: the top bits of the product spread the
	// consecutive IDs a host hands out evenly over the table, so that probe
	// runs stay short whatever the IDs look like.
	return (static_cast<uint32>(id) * 2654435769u) >> (32 - shift);
}

void RowIndex::Rehash(uint32 size)
{
	slots.assign(size, -1);
	mask = size - 1;
	shift = 0;
	while ((1u << shift) < size)
		shift++;
	const int32 count = CountRows();
	for (int32 row = 0; row < count; row++)
		InsertSlot(row);
}

void RowIndex::InsertSlot(int32 row)
{
	uint32 i = SlotFor(ids[row]);
	while (slots[i] >= 0)
		i = (i + 1) & mask;
	slots[i] = row;
}

void RowIndex::Append(int32 id)
{
	// The table doubles when it would be more than four fifths full.
	if (static_cast<uint64>(CountRows() + 1) * 5 > static_cast<uint64>(slots.size()) * 4)
		Rehash(std::max<uint32>(kMinimumSlots, static_cast<uint32>(slots.size()) * 2));
	ids.push_back(id);
	InsertSlot(CountRows() - 1);
}

void RowIndex::Insert(int32 at, const int32* newIDs, int32 count)
{
	if (count <= 0)
		return;
	const int32 oldCount = CountRows();
	if (at >= oldCount) {
		Reserve(oldCount + count);
		for (int32 i = 0; i < count; i++)
			Append(newIDs[i]);
		return;
	}
	at = std::max<int32>(at, 0);

	// A slot's place depends only on its row's ID, so the rows that move
	// down keep their slots and only their numbers change.
	Reserve(oldCount + count);
	for (int32& slot : slots) {
		if (slot >= at)
			slot += count;
	}
	ids.insert(ids.begin() + at, newIDs, newIDs + count);
	for (int32 row = at; row < at + count; row++)
		InsertSlot(row);
}

int32 RowIndex::FirstRowOf(int32 id) const
{
	int32 first = -1;
	ForEachRow(id, [&first](int32 row) {
		if (first < 0 || row < first)
			first = row;
	});
	return first;
}

void RowIndex::EraseSlot(uint32 hole)
{
	// Backward-shift deletion: pull later members of the probe run into the
	// hole, so that lookups never need tombstones.
	for (uint32 i = (hole + 1) & mask; slots[i] >= 0; i = (i + 1) & mask) {
		const uint32 home = SlotFor(ids[slots[i]]);
		// The slot may move into the hole unless its home lies cyclically
		// in (hole, i].
		const bool homeBetween =
		    hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
		if (!homeBetween) {
			slots[hole] = slots[i];
			hole = i;
		}
	}
	slots[hole] = -1;
}

std::vector<int32> RowIndex::RemoveFirstRowsOf(const std::vector<int32>& removedIDs)
{
	std::vector<int32> removedRows;
	if (slots.empty())
		return removedRows;
	removedRows.reserve(removedIDs.size());

	// A row taken out leaves the table at once, so that an ID named twice
	// takes out the next row carrying it, as a second walk from the top
	// would. The IDs array stays whole until the rows close up: probing
	// reads it.
	for (int32 id : removedIDs) {
		int32 first = -1;
		uint32 firstSlot = 0;
		for (uint32 i = SlotFor(id); slots[i] >= 0; i = (i + 1) & mask) {
			if (ids[slots[i]] == id && (first < 0 || slots[i] < first)) {
				first = slots[i];
				firstSlot = i;
			}
		}
		if (first >= 0) {
			EraseSlot(firstSlot);
			removedRows.push_back(first);
		}
	}
	std::sort(removedRows.begin(), removedRows.end());
	CloseUp(removedRows);
	return removedRows;
}

void RowIndex::CloseUp(const std::vector<int32>& removedRows)
{
	if (removedRows.empty())
		return;

	// Rows above the first one taken out keep their numbers; from there on
	// each row moves up by the number of rows taken out above it. One walk
	// closes up the IDs and gives each moved row's slot its new number: a
	// slot's place depends only on its row's ID, which does not change. A
	// slot renumbered already holds a number below the row being looked
	// for, so the search cannot mistake it for that row's slot.
	const int32 count = CountRows();
	size_t next = 0;
	int32 kept = removedRows.front();
	for (int32 row = kept; row < count; row++) {
		if (next < removedRows.size() && removedRows[next] == row) {
			next++;
			continue;
		}
		const int32 id = ids[row];
		uint32 i = SlotFor(id);
		while (slots[i] != row)
			i = (i + 1) & mask;
		slots[i] = kept;
		ids[kept++] = id;
	}
	ids.resize(kept);
}
