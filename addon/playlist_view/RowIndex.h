#ifndef PLAYLIST_VIEW_ROW_INDEX_H
#define PLAYLIST_VIEW_ROW_INDEX_H

#include <SupportDefs.h>

#include <vector>

// The entry ID of every row of the playlist view, in row order, and a table
// that finds the rows carrying an ID without a walk. The view keeps it in
// step with its rows through every addition, removal, emptying and refill,
// so that a notification naming many IDs costs a lookup per ID rather than
// a walk per ID.
//
// The table is open addressing in one flat array: a slot holds a position
// in the array of IDs and, in the bits the position does not need, a few
// more bits of its ID's hash, so that a lookup passes over the other IDs'
// slots without reading their IDs. The whole index costs nine to fourteen
// bytes a row and filling it for 100,000 rows allocates once. An ID may be
// carried by more than one row; every row is kept.
//
// Rows taken out keep their positions, marked, until the table is next
// filled (when it grows, or before rows are inserted above others): a
// row's number is its position less the marked positions above it, which a
// bit per position and a count per 64 positions give at once. Taking many
// rows out then costs a lookup per row and renumbers nothing.
//
// Threads: used only on the owning window's thread.
class RowIndex
{
public:
	RowIndex();

	// Forgets every row and gives its memory back.
	void MakeEmpty();
	// Makes room for `rows` rows in all without growing again.
	void Reserve(int32 rows);
	// Forgets every row and makes room for `rows` rows, in the memory it
	// has when its table already has the size those need.
	void Reset(int32 rows);

	// Forgets every row and takes rows carrying rowIDs, in their order: the
	// array's contents become the index's, and the array is left with what
	// the index held.
	void Assign(std::vector<int32>* rowIDs);

	// Adds a last row carrying `id`.
	void Append(int32 id);
	// Adds a last row for each ID that no row carries yet (nor one earlier
	// in newIDs), in their order, and those IDs to *added.
	void AppendMissing(const std::vector<int32>& newIDs, std::vector<int32>* added);
	// Adds `count` last rows carrying `newIDs`, in one step.
	void Append(const int32* newIDs, int32 count);
	// Inserts `count` rows carrying `newIDs` before row `at` (at most
	// CountRows()); the rows from `at` on move down by `count`. Appending
	// costs as much as Append; inserting higher up renumbers every row below.
	void Insert(int32 at, const int32* newIDs, int32 count);

	// The first row carrying id; negative when no row does.
	int32 FirstRowOf(int32 id) const;
	bool Contains(int32 id) const { return FirstRowOf(id) >= 0; }

	int32 CountRows() const { return static_cast<int32>(ids.size()) - removedCount; }
	int32 IDAt(int32 row) const { return ids[PositionOf(row)]; }

	// A row and the ID it carries.
	struct RowOfID
	{
		int32 row;
		int32 id;
	};
	// Every row that may carry one of the IDs, for each ID in order; an ID
	// named twice gives its rows twice. Every row carrying the ID is among
	// them, and now and then a row whose ID merely shares the bits of its
	// hash that the table keeps (at a million rows, about one in a thousand
	// of the slots a lookup passes; far fewer in smaller tables, which keep
	// more of those bits): the caller, which reads each row anyway, tells them
	// apart by the ID the row itself carries. The index's own IDs are then
	// not read, which at a million rows would be a second fetch from far
	// away for each ID. The IDs' slots are fetched a few IDs ahead, so that
	// the lookups overlap.
	void FindCandidateRowsOf(const std::vector<int32>& wantedIDs,
	                         std::vector<RowOfID>* found) const;

	// Calls visit(row) for every row carrying id, in no particular order.
	template <typename Visitor> void ForEachRow(int32 id, Visitor visit) const
	{
		_VisitRows(id, true, visit);
	}

	// For each ID in order, takes out the first row carrying it that is
	// still there; an ID that no row left carries is skipped. The rows that
	// stay close up, in their order, in one pass. Returns the rows taken
	// out, numbered as they were before, in ascending order; the array is
	// the index's own and valid until the next removal.
	const std::vector<int32>& RemoveFirstRowsOf(const std::vector<int32>& removedIDs);

private:
	// A slot no row has used since the table was last filled ends a probe
	// run; a slot whose row was taken out since does not.
	static const int32 kEmptySlot = -1;
	static const int32 kTakenSlot = -2;

	static uint32 Hash(int32 id) { return static_cast<uint32>(id) * 2654435769u; }
	uint32 HomeOf(uint32 hash) const { return hash >> (32 - shift); }
	// The slot where the lookup of id starts: what a pass fetches ahead.
	const int32* HomeSlotOf(int32 id) const { return &slots[HomeOf(Hash(id))]; }
	// A live slot: the position in the low `shift` bits, and above them, up to
	// the sign bit, the hash bits just below those that chose the home slot.
	int32 SlotValue(uint32 hash, int32 row) const
	{
		return static_cast<int32>((((hash >> 1) << shift) & 0x7fffffffu) |
		                          static_cast<uint32>(row));
	}
	int32 PositionIn(int32 slot) const
	{
		return static_cast<int32>(static_cast<uint32>(slot) & mask);
	}
	// Calls visit(row) for every row whose slot has id's hash bits and, when
	// `verified`, that carries id, which reads the ID of each.
	template <typename Visitor> void _VisitRows(int32 id, bool verified, Visitor visit) const;
	// Fetches what the lookups of the IDs a few places after named[n] will
	// read, so that a pass over many IDs runs at the memory's pace.
	void FetchAhead(const std::vector<int32>& named, size_t n) const;
	// The number of positions taken out before position: of the rows that
	// were above its row.
	int32 RemovedBelow(int32 position) const
	{
		if (removedCount == 0)
			return 0;
		const size_t word = static_cast<size_t>(position) / 64;
		if (word >= removedBits.size())
			return removedCount;
		const uint64 below = removedBits[word] & ((uint64(1) << (position % 64)) - 1);
		return removedBefore[word] + PopCount(below);
	}
	static int32 PopCount(uint64 bits);
	int32 PositionOf(int32 row) const;
	// Fills a table of `size` slots from the rows, dropping the positions
	// taken out.
	void Rehash(uint32 size);
	void _FillInRowOrder();
	// False, filling nothing, when it has no memory for its sorting.
	bool _FillInTableOrder();
	void InsertSlot(int32 position);
	void MarkRemoved();

	std::vector<int32> ids;   // position -> entry ID
	std::vector<int32> slots; // positions and hash bits; negative for none
	uint32 mask;              // the table's size less one: a position's bits
	uint32 shift;             // log2 of the table's size

	// The positions taken out since the table was last filled: a bit each,
	// and for each 64 positions how many below them.
	std::vector<uint64> removedBits;
	std::vector<int32> removedBefore;
	int32 removedCount;
	// The rows the last removal took out, kept so that taking many rows out
	// allocates nothing.
	std::vector<int32> removedRows;
};

template <typename Visitor> void RowIndex::_VisitRows(int32 id, bool verified, Visitor visit) const
{
	if (slots.empty())
		return;
	const uint32 hash = Hash(id);
	// A slot whose hash bits differ, or that holds no row (a negative value
	// has the sign bit, which no live slot's value has), is passed over
	// without reading an ID.
	const uint32 wanted = static_cast<uint32>(SlotValue(hash, 0));
	for (uint32 i = HomeOf(hash); slots[i] != kEmptySlot; i = (i + 1) & mask) {
		const uint32 slot = static_cast<uint32>(slots[i]);
		if ((slot & ~mask) == wanted && (!verified || ids[slot & mask] == id)) {
			const int32 position = static_cast<int32>(slot & mask);
			visit(position - RemovedBelow(position));
		}
	}
}

#endif
