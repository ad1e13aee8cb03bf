// Views in a window: the hierarchy and its hooks, frames and bounds,
// coordinate conversions, resizing modes applied when a window is resized,
// scrolling, and what an update draws.

#include "InterfaceTestSupport.h"

#include <ScrollBar.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Describe(BRect rect)
{
	return "(" + std::to_string(int(rect.left)) + ", " + std::to_string(int(rect.top)) + ")-(" +
	       std::to_string(int(rect.right)) + ", " + std::to_string(int(rect.bottom)) + ")";
}

// A view that notes its hooks in a shared journal.
class JournalView : public BView
{
public:
	JournalView(BRect frame, const char* name, std::vector<std::string>* journal,
	            uint32 mode = B_FOLLOW_LEFT_TOP, uint32 flags = B_WILL_DRAW)
	    : BView(frame, name, mode, flags), fJournal(journal)
	{
	}

	void AttachedToWindow() override { _Note("attached"); }
	void AllAttached() override { _Note("all attached"); }
	void DetachedFromWindow() override { _Note("detached"); }
	void FrameResized(float width, float height) override
	{
		_Note("resized " + std::to_string(int(width)) + "x" + std::to_string(int(height)));
	}
	void Draw(BRect update) override { _Note("draw " + Describe(update)); }

private:
	void _Note(const std::string& what) { fJournal->push_back(std::string(Name()) + " " + what); }

	std::vector<std::string>* fJournal;
};

class ViewTest : public testing::Test
{
protected:
	void SetUp() override
	{
		test::HeadlessDisplay();
		// 401 x 301 pixels; built, locked and never shown unless a test
		// shows it.
		fWindow = new BWindow(BRect(100, 100, 500, 400), "Views", B_TITLED_WINDOW_LOOK,
		                      B_NORMAL_WINDOW_FEEL, 0);
	}

	void TearDown() override { test::Quit(fWindow); }

	// Outlives the window, whose views note their detaching at its end.
	std::vector<std::string> journal;
	BWindow* fWindow = nullptr;
};

TEST_F(ViewTest, AttachingCallsAttachedToWindowDownTheTreeThenAllAttached)
{
	JournalView* parent = new JournalView(BRect(0, 0, 100, 100), "parent", &journal);
	parent->AddChild(new JournalView(BRect(0, 0, 10, 10), "first", &journal));
	parent->AddChild(new JournalView(BRect(20, 0, 30, 10), "second", &journal));
	EXPECT_TRUE(journal.empty());

	fWindow->AddChild(parent);
	std::vector<std::string> expected = {"parent attached",     "first attached",
	                                     "second attached",     "first all attached",
	                                     "second all attached", "parent all attached"};
	EXPECT_EQ(journal, expected);
	EXPECT_EQ(parent->Window(), fWindow);
	EXPECT_EQ(parent->ChildAt(1)->Window(), fWindow);
	// A view added to the window itself has no parent view.
	EXPECT_EQ(parent->Parent(), nullptr);
	EXPECT_EQ(parent->ChildAt(0)->Parent(), parent);
	EXPECT_EQ(fWindow->FindView("second"), parent->ChildAt(1));
	EXPECT_EQ(fWindow->FindView("missing"), nullptr);

	journal.clear();
	EXPECT_TRUE(fWindow->RemoveChild(parent));
	EXPECT_EQ(journal,
	          (std::vector<std::string>{"parent detached", "first detached", "second detached"}));
	EXPECT_EQ(parent->ChildAt(0)->Window(), nullptr);
	delete parent;
}

struct FollowCase
{
	const char* name;
	uint32 mode;
	BRect after; // the frame once the window grew by 100 x 50
};

TEST_F(ViewTest, ResizingTheWindowAppliesEachResizingMode)
{
	const BRect start(10, 20, 110, 70);
	const FollowCase cases[] = {
	    {"left top", B_FOLLOW_LEFT_TOP, BRect(10, 20, 110, 70)},
	    {"none", B_FOLLOW_NONE, BRect(10, 20, 110, 70)},
	    {"all sides", B_FOLLOW_ALL_SIDES, BRect(10, 20, 210, 120)},
	    {"top right", B_FOLLOW_TOP | B_FOLLOW_RIGHT, BRect(110, 20, 210, 70)},
	    {"bottom left", B_FOLLOW_BOTTOM | B_FOLLOW_LEFT, BRect(10, 70, 110, 120)},
	    {"left right", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 20, 210, 70)},
	    {"top bottom", B_FOLLOW_TOP_BOTTOM | B_FOLLOW_LEFT, BRect(10, 20, 110, 120)},
	    {"centred", B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(60, 45, 160, 95)},
	    {"left or right", B_FOLLOW_LEFT | B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(10, 20, 210, 70)},
	};
	EXPECT_EQ(B_FOLLOW_ALL_SIDES, 0x1234u);
	EXPECT_EQ(B_FOLLOW_TOP | B_FOLLOW_RIGHT, 0x1414u);
	EXPECT_EQ(B_FOLLOW_LEFT_TOP, 0x1212u);
	std::vector<BView*> views;
	for (const FollowCase& c : cases) {
		views.push_back(new BView(start, c.name, c.mode, 0));
		fWindow->AddChild(views.back());
	}
	fWindow->ResizeBy(100, 50);
	EXPECT_EQ(fWindow->Bounds(), BRect(0, 0, 500, 350));
	EXPECT_EQ(fWindow->Frame(), BRect(100, 100, 600, 450));
	for (size_t i = 0; i < views.size(); i++)
		EXPECT_EQ(Describe(views[i]->Frame()), Describe(cases[i].after)) << cases[i].name;
}

TEST_F(ViewTest, ResizingModesApplyDownTheTreeAndFrameEventsReportNewSizes)
{
	// A panel following all sides holds a column that keeps its distance
	// from the right and a list that grows with the panel.
	JournalView* panel =
	    new JournalView(fWindow->Bounds(), "panel", &journal, B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	JournalView* button =
	    new JournalView(BRect(310, 10, 390, 30), "button", &journal, B_FOLLOW_TOP | B_FOLLOW_RIGHT,
	                    B_WILL_DRAW | B_FRAME_EVENTS);
	JournalView* list = new JournalView(BRect(0, 0, 290, 300), "list", &journal, B_FOLLOW_ALL_SIDES,
	                                    B_WILL_DRAW | B_FRAME_EVENTS);
	panel->AddChild(button);
	panel->AddChild(list);
	fWindow->AddChild(panel);
	journal.clear();

	fWindow->ResizeTo(500, 400);
	EXPECT_EQ(Describe(button->Frame()), "(410, 10)-(490, 30)");
	EXPECT_EQ(Describe(list->Frame()), "(0, 0)-(390, 400)");
	// Only the views that asked for frame events hear of their new size;
	// a view that only moved is not resized.
	EXPECT_EQ(journal, (std::vector<std::string>{"list resized 390x400"}));
}

// A window that notes FrameResized.
class ResizeWindow : public BWindow
{
public:
	ResizeWindow()
	    : BWindow(BRect(0, 0, 200, 100), "Resize", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
	{
	}
	void FrameResized(float width, float height) override
	{
		sizes.push_back(std::to_string(int(width)) + "x" + std::to_string(int(height)));
	}
	std::vector<std::string> sizes;
};

TEST(WindowResizeTest, FrameResizedFollowsResizesByProgramAndByTheUser)
{
	test::HeadlessDisplay();
	ResizeWindow* window = new ResizeWindow;
	BView* panel = new BView(window->Bounds(), "panel", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	window->AddChild(panel);
	window->Show();
	ASSERT_TRUE(window->Lock());
	window->ResizeTo(300, 150);
	window->Unlock();
	ASSERT_TRUE(test::Sync(window));
	kit::Display::Current()->InjectResize(kit::WindowDisplayID(window), 250, 120);
	ASSERT_TRUE(test::Sync(window));
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(window->sizes, (std::vector<std::string>{"300x150", "250x120"}));
	EXPECT_EQ(Describe(panel->Frame()), "(0, 0)-(250, 120)");
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 250, 120));
	window->Quit();
}

// No window grows past what a screen can show (16,384 pixels a side, as X
// allows), however it is asked to: a 20,000-pixel square would take 1.6 GB.
TEST(WindowResizeTest, NoSideGrowsPastTheScreenLimit)
{
	test::HeadlessDisplay();
	ResizeWindow* window = new ResizeWindow;
	window->Show();
	ASSERT_TRUE(window->Lock());
	// One side at a time, so that the test itself stays small.
	window->ResizeTo(20000, 100);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, kit::kMaxWindowSide - 1, 100));
	window->ResizeTo(100, 1e9f);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 100, kit::kMaxWindowSide - 1));
	window->ResizeTo(300, 150);
	window->Unlock();
	ASSERT_TRUE(test::Sync(window));
	kit::Display::Current()->InjectResize(kit::WindowDisplayID(window), 100000, 120);
	ASSERT_TRUE(test::Sync(window));
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(window->Bounds(), BRect(0, 0, kit::kMaxWindowSide - 1, 120));
	window->Quit();

	BWindow* made = new BWindow(BRect(10, 10, 30000, 50), "Wide", B_TITLED_WINDOW, 0);
	ASSERT_TRUE(made->Lock());
	EXPECT_EQ(made->Bounds(), BRect(0, 0, kit::kMaxWindowSide - 1, 40));
	made->Quit();
}

// A window that notes FrameMoved, and its frame then.
class MoveWindow : public BWindow
{
public:
	MoveWindow()
	    : BWindow(BRect(10, 20, 210, 120), "Move", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
	{
	}
	void FrameMoved(BPoint where) override
	{
		moves.push_back(std::to_string(int(where.x)) + "," + std::to_string(int(where.y)) + " " +
		                Describe(Frame()));
	}
	std::vector<std::string> moves;
};

TEST(WindowMoveTest, FrameMovedFollowsMovesByProgramAndByTheUser)
{
	test::HeadlessDisplay();
	MoveWindow* window = new MoveWindow;
	BView* panel = new BView(window->Bounds(), "panel", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	window->AddChild(panel);
	window->Show();
	ASSERT_TRUE(window->Lock());
	window->MoveTo(100, 80);
	window->Unlock();
	ASSERT_TRUE(test::Sync(window));
	// What the display posts when the user drags the window; a second one
	// to the same place changes nothing.
	for (int i = 0; i < 2; i++) {
		BMessage moved(kit::kMsgDisplayMoved);
		moved.AddPoint("where", BPoint(300, 250));
		ASSERT_EQ(BMessenger(window).SendMessage(&moved), B_OK);
	}
	ASSERT_TRUE(test::Sync(window));
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(window->moves, (std::vector<std::string>{"100,80 (100, 80)-(300, 180)",
	                                                   "300,250 (300, 250)-(500, 350)"}));
	EXPECT_EQ(panel->ConvertToScreen(BPoint(5, 5)), BPoint(305, 255));
	EXPECT_EQ(panel->ConvertFromScreen(BPoint(305, 255)), BPoint(5, 5));
	window->Quit();
}

TEST_F(ViewTest, ConvertsBetweenViewParentWindowAndScreenCoordinates)
{
	BView* outer = new BView(BRect(10, 20, 210, 220), "outer", B_FOLLOW_NONE, 0);
	BView* inner = new BView(BRect(5, 5, 55, 55), "inner", B_FOLLOW_NONE, 0);
	outer->AddChild(inner);
	fWindow->AddChild(outer);
	outer->ScrollTo(0, 3);

	EXPECT_EQ(outer->Bounds(), BRect(0, 3, 200, 203));
	EXPECT_EQ(inner->ConvertToParent(BPoint(1, 1)), BPoint(6, 6));
	EXPECT_EQ(inner->ConvertFromParent(BPoint(6, 6)), BPoint(1, 1));
	// Scrolling the parent moves the child up in the window.
	EXPECT_EQ(kit::ViewPrivate::ConvertToWindow(inner, BPoint(0, 0)), BPoint(15, 22));
	EXPECT_EQ(inner->ConvertToScreen(BPoint(0, 0)), BPoint(115, 122));
	EXPECT_EQ(inner->ConvertFromScreen(BPoint(115, 122)), BPoint(0, 0));
	EXPECT_EQ(fWindow->FindView(BPoint(16, 23)), inner);
	EXPECT_EQ(fWindow->FindView(BPoint(12, 22)), outer);
	EXPECT_EQ(fWindow->FindView(BPoint(300, 290)), nullptr);
}

TEST_F(ViewTest, AScrollBarFollowsItsTargetsScrollingAndScrollsIt)
{
	BView* target = new BView(BRect(0, 0, 100, 100), "target", B_FOLLOW_NONE, B_WILL_DRAW);
	BScrollBar* bar = new BScrollBar(BRect(101, 0, 115, 100), "bar", target, 0, 500, B_VERTICAL);
	fWindow->AddChild(target);
	fWindow->AddChild(bar);
	EXPECT_EQ(target->ScrollBar(B_VERTICAL), bar);
	EXPECT_EQ(target->ScrollBar(B_HORIZONTAL), nullptr);

	target->ScrollTo(0, 120);
	EXPECT_EQ(bar->Value(), 120);
	bar->SetValue(300);
	EXPECT_EQ(target->Bounds().top, 300);
	// The range bounds both.
	bar->SetValue(900);
	EXPECT_EQ(bar->Value(), 500);
	EXPECT_EQ(target->Bounds().top, 500);
	bar->SetRange(0, 200);
	EXPECT_EQ(target->Bounds().top, 200);
}

TEST_F(ViewTest, AnUpdateErasesAndDrawsParentsBeforeChildrenOnlyWhereInvalid)
{
	JournalView* panel = new JournalView(fWindow->Bounds(), "panel", &journal);
	panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	JournalView* left = new JournalView(BRect(10, 10, 109, 109), "left", &journal);
	left->SetViewColor(make_color(255, 0, 0));
	JournalView* right = new JournalView(BRect(200, 10, 299, 109), "right", &journal);
	right->SetViewColor(B_TRANSPARENT_COLOR);
	panel->AddChild(left);
	panel->AddChild(right);
	fWindow->AddChild(panel);
	journal.clear();

	std::vector<kit::DrawCall> calls = test::Record(fWindow, BRect(0, 0, 400, 300));
	EXPECT_EQ(journal,
	          (std::vector<std::string>{"panel draw (0, 0)-(400, 300)", "left draw (0, 0)-(99, 99)",
	                                    "right draw (0, 0)-(99, 99)"}));
	// Erasing: the window's root, the panel, the left view; the
	// transparent view is not erased.
	std::vector<kit::Rgba> fills;
	for (const kit::DrawCall& call : calls) {
		if (call.kind == kit::DrawCall::kFillRect)
			fills.push_back(call.color);
	}
	ASSERT_EQ(fills.size(), 3u);
	EXPECT_TRUE(test::SameColor(fills[1], ui_color(B_PANEL_BACKGROUND_COLOR)));
	EXPECT_TRUE(test::SameColor(fills[2], make_color(255, 0, 0)));
	EXPECT_EQ(calls[2].rect.left, 10);
	EXPECT_EQ(calls[2].clip.right, 109);

	// Only the views that meet the update rectangle draw, clipped to it and
	// told it in their own coordinates.
	journal.clear();
	test::Record(fWindow, BRect(50, 50, 60, 60));
	EXPECT_EQ(journal, (std::vector<std::string>{"panel draw (50, 50)-(60, 60)",
	                                             "left draw (40, 40)-(50, 50)"}));
}

TEST_F(ViewTest, AnIdleWindowRedrawsNothingAndAnInvalidatedOneRedrawsOnce)
{
	JournalView* view = new JournalView(BRect(0, 0, 99, 99), "view", &journal);
	fWindow->AddChild(view);
	fWindow->Show();
	ASSERT_TRUE(test::Sync(fWindow));
	ASSERT_TRUE(fWindow->Lock());
	int64 first = kit::WindowPrivate::UpdateCount(fWindow);
	fWindow->Unlock();
	EXPECT_GE(first, 1);

	for (int i = 0; i < 5; i++) {
		ASSERT_TRUE(fWindow->PostMessage('tick') == B_OK);
		ASSERT_TRUE(test::Sync(fWindow));
	}
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(kit::WindowPrivate::UpdateCount(fWindow), first);
	journal.clear();
	// Invalidated from another thread (with the lock): the window's thread
	// wakes up and redraws just that.
	view->Invalidate(BRect(10, 10, 19, 19));
	fWindow->Unlock();
	ASSERT_TRUE(test::Sync(fWindow));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(kit::WindowPrivate::UpdateCount(fWindow), first + 1);
	EXPECT_EQ(journal, (std::vector<std::string>{"view draw (10, 10)-(19, 19)"}));
	fWindow->Unlock();
}

} // namespace
