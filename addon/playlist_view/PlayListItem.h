#ifndef PLAYLIST_VIEW_PLAY_LIST_ITEM_H
#define PLAYLIST_VIEW_PLAY_LIST_ITEM_H

#include <ListItem.h>
#include <String.h>

// One row of the playlist view: the host's entry ID and the text the row
// shows. Kept small on purpose, since a playlist may hold a million of them:
// a label of up to kShortLabel bytes lies in the row itself, so that the row
// is one cache line (64 bytes where pointers have 64 bits) with no chunk of
// the heap beside it, and filling, sizing, drawing or renaming a row reads
// and writes that one line. A longer label is kept on the heap, in memory
// the row then keeps, as a string keeps its capacity.
//
// Threads: used only on the owning window's thread.
class PlayListItem : public BListItem
{
public:
	PlayListItem(int32 id, const char* label);
	virtual ~PlayListItem();

	int32 ID() const { return id; }
	// Makes the row stand for another entry (the window reuses rows when
	// it refills its list).
	void SetID(int32 entryID) { id = entryID; }
	void SetLabel(const char* text);
	BString Label() const;
	// The label's text without a copy.
	const char* LabelText() const { return longLabel ? _LongText() : shortText; }
	// The label's first byte (NUL for an empty label), kept beside the ID
	// so that a key press can scan the rows without reaching a label kept
	// on the heap.
	char FirstByte() const { return firstByte; }

	// BListItem hooks
	virtual void DrawItem(BView* owner, BRect frame, bool complete = false);
	// Every row has the height its own fonts need, whatever font the owner
	// has when the row is added: the rows of a list are all alike.
	virtual void Update(BView* owner, const BFont* font);

	// The height of every row: the taller of the plain and the bold 12-point
	// font, from the top of their tallest glyphs to two pixels below the
	// baseline, which sits two pixels above the row's bottom edge.
	static float RowHeight();

	// Rows come from blocks of their own (RowAllocator), in the order they
	// are made, rather than from the general heap.
	static void* operator new(size_t size);
	static void operator delete(void* row);
	// Deletes many rows, as delete would one by one, giving their memory
	// back in one step.
	static void DeleteRows(PlayListItem** rows, int32 count);

	// The longest label, with its terminating NUL, kept in the row itself.
	enum
	{
		kShortLabel = 30
	};

private:
	// Not copyable (a long label has one owner): declared and never defined.
	PlayListItem(const PlayListItem&);
	PlayListItem& operator=(const PlayListItem&);

	char* _LongText() const;
	size_t _LongCapacity() const;
	void _FreeLongText();

	int32 id;
	char firstByte;
	// Whether shortText holds the address of a label on the heap, and the
	// size of its memory, rather than the label itself.
	bool longLabel;
	char shortText[kShortLabel];
};

#endif
