// Windows of the interface kit on a real X server: Display::Current() is the
// desktop display when DISPLAY names a server, a window's button clicked
// with the X pointer sends its message, keys typed into the window reach
// its focus view, and a resize by the user resizes the window's views.

#include "DesktopDisplay.h"
#include "interface/WindowDescription.h"

#include "../interface/DemoWindow.h"
#include "MessageCollector.h"
#include "XvfbServer.h"

#include <InterfaceDefs.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <string>

using namespace kit;

namespace {

// One X server, started for the suite, serves all the tests, and each test opens its own window on
// it. SetUp shows the window, waits for its looper, flushes the display and finds the X window by
// title, so that Xdo commands have an id to name. Input then travels from xdotool through the
// server to the window's looper, so results are polled with Eventually or awaited on the
// collector. Views are read and changed while the window is locked.
const bigtime_t kWatchdog = 10 * 1000 * 1000;

// Waits until the window's thread answers, at most ten seconds each for delivery and reply, as
// bigtime_t counts microseconds. Call it without holding the window's lock: the looper needs that
// lock to handle the message.
bool Sync(BWindow* window)
{
	BMessage sync(kMsgSyncWindow);
	BMessage reply;
	return BMessenger(window).SendMessage(&sync, &reply, kWatchdog, kWatchdog) == B_OK;
}

class DesktopWindowTest : public testing::Test
{
protected:
	static void SetUpTestSuite() { sSkipReason = StartPrivateDesktop(&sServer); }

	void SetUp() override
	{
		// A skip here leaves out the test body, but TearDown still runs, with fWindow null.
		if (!sSkipReason.empty())
			GTEST_SKIP() << sSkipReason;
		ASSERT_FALSE(Display::Current()->IsHeadless())
		    << "no desktop on " << sServer->DisplayName();
		fWindow = new test::DemoWindow();
		fWindow->play->SetTarget(fTarget.Messenger());
		// Test names differ within the suite, so the lookup by title cannot pick another test's
		// window.
		fWindow->SetTitle(::testing::UnitTest::GetInstance()->current_test_info()->name());
		fWindow->Show();
		fWindow->Unlock();
		ASSERT_TRUE(Sync(fWindow));
		// The cast relies on the check above that the display is not headless.
		ASSERT_TRUE(static_cast<DesktopDisplay*>(Display::Current())->Flush());
		std::string title = fWindow->Title();
		fXid = FindVisibleWindow(sServer->DisplayName(), title);
		ASSERT_FALSE(fXid.empty()) << "no X window titled " << title;
	}

	void TearDown() override
	{
		// Quit needs the lock and deletes the window, so no Unlock follows.
		if (fWindow != nullptr && fWindow->Lock())
			fWindow->Quit();
	}

	std::string Xdo(const std::string& arguments)
	{
		return Xdotool(sServer->DisplayName(), arguments);
	}

	static XvfbServer* sServer;
	static std::string sSkipReason;

	CollectorScope fTarget;
	test::DemoWindow* fWindow = nullptr;
	std::string fXid;
};

XvfbServer* DesktopWindowTest::sServer = nullptr;
std::string DesktopWindowTest::sSkipReason;

TEST_F(DesktopWindowTest, ClickingAButtonWithThePointerSendsItsMessage)
{
	ASSERT_TRUE(fWindow->Lock());
	BRect frame = fWindow->play->Frame();
	BPoint center((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
	// Frame() is in the parent's coordinates, while xdotool's --window option takes positions
	// relative to the window, hence the way through the screen.
	fWindow->play->Parent()->ConvertToScreen(&center);
	fWindow->ConvertFromScreen(&center);
	fWindow->Unlock();

	Xdo("mousemove --window " + fXid + " " + std::to_string(int(center.x)) + " " +
	    std::to_string(int(center.y)) + " click 1");
	EXPECT_TRUE(fTarget->WaitFor(test::kMsgPlay, 1)) << "the button sent nothing";

	// The pixels the window presented show the button's label: dark text
	// inside the button.
	ASSERT_TRUE(Sync(fWindow));
	PixelBuffer pixels = Display::Current()->Snapshot(WindowDisplayID(fWindow));
	int32 dark = 0;
	// A BRect includes its right and bottom edges, so both loops run up to and including them.
	for (int32 y = int32(frame.top); y <= int32(frame.bottom); y++) {
		for (int32 x = int32(frame.left); x <= int32(frame.right); x++) {
			uint32 pixel = pixels.PixelAt(x, y);
			// The three channels are summed, so a grey of 66 each gives 198 and counts as dark,
			// while 67 gives 201 and does not.
			if (((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 200)
				dark++;
		}
	}
	EXPECT_GT(dark, 10);
}

TEST_F(DesktopWindowTest, TypedKeysReachTheFocusView)
{
	ASSERT_TRUE(fWindow->Lock());
	fWindow->list->MakeFocus(true);
	fWindow->Unlock();
	Xdo("windowfocus --sync " + fXid);
	Xdo("key --window " + fXid + " --delay 30 Down Down");
	EXPECT_TRUE(Eventually([&] {
		if (!fWindow->Lock())
			return false;
		int32 selection = fWindow->list->CurrentSelection();
		fWindow->Unlock();
		// Rows count from 0, so the second row is index 1.
		return selection == 1;
	})) << "down twice did not select the second row";
}

TEST_F(DesktopWindowTest, AResizeByTheUserResizesTheWindowAndItsViews)
{
	Xdo("windowsize " + fXid + " 420 300");
	EXPECT_TRUE(Eventually([&] {
		if (!Sync(fWindow) || !fWindow->Lock())
			return false;
		BRect bounds = fWindow->Bounds();
		BRect panel = fWindow->panel->Frame();
		fWindow->Unlock();
		// Width() is right minus left: 420 pixels across give 419, and 300 down give 299.
		return bounds.Width() == 419 && bounds.Height() == 299 && panel.Width() == 419;
	}));
}

TEST_F(DesktopWindowTest, AMoveByTheUserMovesTheWindowsFrame)
{
	Xdo("windowmove " + fXid + " 300 200");
	EXPECT_TRUE(Eventually([&] {
		if (!Sync(fWindow) || !fWindow->Lock())
			return false;
		BRect frame = fWindow->Frame();
		BPoint corner(0, 0);
		fWindow->ConvertToScreen(&corner);
		fWindow->Unlock();
		return frame == BRect(300, 200, 600, 400) && corner == BPoint(300, 200);
	})) << "the window's frame did not follow the move";
	// The window stays where the user put it.
	EXPECT_NE(Xdo("getwindowgeometry " + fXid).find("Position: 300,200"), std::string::npos);
}

} // namespace
