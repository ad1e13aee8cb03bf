#ifndef EDITOR_ROW_INDEX_H
#define EDITOR_ROW_INDEX_H

#include <SupportDefs.h>

#include <vector>

// The entry ID of every row of the editor's list, in row order, and a table
// that finds the rows carrying an ID without a walk. The window keeps it in
// step with its list through every addition, removal, emptying and refill,
// so that a notification naming many IDs costs a lookup per ID rather than
// a walk per ID.
//
// The table is open addressing in one flat array of row numbers: a slot
// holds only a row, and the row's ID is read from the array of IDs, so the
// whole index costs nine to fourteen bytes a row and filling it for 100,000
// rows allocates once. An ID may be carried by more than one row; every row is
// kept.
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

	// Adds a last row carrying `id`.
	void Append(int32 id);
	// Inserts `count` rows carrying `newIDs` before row `at` (at most
	// CountRows()); the rows from `at` on move down by `count`. Appending
	// costs as much as Append; inserting higher up renumbers every row below.
	void Insert(int32 at, const int32* newIDs, int32 count);

	// The first row carrying id; negative when no row does.
	int32 FirstRowOf(int32 id) const;
	bool Contains(int32 id) const { return FirstRowOf(id) >= 0; }

	int32 CountRows() const { return static_cast<int32>(ids.size()); }
	int32 IDAt(int32 row) const { return ids[row]; }

	// Calls visit(row) for every row carrying id, in no particular order.
	template <typename Visitor> void ForEachRow(int32 id, Visitor visit) const;

	// For each ID in order, takes out the first row carrying it that is
	// still there; an ID that no row left carries is skipped. The rows that
	// stay close up, in their order, in one pass. Returns the rows taken
	// out, numbered as they were before, in ascending order.
	std::vector<int32> RemoveFirstRowsOf(const std::vector<int32>& removedIDs);

private:
	uint32 SlotFor(int32 id) const;
	void Rehash(uint32 size);
	void InsertSlot(int32 row);
	void EraseSlot(uint32 slot);
	void CloseUp(const std::vector<int32>& removedRows);

	std::vector<int32> ids;   // row -> entry ID
	std::vector<int32> slots; // row numbers; negative for an empty slot
	uint32 mask;
	uint32 shift; // log2 of the table's size
};

template <typename Visitor> void RowIndex::ForEachRow(int32 id, Visitor visit) const
{
	if (slots.empty())
		return;
	for (uint32 i = SlotFor(id); slots[i] >= 0; i = (i + 1) & mask) {
		if (ids[slots[i]] == id)
			visit(slots[i]);
	}
}

#endif
