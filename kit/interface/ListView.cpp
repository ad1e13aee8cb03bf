#include <ListView.h>

#include <List.h>
#include <Message.h>
#include <OS.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Window.h>

#include "ViewInvocation.h"

#include <algorithm>
#include <cmath>
#include <vector>

struct BListView::ListData
{
	std::vector<BListItem*> items;
	// tops[i] is the top of row i (from 0); entries 0 .. fValidTops are
	// right, tops[CountItems()] is the data height once all are.
	std::vector<float> tops = std::vector<float>(1, 0.0f);
};

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
                     uint32 flags)
    : BView(frame, name, resizingMode, flags), fListType(type), fListData(new ListData),
      fValidTops(0), fDataHeight(0), fFirstSelected(-1), fSelectedCount(0), fLastClicked(-1),
      fAnchor(-1), fSelectMessage(NULL), fScrollView(NULL)
{
}

BListView::~BListView()
{
	// The items belong to whoever added them; they may already be gone.
	delete fSelectMessage;
	delete fListData;
}

// #pragma mark - row geometry

void BListView::_ItemsChangedFrom(int32 index)
{
	fListData->tops.resize(fListData->items.size() + 1);
	fValidTops = std::max(0, std::min(fValidTops, index));
}

void BListView::_EnsureTops(int32 count)
{
	count = std::min(count, (int32)fListData->items.size());
	for (int32 i = fValidTops; i < count; i++)
		fListData->tops[i + 1] = fListData->tops[i] + fListData->items[i]->Height();
	if (count > fValidTops)
		fValidTops = count;
	if (fValidTops == (int32)fListData->items.size())
		fDataHeight = fListData->tops[fValidTops];
}

int32 BListView::_RowAt(float y)
{
	int32 count = (int32)fListData->items.size();
	_EnsureTops(count);
	if (y < 0 || y >= fListData->tops[count])
		return -1;
	auto position =
	    std::upper_bound(fListData->tops.begin(), fListData->tops.begin() + count + 1, y);
	return (int32)(position - fListData->tops.begin()) - 1;
}

float BListView::DataHeight()
{
	_EnsureTops((int32)fListData->items.size());
	return fDataHeight;
}

BRect BListView::ItemFrame(int32 index)
{
	if (index < 0 || index >= (int32)fListData->items.size())
		return BRect();
	_EnsureTops(index + 1);
	BRect bounds = Bounds();
	return BRect(bounds.left, fListData->tops[index], bounds.right, fListData->tops[index + 1] - 1);
}

void BListView::_InvalidateFrom(int32 index)
{
	if (Window() == NULL)
		return;
	BRect bounds = Bounds();
	float top = 0;
	if (index > 0) {
		_EnsureTops(index);
		top = fListData->tops[std::min(index, (int32)fListData->items.size())];
	}
	if (top > bounds.bottom)
		return;
	Invalidate(BRect(bounds.left, std::max(top, bounds.top), bounds.right, bounds.bottom));
}

void BListView::InvalidateItem(int32 index)
{
	if (index < 0 || index >= (int32)fListData->items.size())
		return;
	// An item whose height changed moves every row below it.
	_EnsureTops(index + 1);
	if (fListData->tops[index + 1] - fListData->tops[index] != fListData->items[index]->Height()) {
		_ItemsChangedFrom(index + 1);
		fDataHeight = 0;
		DataHeight();
		_InvalidateFrom(index);
		_FixupScrollBar();
		return;
	}
	// A row scrolled out of sight has nothing to redraw.
	BRect frame = ItemFrame(index);
	if (frame.Intersects(Bounds()))
		Invalidate(frame);
}

void BListView::_FixupScrollBar()
{
	BScrollBar* bar = ScrollBar(B_VERTICAL);
	if (bar == NULL)
		return;
	float visible = Bounds().Height() + 1;
	float total = fDataHeight;
	bar->SetRange(0, std::max(0.0f, total - visible));
	bar->SetProportion(total > 0 ? std::min(1.0f, visible / total) : 1.0f);
	float step = fListData->items.empty() ? 20 : std::max(1.0f, fListData->items[0]->Height());
	bar->SetSteps(step, std::max(step, visible - step));
}

void BListView::_ScrollToItem(int32 index)
{
	BRect frame = ItemFrame(index);
	if (!frame.IsValid())
		return;
	BRect bounds = Bounds();
	if (frame.top < bounds.top)
		ScrollTo(bounds.left, frame.top);
	else if (frame.bottom > bounds.bottom)
		ScrollTo(bounds.left, std::max(0.0f, frame.bottom - bounds.Height()));
}

void BListView::ScrollToSelection()
{
	int32 selected = CurrentSelection(0);
	if (selected >= 0)
		_ScrollToItem(selected);
}

void BListView::ScrollTo(BPoint where)
{
	BView::ScrollTo(where);
}

// #pragma mark - adding and removing

void BListView::_ShiftIndexes(int32 from, int32 delta)
{
	// Indexes kept by the view that point at or past `from` move with the
	// rows.
	auto shift = [from, delta](int32& index) {
		if (index >= from)
			index += delta;
	};
	shift(fLastClicked);
	shift(fAnchor);
	if (fFirstSelected >= from)
		fFirstSelected += delta;
}

// An item that comes in selected joins the selection, unless a single
// selection list already has one, in which case it comes in unselected.
void BListView::_CountAddedSelection(BListItem* item, int32 index)
{
	if (!item->fSelected)
		return;
	if (fListType == B_SINGLE_SELECTION_LIST && fSelectedCount > 0) {
		item->fSelected = false;
		return;
	}
	fSelectedCount++;
	if (fFirstSelected < 0 || index < fFirstSelected)
		fFirstSelected = index;
}

bool BListView::AddItem(BListItem* item)
{
	return AddItem(item, (int32)fListData->items.size());
}

bool BListView::AddItem(BListItem* item, int32 index)
{
	int32 count = (int32)fListData->items.size();
	if (item == NULL || index < 0 || index > count)
		return false;
	BFont font;
	GetFont(&font);
	item->Update(this, &font);

	_ShiftIndexes(index, 1);
	fListData->items.insert(fListData->items.begin() + index, item);
	item->fIndexHint = index;
	fListData->tops.push_back(0);
	if (index == count && fValidTops == count) {
		fListData->tops[count + 1] = fListData->tops[count] + item->Height();
		fValidTops = count + 1;
	} else
		_ItemsChangedFrom(index);
	fDataHeight += item->Height();

	_CountAddedSelection(item, index);
	_InvalidateFrom(index);
	_FixupScrollBar();
	return true;
}

bool BListView::AddList(BList* newItems)
{
	if (newItems == NULL)
		return false;
	return AddList(newItems, (int32)fListData->items.size());
}

bool BListView::AddList(BList* newItems, int32 index)
{
	if (newItems == NULL || index < 0 || index > (int32)fListData->items.size())
		return false;
	// Everything up to the first NULL goes in, as adding the items one by
	// one would, but in one insertion: the rows below move once, and the
	// list is invalidated and its scroll bar set once, so that filling a
	// long list costs time linear in its length.
	int32 requested = newItems->CountItems();
	BListItem** first = (BListItem**)newItems->Items();
	int32 count = 0;
	while (count < requested && first[count] != NULL)
		count++;
	if (count > 0) {
		BFont font;
		GetFont(&font);
		int32 oldCount = (int32)fListData->items.size();
		bool appendedToValid = index == oldCount && fValidTops == oldCount;
		_ShiftIndexes(index, count);
		if (appendedToValid)
			fListData->tops.resize(oldCount + count + 1);
		// One pass over the new items does everything that reads or writes
		// them (sizing, position hint, height, selection), each item being
		// sized before anything else reads it. A list refilled with rows
		// that have lived a while finds them scattered over the heap, so
		// the items a few places ahead are fetched while one is handled:
		// the pass then runs at the memory's pace rather than its latency.
		const int32 kLookAhead = 32;
		for (int32 i = 0; i < count; i++) {
			if (i + kLookAhead < count) {
				// An item may straddle two cache lines.
				const char* ahead = reinterpret_cast<const char*>(first[i + kLookAhead]);
				__builtin_prefetch(ahead, 1);
				__builtin_prefetch(ahead + sizeof(BListItem) - 1, 1);
			}
			BListItem* item = first[i];
			item->Update(this, &font);
			const int32 row = index + i;
			item->fIndexHint = row;
			const float height = item->Height();
			if (appendedToValid) {
				fListData->tops[row + 1] = fListData->tops[row] + height;
				fValidTops = row + 1;
			}
			fDataHeight += height;
			_CountAddedSelection(item, row);
		}
		fListData->items.insert(fListData->items.begin() + index, first, first + count);
		if (!appendedToValid) {
			fListData->tops.resize(fListData->items.size() + 1);
			_ItemsChangedFrom(index);
		}
		for (int32 i = index + count; i < (int32)fListData->items.size(); i++)
			fListData->items[i]->fIndexHint = i;
		_InvalidateFrom(index);
		_FixupScrollBar();
	}
	return count == requested;
}

BListItem* BListView::RemoveItem(int32 index)
{
	if (index < 0 || index >= (int32)fListData->items.size())
		return NULL;
	BListItem* item = fListData->items[index];
	if (item->fSelected) {
		// Deselecting first lets SelectionChanged see the list without the
		// selection; it may change the list, so the item is looked up again.
		if (_SetSelected(index, false))
			_SelectionChanged();
		index = IndexOf(item);
		if (index < 0)
			return item;
	}
	fListData->items.erase(fListData->items.begin() + index);
	fListData->tops.pop_back();
	fValidTops = std::min(fValidTops, index);
	fDataHeight -= item->Height();
	if (fLastClicked == index)
		fLastClicked = -1;
	if (fAnchor == index)
		fAnchor = -1;
	_ShiftIndexes(index + 1, -1);
	item->fIndexHint = -1;
	_InvalidateFrom(index);
	_FixupScrollBar();
	return item;
}

bool BListView::RemoveItem(BListItem* item)
{
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	return RemoveItem(index) != NULL;
}

bool BListView::RemoveItems(int32 index, int32 count)
{
	int32 total = (int32)fListData->items.size();
	if (index < 0 || index >= total || count <= 0)
		return false;
	count = std::min(count, total - index);
	BListItem* first = fListData->items[index];
	bool changed = false;
	for (int32 i = index; i < index + count; i++)
		changed |= _SetSelected(i, false);
	if (changed) {
		_SelectionChanged();
		// The hook may have changed the list; start again from where the
		// first row went.
		index = IndexOf(first);
		if (index < 0)
			return true;
		count = std::min(count, (int32)fListData->items.size() - index);
	}
	for (int32 i = index; i < index + count; i++) {
		fDataHeight -= fListData->items[i]->Height();
		fListData->items[i]->fIndexHint = -1;
	}
	fListData->items.erase(fListData->items.begin() + index,
	                       fListData->items.begin() + index + count);
	fListData->tops.resize(fListData->items.size() + 1);
	fValidTops = std::min(fValidTops, index);
	if (fLastClicked >= index && fLastClicked < index + count)
		fLastClicked = -1;
	if (fAnchor >= index && fAnchor < index + count)
		fAnchor = -1;
	_ShiftIndexes(index + count, -count);
	_RecountSelection();
	_InvalidateFrom(index);
	_FixupScrollBar();
	return true;
}

void BListView::MakeEmpty()
{
	// Only the selected rows carry state that must not follow them out of
	// the list; the others are left untouched (a row's position hint is
	// checked before it is used), so emptying a long list costs no walk
	// over its rows.
	int32 selected = fFirstSelected;
	for (int32 left = fSelectedCount; selected >= 0 && left > 0; left--) {
		fListData->items[selected]->fSelected = false;
		if (left > 1)
			selected = _NextSelected(selected + 1);
	}
	fListData->items.clear();
	fListData->tops.assign(1, 0.0f);
	fValidTops = 0;
	fDataHeight = 0;
	fFirstSelected = -1;
	fSelectedCount = 0;
	fLastClicked = -1;
	fAnchor = -1;
	Invalidate();
	_FixupScrollBar();
}

bool BListView::ReplaceItem(int32 index, BListItem* item)
{
	if (item == NULL || index < 0 || index >= (int32)fListData->items.size())
		return false;
	BListItem* old = fListData->items[index];
	bool wasSelected = old->fSelected;
	old->fSelected = false;
	old->fIndexHint = -1;
	BFont font;
	GetFont(&font);
	item->Update(this, &font);
	item->fSelected = wasSelected;
	item->fIndexHint = index;
	fDataHeight += item->Height() - old->Height();
	fListData->items[index] = item;
	_ItemsChangedFrom(index);
	_InvalidateFrom(index);
	_FixupScrollBar();
	return true;
}

bool BListView::SwapItems(int32 a, int32 b)
{
	int32 count = (int32)fListData->items.size();
	if (a < 0 || b < 0 || a >= count || b >= count)
		return false;
	if (a == b)
		return true;
	std::swap(fListData->items[a], fListData->items[b]);
	fListData->items[a]->fIndexHint = a;
	fListData->items[b]->fIndexHint = b;
	_ItemsChangedFrom(std::min(a, b));
	_RecountSelection();
	_InvalidateFrom(std::min(a, b));
	return true;
}

bool BListView::MoveItem(int32 from, int32 to)
{
	int32 count = (int32)fListData->items.size();
	if (from < 0 || to < 0 || from >= count || to >= count)
		return false;
	BListItem* item = fListData->items[from];
	fListData->items.erase(fListData->items.begin() + from);
	fListData->items.insert(fListData->items.begin() + to, item);
	item->fIndexHint = to;
	_ItemsChangedFrom(std::min(from, to));
	_RecountSelection();
	_InvalidateFrom(std::min(from, to));
	return true;
}

void BListView::SortItems(int (*compare)(const void*, const void*))
{
	if (compare == NULL)
		return;
	// The comparison takes pointers to the list's elements, as BList's does.
	std::stable_sort(
	    fListData->items.begin(), fListData->items.end(),
	    [compare](BListItem* const& a, BListItem* const& b) { return compare(&a, &b) < 0; });
	for (size_t i = 0; i < fListData->items.size(); i++)
		fListData->items[i]->fIndexHint = (int32)i;
	_ItemsChangedFrom(0);
	_RecountSelection();
	Invalidate();
}

// #pragma mark - access

BListItem* BListView::ItemAt(int32 index) const
{
	if (index < 0 || index >= (int32)fListData->items.size())
		return NULL;
	return fListData->items[index];
}

int32 BListView::IndexOf(BPoint point) const
{
	return const_cast<BListView*>(this)->_RowAt(point.y);
}

int32 BListView::IndexOf(BListItem* item) const
{
	if (item == NULL)
		return -1;
	int32 count = (int32)fListData->items.size();
	// The item is usually where it was put, or close by when rows before it
	// came or went: search outwards from there.
	int32 hint = std::max(0, std::min(item->fIndexHint, count - 1));
	for (int32 distance = 0; distance < count; distance++) {
		int32 below = hint - distance;
		int32 above = hint + distance;
		if (below < 0 && above >= count)
			break;
		if (below >= 0 && fListData->items[below] == item) {
			item->fIndexHint = below;
			return below;
		}
		if (above < count && fListData->items[above] == item) {
			item->fIndexHint = above;
			return above;
		}
	}
	return -1;
}

BListItem* BListView::FirstItem() const
{
	return fListData->items.empty() ? NULL : fListData->items.front();
}

BListItem* BListView::LastItem() const
{
	return fListData->items.empty() ? NULL : fListData->items.back();
}

bool BListView::HasItem(BListItem* item) const
{
	return IndexOf(item) >= 0;
}

int32 BListView::CountItems() const
{
	return (int32)fListData->items.size();
}

bool BListView::IsEmpty() const
{
	return fListData->items.empty();
}

const BListItem** BListView::Items() const
{
	return const_cast<const BListItem**>(fListData->items.data());
}

// #pragma mark - selection

bool BListView::_SetSelected(int32 index, bool selected)
{
	BListItem* item = fListData->items[index];
	if (item->fSelected == selected)
		return false;
	item->fSelected = selected;
	if (selected) {
		fSelectedCount++;
		if (fFirstSelected < 0 || index < fFirstSelected)
			fFirstSelected = index;
	} else {
		fSelectedCount--;
		if (index == fFirstSelected)
			fFirstSelected = _NextSelected(index + 1);
	}
	InvalidateItem(index);
	return true;
}

int32 BListView::_NextSelected(int32 from) const
{
	if (fSelectedCount <= 0)
		return -1;
	for (int32 i = std::max(0, from); i < (int32)fListData->items.size(); i++) {
		if (fListData->items[i]->fSelected)
			return i;
	}
	return -1;
}

void BListView::_RecountSelection()
{
	fSelectedCount = 0;
	fFirstSelected = -1;
	for (int32 i = 0; i < (int32)fListData->items.size(); i++) {
		if (!fListData->items[i]->fSelected)
			continue;
		if (fListType == B_SINGLE_SELECTION_LIST && fSelectedCount > 0) {
			fListData->items[i]->fSelected = false;
			continue;
		}
		if (fFirstSelected < 0)
			fFirstSelected = i;
		fSelectedCount++;
	}
}

bool BListView::_DeselectAll(int32 exceptFrom, int32 exceptTo)
{
	bool changed = false;
	int32 index = fFirstSelected;
	// The walk stops at the last selected row: looking past it for another
	// would cross the rest of the list on every new selection.
	for (int32 left = fSelectedCount; index >= 0 && left > 0; left--) {
		int32 next = left > 1 ? _NextSelected(index + 1) : -1;
		if (index < exceptFrom || index > exceptTo)
			changed |= _SetSelected(index, false);
		index = next;
	}
	return changed;
}

void BListView::_SelectionChanged()
{
	SelectionChanged();
	if (fSelectMessage != NULL)
		Invoke(fSelectMessage);
}

void BListView::Select(int32 index, bool extend)
{
	Select(index, index, extend);
}

void BListView::Select(int32 from, int32 to, bool extend)
{
	int32 count = (int32)fListData->items.size();
	if (from > to)
		std::swap(from, to);
	if (from < 0 || to >= count)
		return;
	if (fListType == B_SINGLE_SELECTION_LIST) {
		to = from;
		extend = false;
	}
	bool changed = false;
	if (!extend)
		changed |= _DeselectAll(from, to);
	for (int32 i = from; i <= to; i++)
		changed |= _SetSelected(i, true);
	fAnchor = from;
	if (changed)
		_SelectionChanged();
}

bool BListView::IsItemSelected(int32 index) const
{
	BListItem* item = ItemAt(index);
	return item != NULL && item->fSelected;
}

int32 BListView::CurrentSelection(int32 index) const
{
	if (index < 0 || fSelectedCount <= index)
		return -1;
	int32 found = fFirstSelected;
	for (int32 i = 0; i < index && found >= 0; i++)
		found = _NextSelected(found + 1);
	return found;
}

void BListView::DeselectAll()
{
	if (_DeselectAll(0, -1))
		_SelectionChanged();
}

void BListView::DeselectExcept(int32 exceptFrom, int32 exceptTo)
{
	if (exceptFrom > exceptTo)
		std::swap(exceptFrom, exceptTo);
	if (_DeselectAll(exceptFrom, exceptTo))
		_SelectionChanged();
}

void BListView::Deselect(int32 index)
{
	if (index < 0 || index >= (int32)fListData->items.size())
		return;
	if (_SetSelected(index, false))
		_SelectionChanged();
}

void BListView::SelectionChanged()
{
}

void BListView::SetListType(list_view_type type)
{
	fListType = type;
	if (type == B_SINGLE_SELECTION_LIST && fSelectedCount > 1) {
		_RecountSelection();
		Invalidate();
	}
}

list_view_type BListView::ListType() const
{
	return fListType;
}

void BListView::SetSelectionMessage(BMessage* message)
{
	if (message == fSelectMessage)
		return;
	delete fSelectMessage;
	fSelectMessage = message;
}

void BListView::SetInvocationMessage(BMessage* message)
{
	SetMessage(message);
}

BMessage* BListView::SelectionMessage() const
{
	return fSelectMessage;
}

uint32 BListView::SelectionCommand() const
{
	return fSelectMessage != NULL ? fSelectMessage->what : 0;
}

BMessage* BListView::InvocationMessage() const
{
	return Message();
}

uint32 BListView::InvocationCommand() const
{
	return Command();
}

status_t BListView::Invoke(BMessage* message)
{
	BMessage copy;
	if (!kit::PrepareInvocation(*this, this, message, &copy))
		return B_BAD_VALUE;
	for (int32 i = 0, index; (index = CurrentSelection(i)) >= 0; i++)
		copy.AddInt32("index", index);
	return kit::SendInvocation(*this, this, &copy);
}

// #pragma mark - BView hooks

void BListView::AttachedToWindow()
{
	_FixupScrollBar();
	if (!Messenger().IsValid())
		SetTarget(Window());
}

void BListView::TargetedByScrollView(BScrollView* scrollView)
{
	fScrollView = scrollView;
	_FixupScrollBar();
}

void BListView::FrameResized(float newWidth, float newHeight)
{
	_FixupScrollBar();
}

void BListView::SetFont(const BFont* font, uint32 mask)
{
	BView::SetFont(font, mask);
}

void BListView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	if (fScrollView != NULL)
		fScrollView->SetBorderHighlighted(focus && IsFocus());
}

void BListView::Draw(BRect updateRect)
{
	int32 count = (int32)fListData->items.size();
	if (count == 0)
		return;
	_EnsureTops(count);
	// Only the rows that meet the update rectangle are drawn.
	int32 first = _RowAt(std::max(0.0f, updateRect.top));
	if (first < 0)
		return;
	BRect bounds = Bounds();
	for (int32 i = first; i < count && fListData->tops[i] <= updateRect.bottom; i++) {
		BRect frame(bounds.left, fListData->tops[i], bounds.right, fListData->tops[i + 1] - 1);
		if (frame.IsValid())
			fListData->items[i]->DrawItem(this, frame, false);
	}
}

void BListView::MouseDown(BPoint where)
{
	if (!IsFocus())
		MakeFocus(true);
	int32 index = IndexOf(where);
	if (index < 0)
		return;
	int32 clicks = 1;
	int32 modifiers = 0;
	if (Window() != NULL && Window()->CurrentMessage() != NULL) {
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
		Window()->CurrentMessage()->FindInt32("modifiers", &modifiers);
	}
	if (clicks >= 2 && index == fLastClicked) {
		Invoke();
		return;
	}
	fLastClicked = index;
	if (fListType == B_MULTIPLE_SELECTION_LIST) {
		if ((modifiers & B_SHIFT_KEY) != 0 && fAnchor >= 0) {
			int32 anchor = fAnchor;
			Select(std::min(anchor, index), std::max(anchor, index), false);
			fAnchor = anchor;
			return;
		}
		if ((modifiers & B_COMMAND_KEY) != 0) {
			if (IsItemSelected(index))
				Deselect(index);
			else
				Select(index, true);
			return;
		}
	}
	Select(index, false);
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	int32 count = (int32)fListData->items.size();
	int32 selected = CurrentSelection(0);
	BRect bounds = Bounds();
	// Selects the row alone and scrolls it into view; nothing in an empty
	// list.
	auto selectRow = [this, count](int32 index) {
		if (count == 0)
			return;
		Select(index, false);
		_ScrollToItem(index);
	};
	switch (bytes[0]) {
	case B_UP_ARROW:
		selectRow(selected < 0 ? 0 : std::max(0, selected - 1));
		return;
	case B_DOWN_ARROW:
		selectRow(selected < 0 ? 0 : std::min(count - 1, selected + 1));
		return;
	case B_HOME:
		selectRow(0);
		return;
	case B_END:
		selectRow(count - 1);
		return;
	case B_PAGE_UP:
	case B_PAGE_DOWN: {
		float page = bounds.Height();
		float limit = std::max(0.0f, DataHeight() - (bounds.Height() + 1));
		float top = bounds.top + (bytes[0] == B_PAGE_UP ? -page : page);
		ScrollTo(bounds.left, std::max(0.0f, std::min(limit, top)));
		return;
	}
	case B_RETURN:
	case B_SPACE:
		Invoke();
		return;
	default:
		BView::KeyDown(bytes, numBytes);
		return;
	}
}
