#include "RowIndex.h"

#include "Compiler.h"

#include <algorithm>
#include <functional>

#include <stdlib.h>

namespace {

const uint32 kMinimumSlots = 16;
// A table filled with this many rows or more is filled in the order of its
// slots (about a megabyte of slots: what a core's cache holds).
const int32 kSortedFill = 1 << 18;
// The stretches of slots such a fill sorts the rows by: 16 KB of slots
// each, which a core's first-level cache holds while the stretch is filled;
// a table of a million rows has 512 of them, few enough for the sorting's
// writes, one run per stretch, to stay in that cache too.
const uint32 kStretchBits = 12;
const uint32 kStretch = 1u << kStretchBits;
// How many rows or IDs ahead a pass over the table fetches their slots.
const int32 kLookAhead = 16;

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

// Keeps the lowest row it is shown.
class FirstRowFinder
{
public:
	explicit FirstRowFinder(int32* first) : fFirst(first) {}

	void operator()(int32 row) const
	{
		if (*fFirst < 0 || row < *fFirst)
			*fFirst = row;
	}

private:
	int32* fFirst;
};

// Adds each row it is shown, with the ID it looks for, to a list.
class RowCollector
{
public:
	RowCollector(std::vector<RowIndex::RowOfID>* found, int32 id) : fFound(found), fID(id) {}

	void operator()(int32 row) const
	{
		RowIndex::RowOfID entry;
		entry.row = row;
		entry.id = fID;
		fFound->push_back(entry);
	}

private:
	std::vector<RowIndex::RowOfID>* fFound;
	int32 fID;
};

} // namespace

const int32 RowIndex::kEmptySlot;
const int32 RowIndex::kTakenSlot;

RowIndex::RowIndex() : mask(0), shift(0), removedCount(0)
{
}

void RowIndex::MakeEmpty()
{
	std::vector<int32>().swap(ids);
	std::vector<int32>().swap(slots);
	std::vector<uint64>().swap(removedBits);
	std::vector<int32>().swap(removedBefore);
	std::vector<int32>().swap(removedRows);
	removedCount = 0;
	mask = 0;
	shift = 0;
}

void RowIndex::Reserve(int32 rows)
{
	rows = std::max<int32>(rows, 0);
	const size_t positions = static_cast<size_t>(rows) + static_cast<size_t>(removedCount);
	// Growing by at least half again keeps many small additions from each
	// copying the whole array; a first reservation is exact.
	if (positions > ids.capacity())
		ids.reserve(std::max(positions, ids.capacity() + ids.capacity() / 2));
	// The positions taken out go when the table is filled again, which may
	// make room enough at its size.
	if (SlotsFor(static_cast<int32>(positions)) > slots.size())
		Rehash(std::max<uint32>(SlotsFor(rows), static_cast<uint32>(slots.size())));
}

void RowIndex::Reset(int32 rows)
{
	rows = std::max<int32>(rows, 0);
	if (SlotsFor(rows) != slots.size()) {
		MakeEmpty();
		Reserve(rows);
		return;
	}
	// A refill of about the same length: the arrays are emptied, not given
	// back, so that filling them again touches memory already mapped.
	ids.clear();
	ids.reserve(rows);
	std::fill(slots.begin(), slots.end(), kEmptySlot);
	removedBits.clear();
	removedBefore.clear();
	removedCount = 0;
}

int32 RowIndex::PopCount(uint64 bits)
{
	// Counted in parallel within the word: pairs, nibbles, bytes, then the
	// bytes summed by one multiplication.
	bits = bits - ((bits >> 1) & 0x5555555555555555ull);
	bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
	bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0full;
	return static_cast<int32>((bits * 0x0101010101010101ull) >> 56);
}

int32 RowIndex::PositionOf(int32 row) const
{
	// Past the last position marked, every position is kept.
	const int32 markedRows = static_cast<int32>(removedBits.size() * 64) - removedCount;
	if (removedCount == 0 || row >= markedRows)
		return row + removedCount;
	// The last group of 64 positions whose first kept position numbers at
	// most row, then the kept positions in it one by one.
	size_t low = 0;
	size_t high = removedBits.size();
	while (high - low > 1) {
		const size_t middle = low + (high - low) / 2;
		if (static_cast<int32>(middle * 64) - removedBefore[middle] <= row)
			low = middle;
		else
			high = middle;
	}
	int32 position = static_cast<int32>(low * 64);
	int32 kept = position - removedBefore[low];
	for (;; position++) {
		const size_t word = static_cast<size_t>(position) / 64;
		const bool removed =
		    word < removedBits.size() && (removedBits[word] >> (position % 64) & 1) != 0;
		if (!removed) {
			if (kept == row)
				return position;
			kept++;
		}
	}
}

void RowIndex::Rehash(uint32 size)
{
	// The rows taken out leave the array of IDs; the others close up, 64
	// positions at a time where none of them was taken out.
	if (removedCount > 0) {
		const int32 positions = static_cast<int32>(ids.size());
		int32 kept = 0;
		for (int32 start = 0; start < positions; start += 64) {
			const size_t word = static_cast<size_t>(start) / 64;
			const uint64 taken = word < removedBits.size() ? removedBits[word] : 0;
			const int32 end = std::min(start + 64, positions);
			if (taken == 0) {
				if (kept < start)
					std::copy(ids.begin() + start, ids.begin() + end, ids.begin() + kept);
				kept += end - start;
				continue;
			}
			for (int32 position = start; position < end; position++) {
				if ((taken >> (position - start) & 1) == 0)
					ids[kept++] = ids[position];
			}
		}
		ids.resize(kept);
		removedCount = 0;
		std::fill(removedBits.begin(), removedBits.end(), 0);
	}

	// Hashing is Fibonacci hashing: the top bits of the product spread the
	// consecutive IDs a host hands out evenly over the table, so that probe
	// runs stay short whatever the IDs look like.
	slots.assign(size, kEmptySlot);
	mask = size - 1;
	shift = 0;
	while ((1u << shift) < size)
		shift++;
	const int32 count = static_cast<int32>(ids.size());
	if (count < kSortedFill || !_FillInTableOrder())
		_FillInRowOrder();
}

void RowIndex::_FillInRowOrder()
{
	// The slots land all over the table: each is fetched a few rows ahead,
	// so that the fetches overlap instead of following one another.
	const int32 count = static_cast<int32>(ids.size());
	for (int32 position = 0; position < count; position++) {
		if (position + kLookAhead < count)
			PrefetchForWrite(HomeSlotOf(ids[position + kLookAhead]));
		InsertSlot(position);
	}
}

bool RowIndex::_FillInTableOrder()
{
	// A table larger than the caches is filled in the order of its slots
	// rather than of the rows: the rows are first sorted by the stretch of
	// kStretch slots their home lies in (one pass to count, one to place),
	// then placed stretch by stretch, each stretch's slots then in the
	// cache together, where placing rows in their own order would miss the
	// cache at nearly every row. The sorted rows carry their home slot and
	// their slot's value, so that placing them reads nothing but the sorted
	// array, in order, and the stretch being filled.
	const int32 count = static_cast<int32>(ids.size());
	uint64* sorted = static_cast<uint64*>(malloc(static_cast<size_t>(count) * sizeof(uint64)));
	if (sorted == NULL)
		return false;
	const uint32 stretches = std::max<uint32>(1, static_cast<uint32>(slots.size()) / kStretch);
	const uint32 stretchShift = shift > kStretchBits ? kStretchBits : shift;
	std::vector<int32> starts(stretches + 1, 0);
	for (int32 position = 0; position < count; position++)
		starts[(HomeOf(Hash(ids[position])) >> stretchShift) + 1]++;
	for (uint32 i = 0; i < stretches; i++)
		starts[i + 1] += starts[i];
	for (int32 position = 0; position < count; position++) {
		const uint32 hash = Hash(ids[position]);
		const uint32 home = HomeOf(hash);
		sorted[starts[home >> stretchShift]++] =
		    static_cast<uint64>(home) << 32 | static_cast<uint32>(SlotValue(hash, position));
	}
	for (int32 n = 0; n < count; n++) {
		uint32 i = static_cast<uint32>(sorted[n] >> 32);
		while (slots[i] >= 0)
			i = (i + 1) & mask;
		slots[i] = static_cast<int32>(static_cast<uint32>(sorted[n]));
	}
	free(sorted);
	return true;
}

void RowIndex::InsertSlot(int32 position)
{
	// The first slot of the run that holds no row: an empty one, or one whose
	// row was taken out, which lookups pass over either way.
	const uint32 hash = Hash(ids[position]);
	uint32 i = HomeOf(hash);
	while (slots[i] >= 0)
		i = (i + 1) & mask;
	slots[i] = SlotValue(hash, position);
}

void RowIndex::Assign(std::vector<int32>* rowIDs)
{
	const int32 rows = static_cast<int32>(rowIDs->size());
	ids.swap(*rowIDs);
	removedBits.clear();
	removedBefore.clear();
	removedCount = 0;
	// A table of the size it had is filled in the memory it has.
	Rehash(SlotsFor(rows));
}

void RowIndex::Append(int32 id)
{
	// The table doubles when it would be more than four fifths full, unless
	// dropping the positions taken out leaves room enough.
	const int32 positions = static_cast<int32>(ids.size());
	if (static_cast<uint64>(positions + 1) * 5 > static_cast<uint64>(slots.size()) * 4)
		Rehash(std::max<uint32>(SlotsFor(CountRows() + 1), static_cast<uint32>(slots.size())));
	ids.push_back(id);
	InsertSlot(static_cast<int32>(ids.size()) - 1);
}

void RowIndex::AppendMissing(const std::vector<int32>& newIDs, std::vector<int32>* added)
{
	if (newIDs.empty())
		return;
	Reserve(CountRows() + static_cast<int32>(newIDs.size()));
	// The table has room for them all first, so that no append fills it
	// again.
	const size_t count = newIDs.size();
	for (size_t n = 0; n < count; n++) {
		// IDs that are new, as nearly all are, find their run ended by an
		// empty slot or by slots whose hash bits differ: their slot is all
		// that is fetched ahead.
		if (n + kLookAhead < count)
			PrefetchForRead(HomeSlotOf(newIDs[n + kLookAhead]));
		if (Contains(newIDs[n]))
			continue;
		Append(newIDs[n]);
		added->push_back(newIDs[n]);
	}
}

void RowIndex::Append(const int32* newIDs, int32 count)
{
	if (count <= 0)
		return;
	Reserve(CountRows() + count);
	const int32 first = static_cast<int32>(ids.size());
	ids.insert(ids.end(), newIDs, newIDs + count);
	// As when filling the table, the slots of the rows a few ahead are
	// fetched while one is placed.
	for (int32 i = 0; i < count; i++) {
		if (i + kLookAhead < count)
			PrefetchForWrite(HomeSlotOf(newIDs[i + kLookAhead]));
		InsertSlot(first + i);
	}
}

void RowIndex::Insert(int32 at, const int32* newIDs, int32 count)
{
	if (count <= 0)
		return;
	const int32 oldCount = CountRows();
	if (at >= oldCount) {
		Append(newIDs, count);
		return;
	}
	at = std::max<int32>(at, 0);

	// Rows inserted above others need the rows numbered by position: the
	// positions taken out go first.
	if (removedCount > 0)
		Rehash(static_cast<uint32>(slots.size()));
	// A slot's place and hash bits depend only on its row's ID, so the rows
	// that move down keep their slots and only their numbers change; the
	// table has room for the new rows' numbers once reserved.
	Reserve(oldCount + count);
	const size_t size = slots.size();
	for (size_t i = 0; i < size; i++) {
		if (slots[i] >= 0 && PositionIn(slots[i]) >= at)
			slots[i] += count;
	}
	ids.insert(ids.begin() + at, newIDs, newIDs + count);
	for (int32 row = at; row < at + count; row++)
		InsertSlot(row);
}

int32 RowIndex::FirstRowOf(int32 id) const
{
	int32 first = -1;
	ForEachRow(id, FirstRowFinder(&first));
	return first;
}

void RowIndex::FetchAhead(const std::vector<int32>& named, size_t n) const
{
	// Two steps ahead of the lookup of named[n]: the slot of an ID further
	// on, and the ID of the row in the fetched slot of a nearer one, which
	// its lookup reads next. That slot is read, not only fetched: it was
	// fetched three quarters of the distance before, long enough for it to
	// have come in, where a read of a slot still on its way would hold up
	// the pass.
	const size_t count = named.size();
	if (n + kLookAhead < count)
		PrefetchForRead(HomeSlotOf(named[n + kLookAhead]));
	if (n + kLookAhead / 4 < count) {
		const int32 slot = *HomeSlotOf(named[n + kLookAhead / 4]);
		if (slot >= 0)
			PrefetchForRead(&ids[PositionIn(slot)]);
	}
}

void RowIndex::FindCandidateRowsOf(const std::vector<int32>& wantedIDs,
                                   std::vector<RowOfID>* found) const
{
	found->clear();
	if (slots.empty())
		return;
	found->reserve(wantedIDs.size());
	const size_t named = wantedIDs.size();
	for (size_t n = 0; n < named; n++) {
		if (n + kLookAhead < named)
			PrefetchForRead(HomeSlotOf(wantedIDs[n + kLookAhead]));
		_VisitRows(wantedIDs[n], false, RowCollector(found, wantedIDs[n]));
	}
}

const std::vector<int32>& RowIndex::RemoveFirstRowsOf(const std::vector<int32>& removedIDs)
{
	removedRows.clear();
	if (slots.empty())
		return removedRows;
	removedRows.reserve(removedIDs.size());

	// A row taken out has its slot marked at once, so that an ID named
	// twice takes out the next row carrying it, as a second walk from the
	// top would; the marked slots still continue their probe runs. Rows
	// keep their order with their positions, so the first row is the
	// lowest position.
	const size_t named = removedIDs.size();
	for (size_t n = 0; n < named; n++) {
		FetchAhead(removedIDs, n);
		const int32 id = removedIDs[n];
		const uint32 hash = Hash(id);
		const uint32 wanted = static_cast<uint32>(SlotValue(hash, 0));
		int32 first = -1;
		uint32 firstSlot = 0;
		for (uint32 i = HomeOf(hash); slots[i] != kEmptySlot; i = (i + 1) & mask) {
			const uint32 slot = static_cast<uint32>(slots[i]);
			if ((slot & ~mask) != wanted || ids[slot & mask] != id)
				continue;
			const int32 position = static_cast<int32>(slot & mask);
			if (first < 0 || position < first) {
				first = position;
				firstSlot = i;
			}
		}
		if (first >= 0) {
			slots[firstSlot] = kTakenSlot;
			removedRows.push_back(first);
		}
	}
	// A host names the entries it removed in their order, as a rule.
	if (std::adjacent_find(removedRows.begin(), removedRows.end(), std::greater<int32>()) !=
	    removedRows.end())
		std::sort(removedRows.begin(), removedRows.end());
	MarkRemoved();
	return removedRows;
}

void RowIndex::MarkRemoved()
{
	if (removedRows.empty())
		return;
	// removedRows holds the positions taken out, in ascending order: they
	// are marked, and then numbered as rows as they were before this
	// removal. A position's row is its position less the positions taken
	// out below it; the i-th of this removal has i of those among them.
	removedBits.resize(ids.size() / 64 + 1, 0);
	for (size_t i = 0; i < removedRows.size(); i++) {
		const int32 position = removedRows[i];
		removedBits[static_cast<size_t>(position) / 64] |= uint64(1) << (position % 64);
	}
	removedBefore.resize(removedBits.size());
	int32 below = 0;
	for (size_t word = 0; word < removedBits.size(); word++) {
		removedBefore[word] = below;
		below += PopCount(removedBits[word]);
	}
	removedCount = below;
	for (size_t i = 0; i < removedRows.size(); i++)
		removedRows[i] = removedRows[i] - (RemovedBelow(removedRows[i]) - static_cast<int32>(i));
}
