#ifndef EDITOR_ROW_INDEX_H
#define EDITOR_ROW_INDEX_H

#include <SupportDefs.h>

#include <vector>

// Pairs of an entry ID and a number (a row of the editor's list, or where
// the ID stands in a notification), found by ID without a walk. An
// open-addressing table in one flat array, so that filling it for 100,000
// pairs allocates once instead of once per pair. An ID may have more than
// one number; each (ID, number) pair is kept. The editor fills one with a
// notification's IDs and checks every row against it in one walk.
//
// Threads: used only on the owning window's thread.
class RowIndex
{
public:
	RowIndex();

	void MakeEmpty();
	// Makes room for `count` pairs without growing again.
	void Reserve(int32 count);

	void Add(int32 id, int32 row);
	// Forgets one pair; false when it was not there.
	bool Remove(int32 id, int32 row);
	// Gives the pair (id, from) the row `to`; false when it was not there.
	bool Move(int32 id, int32 from, int32 to);

	int32 CountPairs() const { return count; }

	// Calls visit(row) for every row carrying id, in no particular order.
	template <typename Visitor> void ForEachRow(int32 id, Visitor visit) const;

private:
	struct Slot
	{
		int32 id;
		int32 row; // negative for an empty slot
	};

	uint32 SlotFor(int32 id) const;
	int32 Find(int32 id, int32 row) const;
	void Grow(int32 minimumPairs);

	std::vector<Slot> slots;
	uint32 mask;
	uint32 shift; // log2 of the table's size, at least 4
	int32 count;
};

template <typename Visitor> void RowIndex::ForEachRow(int32 id, Visitor visit) const
{
	if (slots.empty())
		return;
	for (uint32 i = SlotFor(id); slots[i].row >= 0; i = (i + 1) & mask) {
		if (slots[i].id == id)
			visit(slots[i].row);
	}
}

#endif
