// BListView: the selection and when SelectionChanged is called, removing
// rows, keys, clicks, row geometry, drawing only what shows, scrolling, and
// lists of 100,000 rows.

#include "InterfaceTestSupport.h"
#include "MessageLog.h"
#include "Watchdog.h"

#include <ListItem.h>
#include <ListView.h>
#include <ScrollView.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Notes every SelectionChanged with the selection it sees.
class CountingList : public BListView
{
public:
	// The default frame is 200 by 100 pixels, since both edges of a BRect count; the list needs no
	// window for tests that call it directly.
	CountingList(BRect frame = BRect(0, 0, 199, 99))
	    : BListView(frame, "list", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES)
	{
	}
	// Reads the selection at the moment of the call, so the hook must run after the list has
	// updated it: a deselection is noted as -1, and selecting row 2 as 2.
	void SelectionChanged() override { seen.push_back(CurrentSelection(0)); }
	// Grows on whichever thread changes the selection; once the list is in a shown window, read it
	// with that window locked.
	std::vector<int32> seen;
};

// A row of a fixed height, whatever the font.
class TallItem : public BStringItem
{
public:
	TallItem(const char* text, float height) : BStringItem(text), fTall(height) {}
	// The base class sets a height from the font, so the fixed height has to be set after it, on
	// each update, or it would be lost.
	void Update(BView* owner, const BFont* font) override
	{
		BStringItem::Update(owner, font);
		SetHeight(fTall);
	}

private:
	float fTall;
};

// Rows owned by the test, added to a list.
class Rows
{
public:
	// The list gets plain pointers while fItems keeps ownership. The rows must outlive their stay
	// in the list, so a test empties the list before this object goes.
	Rows(BListView* list, int32 count)
	{
		for (int32 i = 0; i < count; i++) {
			fItems.emplace_back(new BStringItem(("Row " + std::to_string(i)).c_str()));
			list->AddItem(fItems.back().get());
		}
	}
	// Indexes by order of creation, not by place in the list: [2] is still "Row 2" after rows have
	// been added or removed.
	BListItem* operator[](int32 index) { return fItems[index].get(); }

private:
	std::vector<std::unique_ptr<BStringItem>> fItems;
};

// One action on a fresh list of five rows and the state it must leave. Calls made by the initial
// selection are not part of `calls`.
struct SelectionCase
{
	const char* behaviour;
	int32 initial; // selected before the action, -1 for none
	std::function<void(BListView*, Rows&)> action;
	int32 selected;           // afterwards
	std::vector<int32> calls; // what SelectionChanged saw, in order
	int32 count = 5;          // rows afterwards
};

// Calls the list's KeyDown directly with a one-byte, terminated string, so neither focus nor a
// shown window is needed, unlike test::Key, which goes through the display.
void Key(BListView* list, char byte)
{
	char bytes[2] = {byte, 0};
	list->KeyDown(bytes, 1);
}

TEST(ListViewSelectionTest, SelectionChangedIsCalledOnlyWhenTheSelectionChanges)
{
	// The calls follow the selected row, not its index: with row 2 selected, removing row 0 leaves
	// index 1 and no call, because the same row is still selected. Removing the selected row
	// itself gives one call that sees -1, while MakeEmpty clears the selection without a call.
	// Cases that leave out the last value expect the five rows to remain.
	const SelectionCase cases[] = {
	    {"selecting a row", -1, [](BListView* l, Rows&) { l->Select(2); }, 2, {2}},
	    {"selecting the selected row again changes nothing",
	     2,
	     [](BListView* l, Rows&) { l->Select(2, false); },
	     2,
	     {}},
	    {"selecting another row replaces the selection",
	     2,
	     [](BListView* l, Rows&) { l->Select(3); },
	     3,
	     {3}},
	    {"an index below the list is ignored",
	     2,
	     [](BListView* l, Rows&) { l->Select(-1); },
	     2,
	     {}},
	    {"an index past the end is ignored", 2, [](BListView* l, Rows&) { l->Select(5); }, 2, {}},
	    {"deselecting the selected row", 2, [](BListView* l, Rows&) { l->Deselect(2); }, -1, {-1}},
	    {"deselecting another row", 2, [](BListView* l, Rows&) { l->Deselect(1); }, 2, {}},
	    {"deselecting all with nothing selected",
	     -1,
	     [](BListView* l, Rows&) { l->DeselectAll(); },
	     -1,
	     {}},
	    {"removing the selected row by index deselects it first",
	     2,
	     [](BListView* l, Rows&) { EXPECT_NE(l->RemoveItem(2), nullptr); },
	     -1,
	     {-1},
	     4},
	    {"removing the selected row by pointer deselects it first",
	     2,
	     [](BListView* l, Rows& rows) { EXPECT_TRUE(l->RemoveItem(rows[2])); },
	     -1,
	     {-1},
	     4},
	    {"removing a row above the selection moves it up",
	     2,
	     [](BListView* l, Rows&) { l->RemoveItem(0); },
	     1,
	     {},
	     4},
	    {"adding a row above the selection moves it down",
	     2,
	     [](BListView* l, Rows& rows) { l->AddItem(new BStringItem("new"), 0); },
	     3,
	     {},
	     6},
	    {"removing a range with the selection in it",
	     2,
	     [](BListView* l, Rows&) { EXPECT_TRUE(l->RemoveItems(1, 2)); },
	     -1,
	     {-1},
	     3},
	    {"emptying the list clears the selection silently",
	     2,
	     [](BListView* l, Rows&) { l->MakeEmpty(); },
	     -1,
	     {},
	     0},
	    {"down with nothing selected selects the first row",
	     -1,
	     [](BListView* l, Rows&) { Key(l, B_DOWN_ARROW); },
	     0,
	     {0}},
	    {"up with nothing selected selects the first row",
	     -1,
	     [](BListView* l, Rows&) { Key(l, B_UP_ARROW); },
	     0,
	     {0}},
	    {"down selects the next row", 2, [](BListView* l, Rows&) { Key(l, B_DOWN_ARROW); }, 3, {3}},
	    {"up selects the previous row", 2, [](BListView* l, Rows&) { Key(l, B_UP_ARROW); }, 1, {1}},
	    {"down on the last row stays", 4, [](BListView* l, Rows&) { Key(l, B_DOWN_ARROW); }, 4, {}},
	    {"up on the first row stays", 0, [](BListView* l, Rows&) { Key(l, B_UP_ARROW); }, 0, {}},
	    {"home selects the first row", 3, [](BListView* l, Rows&) { Key(l, B_HOME); }, 0, {0}},
	    {"end selects the last row", 1, [](BListView* l, Rows&) { Key(l, B_END); }, 4, {4}},
	    {"another key leaves the selection", 1, [](BListView* l, Rows&) { Key(l, 'x'); }, 1, {}},
	};
	for (const SelectionCase& c : cases) {
		CountingList list;
		Rows rows(&list, 5);
		if (c.initial >= 0)
			list.Select(c.initial);
		// Drops the entry that the initial Select has just made, so that `seen` holds the action's
		// calls alone.
		list.seen.clear();
		c.action(&list, rows);
		EXPECT_EQ(list.CurrentSelection(), c.selected) << c.behaviour;
		EXPECT_EQ(list.seen, c.calls) << c.behaviour;
		EXPECT_EQ(list.CountItems(), c.count) << c.behaviour;
		// The list and the item each answer whether a row is selected, and both must agree. With
		// -1 expected, no index matches, so every row has to be unselected.
		for (int32 i = 0; i < list.CountItems(); i++) {
			EXPECT_EQ(list.IsItemSelected(i), i == c.selected) << c.behaviour << ", row " << i;
			EXPECT_EQ(list.ItemAt(i)->IsSelected(), i == c.selected) << c.behaviour;
		}
		// Six rows means the case added one with new, at index 0, which Rows does not own. The
		// cast picks removal by index, since a bare 0 is also a null pointer constant.
		if (c.count == 6)
			delete list.RemoveItem(int32(0));
		// Lets go of the rows without deleting them. `rows` is declared after `list` and so
		// destroyed first; the list would otherwise be left with dangling pointers.
		list.MakeEmpty();
	}
}

TEST(ListViewSelectionTest, MultipleSelectionListsKeepSeveralRows)
{
	BListView list(BRect(0, 0, 99, 99), "list", B_MULTIPLE_SELECTION_LIST);
	Rows rows(&list, 6);
	// The first Select replaces, the next two extend: row 1, then 3, then the range 4 to 5.
	list.Select(1);
	list.Select(3, true);
	list.Select(4, 5, true);
	// CurrentSelection(n) gives the nth selected row counted from the top, and -1 once n is past
	// the last one, which is how a caller's loop ends.
	EXPECT_EQ(list.CurrentSelection(0), 1);
	EXPECT_EQ(list.CurrentSelection(1), 3);
	EXPECT_EQ(list.CurrentSelection(2), 4);
	EXPECT_EQ(list.CurrentSelection(3), 5);
	EXPECT_EQ(list.CurrentSelection(4), -1);
	// Without the extend argument the four selected rows give way to row 2 alone.
	list.Select(2);
	EXPECT_EQ(list.CurrentSelection(0), 2);
	EXPECT_EQ(list.CurrentSelection(1), -1);
	list.MakeEmpty();
}

TEST(ListViewTest, StacksRowsAndFindsThemByIndexPointAndItem)
{
	BListView list(BRect(0, 0, 199, 99), "list");
	// Different heights make a wrong offset show up. `c` goes in before `b`, so inserting `b` at 1
	// also has to push `c` down.
	TallItem a("a", 10), b("b", 25), c("c", 5);
	EXPECT_TRUE(list.AddItem(&a));
	EXPECT_TRUE(list.AddItem(&c));
	EXPECT_TRUE(list.AddItem(&b, 1));
	// Neither an index beyond the three rows nor a null item may be added; the frames below hold
	// only if both calls leave the list as it was.
	EXPECT_FALSE(list.AddItem(&b, 7));
	EXPECT_FALSE(list.AddItem(nullptr));

	// Frames include their last pixel, so a row of height h at top t ends at t + h - 1: heights
	// 10, 25 and 5 give 0 to 9, 10 to 34 and 35 to 39.
	EXPECT_EQ(list.ItemFrame(0), BRect(0, 0, 199, 9));
	EXPECT_EQ(list.ItemFrame(1), BRect(0, 10, 199, 34));
	EXPECT_EQ(list.ItemFrame(2), BRect(0, 35, 199, 39));
	EXPECT_FALSE(list.ItemFrame(3).IsValid());
	// Probes both sides of a border: 9 is the last pixel of the first row, 10 the first of the
	// second, and 40 lies just below the last row.
	EXPECT_EQ(list.IndexOf(BPoint(5, 9)), 0);
	EXPECT_EQ(list.IndexOf(BPoint(5, 10)), 1);
	EXPECT_EQ(list.IndexOf(BPoint(5, 39)), 2);
	EXPECT_EQ(list.IndexOf(BPoint(5, 40)), -1);
	EXPECT_EQ(list.IndexOf(&c), 2);
	EXPECT_EQ(list.FirstItem(), &a);
	EXPECT_EQ(list.LastItem(), &c);
	EXPECT_TRUE(list.HasItem(&b));
	EXPECT_EQ(list.ItemFrame(2).bottom, 39);

	// Removal hands the item back undeleted, which matters here because the items live on the
	// stack. `c` then moves up by the 25 pixels of `b`, to 10.
	EXPECT_EQ(list.RemoveItem(int32(1)), &b);
	EXPECT_EQ(list.RemoveItem(int32(5)), nullptr);
	EXPECT_FALSE(list.RemoveItem(&b));
	EXPECT_EQ(list.ItemFrame(1), BRect(0, 10, 199, 14));
	EXPECT_EQ(list.IndexOf(&c), 1);
	list.MakeEmpty();
	EXPECT_TRUE(list.IsEmpty());
	EXPECT_EQ(list.FirstItem(), nullptr);
}

TEST(ListViewTest, ARowsDefaultHeightComesFromTheListsFont)
{
	BListView list(BRect(0, 0, 199, 99), "list");
	BFont font(be_plain_font);
	font.SetSize(20);
	// The font has to be set before the row is added, as the row is measured with the list's font
	// on being added.
	list.SetFont(&font);
	BStringItem item("row");
	list.AddItem(&item);
	font_height height;
	font.GetHeight(&height);
	EXPECT_EQ(item.Height(), ceilf(height.ascent + height.descent + height.leading));
	EXPECT_GT(item.Height(), 20);
	// The width is the frame's right minus left, 199, not the 200 pixels it covers.
	EXPECT_EQ(item.Width(), 199);
	list.MakeEmpty();
}

// A list of 100 rows of 10 pixels in a vertical scroll view: 1000 pixels of rows with 100 showing,
// so the top can scroll from 0 to 900. The window is never shown, and the tests call the list
// directly.
class ListWindowTest : public testing::Test
{
protected:
	void SetUp() override
	{
		test::HeadlessDisplay();
		fWindow = new BWindow(BRect(0, 0, 299, 199), "List", B_TITLED_WINDOW_LOOK,
		                      B_NORMAL_WINDOW_FEEL, 0);
		fList = new CountingList(BRect(0, 0, 199, 99));
		fScroll = new BScrollView("scroll", fList, B_FOLLOW_ALL_SIDES, 0, false, true);
		fWindow->AddChild(fScroll);
		for (int32 i = 0; i < 100; i++)
			fList->AddItem(new TallItem(("Row " + std::to_string(i)).c_str(), 10));
	}

	// The rows were made with new and the list does not delete them, so they are freed before Quit
	// destroys the window along with its views. Taking them from the end avoids shifting the
	// others. Quit needs the window locked.
	void TearDown() override
	{
		if (fWindow->Lock()) {
			while (fList->CountItems() > 0)
				delete fList->RemoveItem(fList->CountItems() - 1);
			fWindow->Quit();
		}
	}

	BWindow* fWindow = nullptr;
	CountingList* fList = nullptr;
	BScrollView* fScroll = nullptr;
};

TEST_F(ListWindowTest, DrawsOnlyTheRowsThatShow)
{
	// At 500 the view shows 500 to 599, rows 50 to 59. The conversion to window coordinates comes
	// after the scroll because it depends on the scroll position.
	fList->ScrollTo(0, 500);
	BRect listInWindow = kit::ViewPrivate::ConvertToWindow(fList, fList->Bounds());
	std::vector<std::string> drawn = test::Strings(test::Record(fWindow, listInWindow));
	std::vector<std::string> expected;
	for (int32 i = 50; i < 60; i++)
		expected.push_back("Row " + std::to_string(i));
	EXPECT_EQ(drawn, expected);

	// An update of one row draws that row alone.
	BRect row = kit::ViewPrivate::ConvertToWindow(fList, fList->ItemFrame(53));
	EXPECT_EQ(test::Strings(test::Record(fWindow, row)), (std::vector<std::string>{"Row 53"}));
}

TEST_F(ListWindowTest, ScrollToSelectionScrollsTheLeastNeeded)
{
	// Row 30 lies below the view, so its bottom, 309, is brought to the view's bottom: 309 - 99 =
	// 210.
	fList->Select(30);
	fList->ScrollToSelection();
	// Row 30 spans 300 .. 309; the view shows 100 pixels.
	EXPECT_EQ(fList->Bounds().top, 210);
	// Row 25 spans 250 to 259, already inside 210 to 309, so nothing moves. Row 5 lies above the
	// view, so its top, 50, becomes the view's top.
	fList->Select(25);
	fList->ScrollToSelection();
	EXPECT_EQ(fList->Bounds().top, 210);
	fList->Select(5);
	fList->ScrollToSelection();
	EXPECT_EQ(fList->Bounds().top, 50);
	// Keys scroll to the row they select.
	Key(fList, B_END);
	EXPECT_EQ(fList->Bounds().bottom, 999);
	Key(fList, B_HOME);
	EXPECT_EQ(fList->Bounds().top, 0);
}

TEST_F(ListWindowTest, PageKeysScrollByAPageWithinTheRows)
{
	// A page is the bounds' height, 99, one less than the 100 pixels that show, so one line of
	// pixels stays in view.
	Key(fList, B_PAGE_DOWN);
	EXPECT_EQ(fList->Bounds().top, 99);
	Key(fList, B_PAGE_DOWN);
	EXPECT_EQ(fList->Bounds().top, 198);
	// The third press starts at 0 and must stay there. Likewise, twenty pages down would reach
	// 1980 but stop at 1000 - 100 = 900.
	Key(fList, B_PAGE_UP);
	Key(fList, B_PAGE_UP);
	Key(fList, B_PAGE_UP);
	EXPECT_EQ(fList->Bounds().top, 0);
	for (int i = 0; i < 20; i++)
		Key(fList, B_PAGE_DOWN);
	EXPECT_EQ(fList->Bounds().top, 900);
	EXPECT_EQ(fList->CurrentSelection(), -1);
}

TEST_F(ListWindowTest, TheScrollBarTracksTheRowsAndTheScrolling)
{
	BScrollBar* bar = fScroll->ScrollBar(B_VERTICAL);
	ASSERT_NE(bar, nullptr);
	EXPECT_EQ(bar, fList->ScrollBar(B_VERTICAL));
	float min, max;
	// The range is the hidden part, 1000 - 100 = 900, and the proportion the visible share, 100 /
	// 1000.
	bar->GetRange(&min, &max);
	EXPECT_EQ(min, 0);
	EXPECT_EQ(max, 900);
	EXPECT_FLOAT_EQ(bar->Proportion(), 0.1f);

	// The link works both ways: scrolling the list moves the bar, and setting the bar scrolls the
	// list.
	fList->ScrollTo(0, 400);
	EXPECT_EQ(bar->Value(), 400);
	bar->SetValue(120);
	EXPECT_EQ(fList->Bounds().top, 120);

	// Fewer rows shrink the range and pull the view back into it.
	while (fList->CountItems() > 15)
		delete fList->RemoveItem(fList->CountItems() - 1);
	// Fifteen rows take 150 pixels, leaving 50 to scroll, so the view at 120 has to come back to
	// 50.
	bar->GetRange(&min, &max);
	EXPECT_EQ(max, 50);
	EXPECT_EQ(fList->Bounds().top, 50);
	// MakeEmpty does not delete the rows, so their pointers are saved first; TearDown then finds
	// an empty list.
	std::vector<BListItem*> left;
	for (int32 i = 0; i < fList->CountItems(); i++)
		left.push_back(fList->ItemAt(i));
	fList->MakeEmpty();
	for (BListItem* item : left)
		delete item;
	bar->GetRange(&min, &max);
	EXPECT_EQ(max, 0);
	EXPECT_EQ(fList->Bounds().top, 0);
}

TEST_F(ListWindowTest, ReturnAndSpaceInvokeWithTheSelectedIndex)
{
	qmtest::LogLooper* target = new qmtest::LogLooper;
	fList->SetInvocationMessage(new BMessage('invk'));
	fList->SetTarget(target);
	fList->Select(7);
	Key(fList, B_RETURN);
	Key(fList, B_SPACE);
	// The target handles its messages in its own thread, so both must have arrived before the log
	// is read.
	EXPECT_TRUE(target->Log().WaitForCount(2));
	int32 index = -1;
	EXPECT_EQ(target->Log().At(0).what, uint32('invk'));
	EXPECT_EQ(target->Log().At(0).FindInt32("index", &index), B_OK);
	EXPECT_EQ(index, 7);
	EXPECT_EQ(target->Log().At(1).what, uint32('invk'));
	// Quit must be called with the looper locked, and it deletes the looper, so `target` is not
	// used after this.
	if (target->Lock())
		target->Quit();
}

TEST(ListClickTest, AClickSelectsAndFocusesADoubleClickInvokes)
{
	test::HeadlessDisplay();
	test::LogWindow* window = new test::LogWindow;
	// The list starts at 10, 10 in the window, so a click at window y 45 falls at 35 in the list,
	// within row 3 (30 to 39).
	CountingList* list = new CountingList(BRect(10, 10, 209, 109));
	window->AddChild(list);
	std::vector<std::unique_ptr<TallItem>> items;
	for (int32 i = 0; i < 8; i++) {
		items.emplace_back(new TallItem("row", 10));
		list->AddItem(items.back().get());
	}
	// No target is set, so the invocation goes to the list's window, whose log the test reads.
	list->SetInvocationMessage(new BMessage('invk'));
	window->Show();

	test::Click(window, 50, 45); // row 3
	// Input is handled in the window's thread. Sync must run without the window's lock, or the
	// window could not answer before the watchdog ends the wait.
	ASSERT_TRUE(test::Sync(window));
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(list->CurrentSelection(), 3);
	EXPECT_TRUE(list->IsFocus());
	EXPECT_EQ(list->seen, (std::vector<int32>{3}));
	window->Unlock();

	// The second press within the double-click time at the same spot.
	test::Click(window, 50, 45);
	ASSERT_TRUE(test::Sync(window));
	// The invocation is a message of its own to the window, so the test waits for it to be logged
	// rather than counting on Sync alone.
	QM_WAIT_UNTIL(window->log.Count() >= 1);
	EXPECT_EQ(window->log.At(0).what, uint32('invk'));
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(list->seen, (std::vector<int32>{3}));
	// A click below the rows selects nothing.
	window->Unlock();
	// At y 95 in the list the click is below the 80 pixels of the eight rows, and row 3 stays
	// selected.
	test::Click(window, 50, 105);
	ASSERT_TRUE(test::Sync(window));
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(list->CurrentSelection(), 3);
	// The list must let go of the rows before the window destroys it, as `items` owns them. The
	// lock is still held, as Quit requires.
	list->MakeEmpty();
	window->Quit();
}

TEST(ListViewLargeTest, HandlesOneHundredThousandRows)
{
	const int32 count = 100000;
	CountingList list;
	std::vector<std::unique_ptr<TallItem>> items;
	items.reserve(count);
	for (int32 i = 0; i < count; i++) {
		items.emplace_back(new TallItem("row", 14));
		ASSERT_TRUE(list.AddItem(items.back().get()));
	}
	EXPECT_EQ(list.CountItems(), count);
	// The last row's top is 99,999 * 14 = 1,399,986, which a float holds exactly, so comparing for
	// equality is sound.
	EXPECT_EQ(list.ItemFrame(count - 1).top, float(count - 1) * 14);
	EXPECT_EQ(list.IndexOf(BPoint(0, float(count - 1) * 14 + 3)), count - 1);
	EXPECT_EQ(list.IndexOf(items[count - 1].get()), count - 1);
	list.Select(count - 1);
	EXPECT_EQ(list.CurrentSelection(), count - 1);

	// Removing from the middle moves the rows below up; the ones left are
	// still found by pointer, point and frame.
	EXPECT_TRUE(list.RemoveItems(10, count - 20));
	EXPECT_EQ(list.CountItems(), 20);
	EXPECT_EQ(list.CurrentSelection(), 19);
	EXPECT_EQ(list.IndexOf(items[count - 1].get()), 19);
	EXPECT_EQ(list.ItemFrame(19).top, 19 * 14);
	EXPECT_EQ(list.IndexOf(BPoint(0, 19 * 14)), 19);

	// These rows are appended and belong to no one else, so the loop deletes them from the end and
	// stops at the 20 that `items` owns.
	for (int32 i = 0; i < count; i++)
		list.AddItem(new TallItem("x", 14));
	while (list.CountItems() > 20)
		delete list.RemoveItem(list.CountItems() - 1);
	EXPECT_EQ(list.CountItems(), 20);
	list.MakeEmpty();
	EXPECT_EQ(list.CountItems(), 0);
	// One entry, from Select: neither the shift to row 19 nor MakeEmpty calls the hook.
	EXPECT_EQ(list.seen, (std::vector<int32>{count - 1}));
}

// Coordinates are floats, exact for whole numbers up to 2^24: rows of 16
// pixels keep exact frames and points up to 1,048,576 rows (2^24 pixels),
// the last row's last pixel included.
TEST(ListViewLargeTest, SixteenPixelRowsAreExactUpTo1048576Rows)
{
	const int32 count = 1 << 20;
	BListView list(BRect(0, 0, 199, 99), "list");
	std::vector<std::unique_ptr<TallItem>> items;
	items.reserve(count);
	BList added;
	for (int32 i = 0; i < count; i++) {
		items.emplace_back(new TallItem("", 16));
		added.AddItem(items.back().get());
	}
	// Adds the million rows in one call; the BList carries only pointers, and `items` keeps
	// ownership.
	ASSERT_TRUE(list.AddList(&added));
	// The first row, one just past the middle and the last two. For the last, the top is 1,048,575
	// * 16 = 16,777,200 and the bottom 16,777,215, one below 2^24.
	for (int32 row : {0, count / 2 + 1, count - 2, count - 1}) {
		SCOPED_TRACE(row);
		const float top = float(row) * 16;
		EXPECT_EQ(list.ItemFrame(row), BRect(0, top, 199, top + 15));
		EXPECT_EQ(list.IndexOf(BPoint(0, top)), row);
		EXPECT_EQ(list.IndexOf(BPoint(0, top + 15)), row);
	}
	// 2^24 itself is still exact and is the first pixel below the rows, so no row may be found
	// there.
	EXPECT_EQ(list.IndexOf(BPoint(0, float(count) * 16)), -1);
	list.MakeEmpty();
}

} // namespace
