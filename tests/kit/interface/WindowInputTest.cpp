// Input routing in a window: pointer events go to the view under the
// pointer in its own coordinates, and to views that asked for all pointer
// events even outside their bounds; transit codes; keys go to the focus
// view and Tab moves the focus; the wheel scrolls; GetMouse; closing.

#include "InterfaceTestSupport.h"
#include "Watchdog.h"

#include <ListItem.h>
#include <ListView.h>
#include <ScrollView.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Feeds pointer, key, wheel and close events into the headless display and checks which views hear
// of them. Views of class InputView write each hook, with its arguments, into one journal held by
// the fixture; the window's thread fills it, and the test reads it through Journal(), which first
// waits until the window has caught up. Most tests thus inject a series of events and then compare
// the journal, order included. The wheel and close tests look at the list's scroll position and at
// the window's life instead. Once the window is shown, the test touches its views only while
// holding the window's lock.
std::string Point(BPoint point)
{
	return "(" + std::to_string(int(point.x)) + ", " + std::to_string(int(point.y)) + ")";
}

// Everything but the three named codes reads as "outside", B_OUTSIDE_VIEW included.
const char* TransitName(uint32 transit)
{
	switch (transit) {
	case B_ENTERED_VIEW:
		return "entered";
	case B_INSIDE_VIEW:
		return "inside";
	case B_EXITED_VIEW:
		return "exited";
	default:
		return "outside";
	}
}

// Notes the input hooks with their arguments; may ask for all pointer
// events on a press, until the release or for good.
class InputView : public BView
{
public:
	// Chooses what MouseDown asks for: nothing, pointer events until the buttons are released, or
	// pointer events until the mask is changed.
	enum Tracking
	{
		kNone,
		kUntilRelease,
		kAlways
	};

	// Views can be reached with Tab by default; a caller leaves out B_NAVIGABLE to make one that
	// Tab passes over.
	InputView(BRect frame, const char* name, std::vector<std::string>* journal,
	          uint32 flags = B_WILL_DRAW | B_NAVIGABLE)
	    : BView(frame, name, B_FOLLOW_NONE, flags), fJournal(journal)
	{
	}

	void MouseDown(BPoint where) override
	{
		BPoint mouse;
		uint32 buttons;
		// Asks for the mouse state during the hook, so that the journal shows whether it agrees
		// with the position the hook was given.
		GetMouse(&mouse, &buttons, true);
		_Note("down " + Point(where) + " mouse " + Point(mouse) + " buttons " +
		      std::to_string(buttons));
		if (tracking == kUntilRelease)
			SetMouseEventMask(B_POINTER_EVENTS, 0);
		else if (tracking == kAlways)
			SetEventMask(B_POINTER_EVENTS, 0);
	}
	void MouseMoved(BPoint where, uint32 transit, const BMessage*) override
	{
		_Note(std::string("moved ") + Point(where) + " " + TransitName(transit));
	}
	void MouseUp(BPoint where) override { _Note("up " + Point(where)); }
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		// The length is passed on because one key can be several bytes, as é is in UTF-8.
		_Note("key " + std::string(bytes, numBytes));
		// Comes after the note, so a Tab is recorded under the view that had the focus when it was
		// pressed.
		BView::KeyDown(bytes, numBytes);
	}

	// Read by MouseDown on the window's thread, so tests set it under the window's lock.
	Tracking tracking = kNone;

private:
	void _Note(const std::string& what) { fJournal->push_back(std::string(Name()) + " " + what); }

	std::vector<std::string>* fJournal;
};

class WindowInputTest : public testing::Test
{
protected:
	void SetUp() override
	{
		test::HeadlessDisplay();
		fWindow = new BWindow(BRect(100, 100, 399, 299), "Input", B_TITLED_WINDOW_LOOK,
		                      B_NORMAL_WINDOW_FEEL, 0);
		// Left covers 10 to 109 both ways and right starts at x 150, which leaves a gap between
		// them that belongs to no view. Their coordinates are the window's less (10, 10) and (150,
		// 10).
		fLeft = new InputView(BRect(10, 10, 109, 109), "left", &fJournal);
		fRight = new InputView(BRect(150, 10, 249, 109), "right", &fJournal);
		// The one view without B_NAVIGABLE.
		fPlain = new InputView(BRect(10, 150, 49, 189), "plain", &fJournal, B_WILL_DRAW);
		fWindow->AddChild(fLeft);
		fWindow->AddChild(fRight);
		fWindow->AddChild(fPlain);
		// Starts the window's own thread, which handles the injected input from now on.
		fWindow->Show();
	}

	void TearDown() override { test::Quit(fWindow); }

	kit::Display* Display() { return kit::Display::Current(); }
	kit::DisplayWindowID Id() { return kit::WindowDisplayID(fWindow); }

	// The journal once the window has handled all input so far.
	std::vector<std::string> Journal()
	{
		// Without this wait the journal could be read before the last injected event has been
		// handled.
		EXPECT_TRUE(test::Sync(fWindow));
		std::vector<std::string> journal;
		if (fWindow->Lock()) {
			journal = fJournal;
			// Emptied after copying, so that the next call returns only what happened since this
			// one.
			fJournal.clear();
			fWindow->Unlock();
		}
		return journal;
	}

	std::vector<std::string> fJournal;
	BWindow* fWindow = nullptr;
	InputView* fLeft = nullptr;
	InputView* fRight = nullptr;
	InputView* fPlain = nullptr;
};

TEST_F(WindowInputTest, PointerEventsGoToTheViewUnderThePointerInItsCoordinates)
{
	// (20, 30) in the window is (10, 20) in the left view, whose corner is at (10, 10).
	Display()->InjectMouseMove(Id(), test::At(20, 30));
	Display()->InjectMouseMove(Id(), test::At(25, 30));
	// One move gives two notes: the view entered comes first, then the view left behind, which
	// gets the position in its own coordinates, (150, 30), beyond its right edge.
	Display()->InjectMouseMove(Id(), test::At(160, 40));
	Display()->InjectMouseButtons(Id(), test::At(160, 40), B_SECONDARY_MOUSE_BUTTON);
	Display()->InjectMouseButtons(Id(), test::At(160, 40), 0);
	// x 130 falls in the gap, so right hears of its exit at 130 - 150 = -20 and no view is
	// entered.
	Display()->InjectMouseMove(Id(), test::At(130, 40));
	std::vector<std::string> expected = {
	    "left moved (10, 20) entered",
	    "left moved (15, 20) inside",
	    "right moved (10, 30) entered",
	    "left moved (150, 30) exited",
	    "right down (10, 30) mouse (10, 30) buttons 2",
	    "right up (10, 30)",
	    "right moved (-20, 30) exited",
	};
	EXPECT_EQ(Journal(), expected);
}

TEST_F(WindowInputTest, AViewThatAskedForPointerEventsFollowsThePointerOutside)
{
	ASSERT_TRUE(fWindow->Lock());
	fLeft->tracking = InputView::kUntilRelease;
	fWindow->Unlock();
	Display()->InjectMouseMove(Id(), test::At(50, 50));
	// The press reaches MouseDown, which asks for the pointer events; the moves that follow depend
	// on it.
	Display()->InjectMouseButtons(Id(), test::At(50, 50), B_PRIMARY_MOUSE_BUTTON);
	// Outside the window altogether, yet left still gets it, as (-40, 240).
	Display()->InjectMouseMove(Id(), test::At(-30, 250));
	// Left has already been told of its exit, so it now hears "outside", while right is entered as
	// usual.
	Display()->InjectMouseMove(Id(), test::At(200, 60));
	// Both views get the release, the one under the pointer first. It also ends left's mask.
	Display()->InjectMouseButtons(Id(), test::At(200, 60), 0);
	// After the release only the view under the pointer hears of it.
	Display()->InjectMouseMove(Id(), test::At(210, 60));
	std::vector<std::string> expected = {
	    "left moved (40, 40) entered",
	    "left down (40, 40) mouse (40, 40) buttons 1",
	    "left moved (-40, 240) exited",
	    "right moved (50, 50) entered",
	    "left moved (190, 50) outside",
	    "right up (50, 50)",
	    "left up (190, 50)",
	    "right moved (60, 50) inside",
	};
	EXPECT_EQ(Journal(), expected);
}

TEST_F(WindowInputTest, SetEventMaskLastsUntilTheMaskChanges)
{
	ASSERT_TRUE(fWindow->Lock());
	fLeft->tracking = InputView::kAlways;
	fWindow->Unlock();
	Display()->InjectMouseButtons(Id(), test::At(50, 50), B_PRIMARY_MOUSE_BUTTON);
	Display()->InjectMouseButtons(Id(), test::At(50, 50), 0);
	// The buttons are up by now, and left goes on hearing of moves: that is the difference from
	// the mask that ends with the release.
	Display()->InjectMouseMove(Id(), test::At(200, 60));
	Display()->InjectMouseMove(Id(), test::At(205, 60));
	std::vector<std::string> journal = Journal();
	ASSERT_GE(journal.size(), 4u);
	// Entries are counted from the end, because the notes around the press are not what this test
	// is about.
	EXPECT_EQ(journal[journal.size() - 3], "left moved (190, 50) exited");
	EXPECT_EQ(journal.back(), "left moved (195, 50) outside");

	ASSERT_TRUE(fWindow->Lock());
	// An empty mask ends the tracking, so the next move is noted by right alone.
	fLeft->SetEventMask(0);
	fWindow->Unlock();
	Display()->InjectMouseMove(Id(), test::At(210, 60));
	EXPECT_EQ(Journal(), (std::vector<std::string>{"right moved (60, 50) inside"}));
}

TEST_F(WindowInputTest, KeysGoToTheFocusViewAndTabMovesTheFocusThroughNavigableViews)
{
	// No view has the focus yet, so the key leaves no note anywhere.
	test::Key(fWindow, "a");
	EXPECT_EQ(Journal(), std::vector<std::string>{});

	ASSERT_TRUE(fWindow->Lock());
	fLeft->MakeFocus(true);
	EXPECT_EQ(fWindow->CurrentFocus(), fLeft);
	EXPECT_TRUE(fLeft->IsFocus());
	fWindow->Unlock();
	test::Key(fWindow, "a");
	test::Key(fWindow, "\xC3\xA9"); // é, two bytes
	test::Key(fWindow, "\t");
	test::Key(fWindow, "b");
	// Tab skips the view that is not navigable and wraps around.
	test::Key(fWindow, "\t");
	test::Key(fWindow, "c");
	test::Key(fWindow, "\t", B_SHIFT_KEY);
	test::Key(fWindow, "d");
	// The focus goes left, right, left, right. Each Tab is noted by the view it takes the focus
	// from, and plain never appears.
	std::vector<std::string> expected = {"left key a",  "left key \xC3\xA9", "left key \t",
	                                     "right key b", "right key \t",      "left key c",
	                                     "left key \t", "right key d"};
	EXPECT_EQ(Journal(), expected);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fWindow->CurrentFocus(), fRight);
	EXPECT_FALSE(fLeft->IsFocus());
	// A focus view that leaves the window leaves no focus behind.
	fWindow->RemoveChild(fRight);
	EXPECT_EQ(fWindow->CurrentFocus(), nullptr);
	// A removed view belongs to the caller again, so the window won't delete it when it quits.
	delete fRight;
	fRight = nullptr;
	fWindow->Unlock();
}

TEST_F(WindowInputTest, TheWheelScrollsTheListUnderThePointer)
{
	ASSERT_TRUE(fWindow->Lock());
	BListView* list = new BListView(BRect(0, 0, 99, 49), "list");
	BScrollView* scroll = new BScrollView("scroll", list, B_FOLLOW_NONE, 0, false, true);
	scroll->MoveTo(150, 120);
	fWindow->AddChild(scroll);
	// The list doesn't own its items; these pointers do, and they free the rows when the test body
	// ends.
	std::vector<std::unique_ptr<BStringItem>> rows;
	for (int i = 0; i < 50; i++) {
		rows.emplace_back(new BStringItem("row"));
		list->AddItem(rows.back().get());
	}
	// The row height depends on the font, so scroll positions are given in rows.
	float step = rows[0]->Height();
	fWindow->Unlock();

	Display()->InjectMouseMove(Id(), test::At(170, 140));
	// Two notches are expected to scroll six rows, three for each.
	Display()->InjectWheel(Id(), 0, 2);
	ASSERT_TRUE(test::Sync(fWindow));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(list->Bounds().top, 6 * step);
	fWindow->Unlock();
	// Ten notches up would be 30 rows, far more than the six scrolled so far; the list stops at
	// its top.
	Display()->InjectWheel(Id(), 0, -10);
	ASSERT_TRUE(test::Sync(fWindow));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(list->Bounds().top, 0);
	// Over a view without a scroll bar, the wheel scrolls the focus view.
	list->MakeFocus(true);
	fWindow->Unlock();
	// This point lies in the plain view, which has no scroll bar.
	Display()->InjectMouseMove(Id(), test::At(30, 170));
	Display()->InjectWheel(Id(), 0, 1);
	ASSERT_TRUE(test::Sync(fWindow));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(list->Bounds().top, 3 * step);
	// The rows are freed before TearDown quits the window, so the list must let go of them here.
	list->MakeEmpty();
	fWindow->Unlock();
}

// Stands outside the fixture because the window deletes itself here, and TearDown would quit it a
// second time.
TEST(WindowCloseTest, ClosingTheWindowQuitsAndDeletesIt)
{
	test::HeadlessDisplay();
	BWindow* window =
	    new BWindow(BRect(0, 0, 99, 99), "Close", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	window->Show();
	ASSERT_TRUE(test::Sync(window));
	// Taken while the window lives; it is needed afterwards to ask the display about a window that
	// no longer exists.
	kit::DisplayWindowID id = kit::WindowDisplayID(window);
	kit::Display::Current()->InjectClose(id);
	// Lock() through a pointer to a window that is gone fails cleanly.
	QM_WAIT_UNTIL(!test::Alive(window));
	// And leaves the display as it goes.
	kit::DisplayWindowInfo info;
	// Asks by ID and keeps asking, since the window may leave the display a little after it stops
	// answering.
	QM_EXPECT_WAIT_UNTIL(!kit::Display::Current()->GetWindowInfo(id, &info));
}

} // namespace
