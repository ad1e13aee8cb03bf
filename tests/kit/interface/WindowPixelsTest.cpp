// The pixels all windows share: a window whose pixels would pass the budget
// is drawn at a lower scale, or not drawn, and says so in one line; it never
// ends the process, and what the windows hold, measured on the heap, stays
// within the budget however many are opened.

#include "InterfaceTestSupport.h"

#include "AllocatedBytes.h"
#include "interface/WindowDescription.h"
#include "interface/WindowPixels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <Window.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const int64 kBudget = 2500000;

class WindowPixelsTest : public testing::Test
{
protected:
	void SetUp() override
	{
		test::HeadlessDisplay();
		fScale = kit::Display::Current()->Scale();
		kit::SetPixelsOfAllWindows(kBudget);
	}

	void TearDown() override
	{
		for (BWindow* window : fWindows)
			test::Quit(window);
		kit::Display::Current()->SetScale(fScale);
		kit::SetPixelsOfAllWindows(kit::kMaxPixelsOfAllWindows);
	}

	// A window whose bounds' right and bottom are `side`, shown and drawn.
	BWindow* Open(float side, const char* title)
	{
		BWindow* window = new BWindow(BRect(10, 10, 10 + side, 10 + side), title,
		                              B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
		window->Show();
		EXPECT_TRUE(test::Sync(window));
		fWindows.push_back(window);
		return window;
	}

	// The side of the window's last frame in pixels (0 when not drawn).
	int32 PixelSide(BWindow* window)
	{
		return kit::Display::Current()->Snapshot(kit::WindowDisplayID(window)).width;
	}

	int32 fScale = 1;
	std::vector<BWindow*> fWindows;
};

struct OpenCase
{
	int32 scale;                   // the display's
	float side;                    // each window's bounds' right and bottom
	int32 count;                   // windows opened
	std::vector<int32> pixelSides; // what each is drawn with
	std::vector<std::string> said; // a part of each line on standard error
};

TEST_F(WindowPixelsTest, WindowsPastTheBudgetAreDrawnSmallerOrNotAtAll)
{
	const OpenCase kCases[] = {
	    // A million pixels each: the third does not fit.
	    {1, 999, 3, {1000, 1000, 0}, {"window \"w2\" of 1000 x 1000 is not drawn"}},
	    // 4,000,000 pixels at scale 4: at scale 2 two fit, then two at
	    // scale 1 (250,000 each), and the fifth not at all.
	    {4,
	     499,
	     5,
	     {1000, 1000, 500, 500, 0},
	     {"window \"w0\" of 500 x 500 is drawn at scale 2, not 4",
	      "window \"w1\" of 500 x 500 is drawn at scale 2, not 4",
	      "window \"w2\" of 500 x 500 is drawn at scale 1, not 4",
	      "window \"w3\" of 500 x 500 is drawn at scale 1, not 4",
	      "window \"w4\" of 500 x 500 is not drawn"}},
	};
	for (const OpenCase& c : kCases) {
		SCOPED_TRACE(c.scale);
		kit::Display::Current()->SetScale(c.scale);
		testing::internal::CaptureStderr();
		for (int32 i = 0; i < c.count; i++) {
			const std::string title = "w" + std::to_string(i);
			EXPECT_EQ(c.pixelSides[i], PixelSide(Open(c.side, title.c_str()))) << title;
		}
		const std::string errors = testing::internal::GetCapturedStderr();
		EXPECT_EQ(c.said.size(), size_t(std::count(errors.begin(), errors.end(), '\n'))) << errors;
		for (const std::string& line : c.said)
			EXPECT_THAT(errors, testing::HasSubstr(line + ": its pixels would pass the 2500000 "
			                                              "pixels that all windows may have\n"));
		EXPECT_LE(kit::PixelsOfAllWindowsInUse(), kBudget);
		for (BWindow* window : fWindows)
			test::Quit(window);
		fWindows.clear();
	}
}

// Pixels given back (a window closed or made smaller) are had again by a
// window resized afterwards.
TEST_F(WindowPixelsTest, PixelsGivenBackAreHadAgain)
{
	testing::internal::CaptureStderr();
	BWindow* first = Open(999, "first");
	BWindow* second = Open(999, "second");
	BWindow* third = Open(999, "third");
	EXPECT_EQ(0, PixelSide(third));
	ASSERT_TRUE(first->Lock());
	first->ResizeTo(99, 99);
	first->Unlock();
	ASSERT_TRUE(third->Lock());
	third->ResizeTo(998, 998);
	third->Unlock();
	EXPECT_TRUE(test::Sync(third));
	EXPECT_EQ(999, PixelSide(third));
	EXPECT_EQ(1000, PixelSide(second));
	EXPECT_LE(kit::PixelsOfAllWindowsInUse(), kBudget);
	// Said when the third was not drawn, and not again when it was.
	const std::string errors = testing::internal::GetCapturedStderr();
	EXPECT_EQ(1, std::count(errors.begin(), errors.end(), '\n')) << errors;
	EXPECT_THAT(errors, testing::HasSubstr("window \"third\" of 1000 x 1000 is not drawn"));
}

// Eight windows of 4,000,000 pixels each at scale 4 (64 MB of buffers and as
// much again for the display's copies) hold what the budget allows.
TEST_F(WindowPixelsTest, TheHeapHoldsNoMoreThanTheBudget)
{
	kit::Display::Current()->SetScale(4);
	testing::internal::CaptureStderr();
	const size_t before = qmtest::AllocatedBytes();
	for (int32 i = 0; i < 8; i++)
		Open(499, "editor");
	const size_t after = qmtest::AllocatedBytes();
	testing::internal::GetCapturedStderr();
	// Four bytes a pixel, twice (the window's and the display's), and room
	// for the windows themselves.
	EXPECT_LT(after, before + size_t(kBudget) * 4 * 2 + (size_t(8) << 20));
}

} // namespace
