#ifndef _LIST_VIEW_H
#define _LIST_VIEW_H

// A list of rows stacked top to bottom, with a selection. Rows are kept in
// an array and their tops in a running sum rebuilt lazily from the first
// row that changed, so adding at the end, finding a row's frame and finding
// the row under a point stay cheap for lists of 100,000 rows; drawing
// touches only the rows that intersect the update rectangle.
//
// Threads: as BView.

#include <Invoker.h>
#include <ListItem.h>
#include <View.h>

class BList;

enum list_view_type
{
	B_SINGLE_SELECTION_LIST,
	B_MULTIPLE_SELECTION_LIST
};

class BListView : public BView, public BInvoker
{
public:
	BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
	          uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	          uint32 flags = B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
	virtual ~BListView();

	// BView hooks
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MakeFocus(bool focus = true);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void TargetedByScrollView(BScrollView* scrollView);
	virtual void AttachedToWindow();
	virtual void ScrollTo(BPoint where);
	void ScrollTo(float x, float y) { ScrollTo(BPoint(x, y)); }
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);

	// BInvoker hooks
	virtual status_t Invoke(BMessage* message = NULL);

	// Adding sizes the item from this view's font (BListItem::Update).
	virtual bool AddItem(BListItem* item);
	virtual bool AddItem(BListItem* item, int32 index);
	virtual bool AddList(BList* newItems);
	virtual bool AddList(BList* newItems, int32 index);
	// Removing a selected row deselects it first (SelectionChanged).
	virtual bool RemoveItem(BListItem* item);
	virtual BListItem* RemoveItem(int32 index);
	virtual bool RemoveItems(int32 index, int32 count);

	BListItem* ItemAt(int32 index) const;
	int32 IndexOf(BPoint point) const;
	int32 IndexOf(BListItem* item) const;
	BListItem* FirstItem() const;
	BListItem* LastItem() const;
	bool HasItem(BListItem* item) const;
	int32 CountItems() const;
	// Removes every row without deleting it and clears the selection
	// without calling SelectionChanged.
	virtual void MakeEmpty();
	bool IsEmpty() const;
	// The items in order (owned by the caller's list, not copied).
	const BListItem** Items() const;
	void InvalidateItem(int32 index);
	BRect ItemFrame(int32 index);
	void ScrollToSelection();
	// Swaps and moves rows, keeping their selection state.
	bool SwapItems(int32 a, int32 b);
	bool MoveItem(int32 from, int32 to);
	bool ReplaceItem(int32 index, BListItem* item);
	void SortItems(int (*compare)(const void*, const void*));

	// Selection. An index outside the list is ignored; SelectionChanged
	// is called only when the selection really changed.
	void Select(int32 index, bool extend = false);
	void Select(int32 from, int32 to, bool extend = false);
	bool IsItemSelected(int32 index) const;
	// The index-th selected row, -1 when there are fewer.
	int32 CurrentSelection(int32 index = 0) const;
	void DeselectAll();
	void DeselectExcept(int32 exceptFrom, int32 exceptTo);
	void Deselect(int32 index);
	virtual void SelectionChanged();

	virtual void SetListType(list_view_type type);
	list_view_type ListType() const;
	virtual void SetSelectionMessage(BMessage* message);
	virtual void SetInvocationMessage(BMessage* message);
	BMessage* SelectionMessage() const;
	uint32 SelectionCommand() const;
	BMessage* InvocationMessage() const;
	uint32 InvocationCommand() const;

private:
	// The height of all rows together.
	float DataHeight();
	bool _SetSelected(int32 index, bool selected);
	int32 _NextSelected(int32 from) const;
	bool _DeselectAll(int32 exceptFrom, int32 exceptTo);
	void _SelectionChanged();
	void _RecountSelection();
	void _ItemsChangedFrom(int32 index);
	void _EnsureTops(int32 count);
	int32 _RowAt(float y);
	void _InvalidateFrom(int32 index);
	void _FixupScrollBar();
	void _ScrollToItem(int32 index);
	void _ShiftIndexes(int32 from, int32 delta);
	void _CountAddedSelection(BListItem* item, int32 index);

	// The rows and their tops (the kit's own record, so that this header
	// names no library type).
	struct ListData;

	list_view_type fListType;
	ListData* fListData;
	int32 fValidTops;
	float fDataHeight;
	int32 fFirstSelected;
	int32 fSelectedCount;
	int32 fLastClicked;
	int32 fAnchor;
	BMessage* fSelectMessage;
	BScrollView* fScrollView;
};

#endif
