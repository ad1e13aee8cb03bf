// BStatusBar: the value stays within 0 .. maximum through Update, Reset
// starts over, SetMaxValue leaves the value alone; the view is high enough
// for its text and bar; the bar is filled in proportion.

#include "InterfaceTestSupport.h"

#include <StatusBar.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// Drives BStatusBar in two settings: loose bars, whose values, texts, labels and size are read
// back through their getters, and a bar inside a window, whose drawing is recorded as a list of
// calls and measured. The first test walks a table of cases, applying each action to a bar of its
// own and comparing the state it leaves. The drawing tests share a fixture that builds window and
// bar afresh, and they pick the bar's fills out of the recording by kind and colour. Bar height
// and colour are therefore fixed in the fixture, and the expected positions depend on them.
struct ValueCase
{
	const char* behaviour;
	std::function<void(BStatusBar*)> action;
	float value;
	float max;
	// Compared with EXPECT_STREQ, which tells "" from NULL: a bar without text has to answer an
	// empty string.
	const char* text;
	const char* trailingText;
};

TEST(StatusBarTest, KeepsItsValueWithinZeroAndTheMaximumThroughUpdate)
{
	const ValueCase cases[] = {
	    {"a new bar", [](BStatusBar*) {}, 0, 100, "", ""},
	    {"update adds the delta", [](BStatusBar* b) { b->Update(30); }, 30, 100, "", ""},
	    {"updates add up",
	     [](BStatusBar* b) {
		     b->Update(30);
		     b->Update(12.5f);
	     },
	     42.5f, 100, "", ""},
	    {"update clamps at the maximum", [](BStatusBar* b) { b->Update(250); }, 100, 100, "", ""},
	    {"update clamps at zero",
	     [](BStatusBar* b) {
		     // 20 - 50 would be -30; the value stops at 0.
		     b->Update(20);
		     b->Update(-50);
	     },
	     0, 100, "", ""},
	    {"update sets the texts given", [](BStatusBar* b) { b->Update(1, "left", "right"); }, 1,
	     100, "left", "right"},
	    {"update keeps the texts given as NULL",
	     [](BStatusBar* b) {
		     b->Update(1, "left", "right");
		     // The delta still counts, so 1 + 1 gives 2, while the NULL texts leave "left" and
		     // "right" in place.
		     b->Update(1, NULL, NULL);
	     },
	     2, 100, "left", "right"},
	    {"a lower maximum leaves the value above it",
	     [](BStatusBar* b) {
		     b->Update(80);
		     b->SetMaxValue(50);
	     },
	     80, 50, "", ""},
	    {"until the next update",
	     [](BStatusBar* b) {
		     b->Update(80);
		     b->SetMaxValue(50);
		     // A delta of 0 adds nothing but still applies the limit: 80 + 0 is cut to the new
		     // maximum of 50.
		     b->Update(0);
	     },
	     50, 50, "", ""},
	    {"a higher maximum lets the value grow",
	     [](BStatusBar* b) {
		     b->SetMaxValue(2);
		     b->Update(1.5f);
		     b->Update(1);
	     },
	     2, 2, "", ""},
	    {"reset starts over",
	     [](BStatusBar* b) {
		     b->SetMaxValue(245);
		     b->Update(100, "Time: 01:40", "x");
		     // Takes back all that was set before it: the maximum returns from 245 to 100, the
		     // value to 0, and both texts become empty.
		     b->Reset();
	     },
	     0, 100, "", ""},
	    {"set text and trailing text",
	     [](BStatusBar* b) {
		     b->SetText("a");
		     b->SetTrailingText("b");
	     },
	     0, 100, "a", "b"},
	};
	for (const ValueCase& c : cases) {
		// A new bar for each case, so that no case sees the state another one left.
		BStatusBar bar(BRect(0, 0, 80, 20), "bar", "Label: ", "units");
		c.action(&bar);
		// Comparing floats exactly works here because sums such as 30 + 12.5 have exact binary
		// forms.
		EXPECT_EQ(bar.CurrentValue(), c.value) << c.behaviour;
		EXPECT_EQ(bar.MaxValue(), c.max) << c.behaviour;
		EXPECT_STREQ(bar.Text(), c.text) << c.behaviour;
		EXPECT_STREQ(bar.TrailingText(), c.trailingText) << c.behaviour;
	}
}

TEST(StatusBarTest, ResetReplacesBothLabels)
{
	BStatusBar bar(BRect(0, 0, 80, 20), "bar", "Label", "Trailing");
	EXPECT_STREQ(bar.Label(), "Label");
	EXPECT_STREQ(bar.TrailingLabel(), "Trailing");
	// NULL empties a label here, whereas a NULL text passed to Update keeps the old text.
	bar.Reset("New", NULL);
	EXPECT_STREQ(bar.Label(), "New");
	EXPECT_STREQ(bar.TrailingLabel(), "");
	BStatusBar unlabelled(BRect(0, 0, 80, 20), "plain");
	EXPECT_STREQ(unlabelled.Label(), "");
	EXPECT_STREQ(unlabelled.Text(), "");
}

TEST(StatusBarTest, GrowsToFitItsTextAndBarAndDefaultsToTheBlueBar)
{
	// The frame asked for is 40 - 20 = 20 high, too low for the text and the bar together, so the
	// bar has to grow.
	BStatusBar bar(BRect(10, 20, 90, 40), "bar");
	EXPECT_EQ(bar.BarColor(), make_color(50, 150, 255));
	float defaultHeight = bar.BarHeight();
	// The starting heights are read from the bar instead of being written down; only the step of
	// 10 is fixed, and bar and frame must both grow by it.
	float grown = bar.Frame().Height();
	EXPECT_GT(grown, 20);
	bar.SetBarHeight(defaultHeight + 10);
	EXPECT_EQ(bar.BarHeight(), defaultHeight + 10);
	EXPECT_EQ(bar.Frame().Height(), grown + 10);
	// Growing keeps the frame's top-left corner and width.
	EXPECT_EQ(bar.Frame().LeftTop(), BPoint(10, 20));
	EXPECT_EQ(bar.Frame().Width(), 80);
	// A frame that is already high enough stays as it is.
	BStatusBar tall(BRect(0, 0, 80, 100), "tall");
	EXPECT_EQ(tall.Frame().Height(), 100);
}

class StatusBarDrawTest : public testing::Test
{
protected:
	void SetUp() override
	{
		test::HeadlessDisplay();
		fWindow = new BWindow(BRect(0, 0, 199, 99), "Bars", B_TITLED_WINDOW_LOOK,
		                      B_NORMAL_WINDOW_FEEL, 0);
		fBar = new BStatusBar(BRect(10, 10, 110, 30), "bar", "Vol: ", "max");
		// The colour marks the bar's fill: BarFills finds it by this colour, so changing it here
		// means changing it there.
		fBar->SetBarColor(ui_color(B_WINDOW_TAB_COLOR));
		// The geometry checked below, 17 filled rows and text more than 18 pixels up, follows from
		// this height.
		fBar->SetBarHeight(18);
		// The window owns the bar from here on, so TearDown only has to quit the window.
		fWindow->AddChild(fBar);
	}

	void TearDown() override { test::Quit(fWindow); }

	// The fills in the bar colour, in window coordinates.
	std::vector<kit::DrawCall> BarFills()
	{
		std::vector<kit::DrawCall> fills;
		for (const kit::DrawCall& call : test::Record(fWindow)) {
			if (call.kind == kit::DrawCall::kFillRect &&
			    test::SameColor(call.color, ui_color(B_WINDOW_TAB_COLOR)))
				fills.push_back(call);
		}
		return fills;
	}

	BWindow* fWindow = nullptr;
	BStatusBar* fBar = nullptr;
};

TEST_F(StatusBarDrawTest, FillsTheBarFromTheLeftInProportionToTheValue)
{
	// At value 0 there is no fill at all, not even an empty rectangle.
	EXPECT_TRUE(BarFills().empty());

	fBar->SetMaxValue(2);
	// 0.5 of 2 is a quarter. The next update adds 1.5, which makes 2 of 2, a full bar.
	fBar->Update(0.5f);
	std::vector<kit::DrawCall> quarter = BarFills();
	ASSERT_EQ(quarter.size(), 1u);
	fBar->Update(1.5f);
	std::vector<kit::DrawCall> full = BarFills();
	ASSERT_EQ(full.size(), 1u);

	// Both edges belong to the rectangle, hence the + 1. In the frame from 10 to 110 the full fill
	// runs from 11 to 108, 98 pixels; a quarter is 24.5, and the tolerance of 0.5 admits 24 or 25.
	float fullWidth = full[0].rect.right - full[0].rect.left + 1;
	float quarterWidth = quarter[0].rect.right - quarter[0].rect.left + 1;
	EXPECT_EQ(quarter[0].rect.left, full[0].rect.left);
	EXPECT_NEAR(quarterWidth, fullWidth / 4, 0.5f);
	// The bar is 18 pixels high along the bottom, 2 short of the right and
	// bottom edges, inside a one-pixel frame.
	BRect frame = fBar->Frame();
	EXPECT_EQ(full[0].rect.left, frame.left + 1);
	EXPECT_EQ(full[0].rect.right, frame.right - 2);
	EXPECT_EQ(full[0].rect.bottom, frame.bottom - 2);
	EXPECT_EQ(full[0].rect.bottom - full[0].rect.top + 1, 17);
}

TEST_F(StatusBarDrawTest, DrawsLabelAndTextLeftTrailingTextAndLabelRightAboveTheBar)
{
	fBar->Update(10, "50%", "2");
	std::vector<kit::DrawCall> strings;
	for (const kit::DrawCall& call : test::Record(fWindow)) {
		if (call.kind == kit::DrawCall::kDrawString)
			strings.push_back(call);
	}
	// The strings are checked in drawing order: label, text, trailing label, trailing text.
	ASSERT_EQ(strings.size(), 4u);
	EXPECT_EQ(strings[0].text, "Vol: ");
	EXPECT_EQ(strings[1].text, "50%");
	EXPECT_EQ(strings[2].text, "max");
	EXPECT_EQ(strings[3].text, "2");
	BRect frame = fBar->Frame();
	EXPECT_EQ(strings[0].points[0].x, frame.left);
	EXPECT_GT(strings[1].points[0].x, strings[0].points[0].x);
	// The trailing label is drawn before the trailing text but lies to its right, so a reader sees
	// "2" and then "max".
	EXPECT_GT(strings[2].points[0].x, strings[3].points[0].x);
	EXPECT_LE(strings[2].rect.right, frame.right - 1);
	// The text line lies above the bar.
	for (const kit::DrawCall& call : strings)
		EXPECT_LT(call.points[0].y, frame.bottom - 2 - 18);
}

} // namespace
