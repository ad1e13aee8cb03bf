// The volume and position bars: their styling, the texts they compose, and
// how presses and drags in their band become requests to the window.

#include "RecordingWindow.h"

#include "BarInput.h"
#include "ProgBar.h"
#include "VolBar.h"

#include "display/Display.h"
#include "interface/WindowDescription.h"

#include <Font.h>
#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const BRect kBarFrame(10, 10, 90, 30);

class BarsTest : public ::testing::Test
{
protected:
	template <typename Bar> Bar* Open()
	{
		window = new RecordingWindow();
		panel = new BView(window->Bounds(), "panel", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		window->AddChild(panel);
		Bar* bar = new Bar(kBarFrame);
		panel->AddChild(bar);
		window->Show();
		EXPECT_TRUE(window->Sync());
		return bar;
	}

	void TearDown() override
	{
		if (window != nullptr)
			RecordingWindow::Close(window);
	}

	// A point given in the bar's own coordinates, as the window sees it.
	kit::PointF InWindow(BPoint barPoint)
	{
		return kit::PointF{barPoint.x + kBarFrame.left, barPoint.y + kBarFrame.top};
	}

	void Move(BPoint barPoint)
	{
		kit::Display::Current()->InjectMouseMove(kit::WindowDisplayID(window), InWindow(barPoint));
		ASSERT_TRUE(window->Sync());
	}

	void Buttons(BPoint barPoint, uint32 buttons)
	{
		kit::Display::Current()->InjectMouseMove(kit::WindowDisplayID(window), InWindow(barPoint));
		kit::Display::Current()->InjectMouseButtons(kit::WindowDisplayID(window),
		                                            InWindow(barPoint), buttons);
		ASSERT_TRUE(window->Sync());
	}

	std::vector<float> Requests(uint32 what, const char* field)
	{
		// A request is posted while the input is handled, behind any sync
		// already queued; one more sync lets it arrive.
		EXPECT_TRUE(window->Sync());
		std::vector<float> values;
		for (const BMessage& message : window->Received(what)) {
			float value = -1;
			EXPECT_EQ(message.FindFloat(field, &value), B_OK);
			values.push_back(value);
		}
		return values;
	}

	template <typename Bar> BRect Band(Bar* bar)
	{
		return window->Locked([bar]() { return BarHitBand(bar->Bounds()); });
	}

	template <typename Bar> BPoint InBand(Bar* bar, float x)
	{
		const BRect band = Band(bar);
		return BPoint(x, (band.top + band.bottom) / 2);
	}

	RecordingWindow* window = nullptr;
	BView* panel = nullptr;
};

void ExpectBoldTwelve(BView* view)
{
	BFont font;
	view->GetFont(&font);
	EXPECT_EQ(font.Size(), 12);
	font_family family;
	font_style style;
	font.GetFamilyAndStyle(&family, &style);
	font_family boldFamily;
	font_style boldStyle;
	be_bold_font->GetFamilyAndStyle(&boldFamily, &boldStyle);
	EXPECT_STREQ(family, boldFamily);
	EXPECT_STREQ(style, boldStyle);
}

TEST_F(BarsTest, VolumeBarStyling)
{
	VolBar* bar = Open<VolBar>();
	window->Locked([&]() {
		EXPECT_STREQ(bar->Name(), "VolBar");
		EXPECT_EQ(bar->ResizingMode(), 0x1414u);
		EXPECT_EQ(bar->Label(), std::string(""));
		EXPECT_EQ(bar->BarColor(), ui_color(B_WINDOW_TAB_COLOR));
		EXPECT_EQ(bar->ViewColor(), ui_color(B_PANEL_BACKGROUND_COLOR));
		EXPECT_EQ(bar->LowColor(), ui_color(B_PANEL_BACKGROUND_COLOR));
		EXPECT_EQ(bar->MaxValue(), 2.0f);
		EXPECT_EQ(bar->BarHeight(), 18);
		ExpectBoldTwelve(bar);
	});
}

TEST_F(BarsTest, PositionBarStyling)
{
	ProgBar* bar = Open<ProgBar>();
	window->Locked([&]() {
		EXPECT_STREQ(bar->Name(), "ProgBar");
		EXPECT_EQ(bar->ResizingMode(), 0x1414u);
		EXPECT_EQ(panel->ViewColor(), ui_color(B_PANEL_BACKGROUND_COLOR));
		EXPECT_EQ(bar->BarColor(), ui_color(B_WINDOW_TAB_COLOR));
		EXPECT_EQ(bar->ViewColor(), ui_color(B_PANEL_BACKGROUND_COLOR));
		EXPECT_EQ(bar->LowColor(), ui_color(B_PANEL_BACKGROUND_COLOR));
		EXPECT_EQ(bar->BarHeight(), 18);
		ExpectBoldTwelve(bar);
	});
}

TEST_F(BarsTest, VolumeText)
{
	VolBar* bar = Open<VolBar>();
	const struct
	{
		float value;
		const char* text;
	} cases[] = {
	    {1.0, "Vol: 100%"}, {0.5, "Vol: 50%"},    {2.0, "Vol: 200%"},
	    {0, "Vol: 0%"},     {0.755f, "Vol: 75%"}, {1.999f, "Vol: 199%"},
	};
	for (const auto& c : cases) {
		window->Locked([&]() {
			bar->Update(c.value - bar->CurrentValue());
			EXPECT_STREQ(bar->Text(), c.text) << c.value;
		});
	}
}

TEST_F(BarsTest, PositionText)
{
	ProgBar* bar = Open<ProgBar>();
	const struct
	{
		float value;
		const char* text;
	} cases[] = {
	    {0, "Time: 00:00"},          {65.7f, "Time: 01:05"},  {600, "Time: 10:00"},
	    {6000, "Time: 100:00"},      {59.99f, "Time: 00:59"}, {122.5, "Time: 02:02"},
	    {3e9f, "Time: 35791394:07"},
	};
	window->Locked([&]() { bar->SetMaxValue(1e10f); });
	for (const auto& c : cases) {
		window->Locked([&]() {
			bar->Update(c.value - bar->CurrentValue());
			EXPECT_STREQ(bar->Text(), c.text) << c.value;
		});
	}
}

TEST(BarTruncateTest, SaturatesInsteadOfOverflowing)
{
	const struct
	{
		double value;
		int32 expected;
	} cases[] = {
	    {0, 0},
	    {3.9, 3},
	    {-3.9, -3},
	    {2147483647.0, INT32_MAX},
	    {1e20, INT32_MAX},
	    {-1e20, INT32_MIN},
	    {std::numeric_limits<double>::infinity(), INT32_MAX},
	    {-std::numeric_limits<double>::infinity(), INT32_MIN},
	    {NAN, 0},
	};
	for (const auto& c : cases)
		EXPECT_EQ(BarTruncate(c.value), c.expected) << c.value;
}

TEST(BarHitBandTest, EndsFiveAboveTheBottomAndTwoShortOfTheRight)
{
	const BRect band = BarHitBand(BRect(0, 0, 80, 30));
	EXPECT_EQ(band.left, 0);
	EXPECT_EQ(band.top, 11);
	EXPECT_EQ(band.right, 78);
	EXPECT_EQ(band.bottom, 25);
}

TEST_F(BarsTest, PressInTheBandSetsTheVolume)
{
	VolBar* bar = Open<VolBar>();
	ASSERT_EQ(Band(bar).right - Band(bar).left, 78);
	Buttons(InBand(bar, 39), B_PRIMARY_MOUSE_BUTTON);
	window->Locked([&]() {
		EXPECT_EQ(bar->CurrentValue(), 1.0f);
		EXPECT_STREQ(bar->Text(), "Vol: 100%");
	});
	EXPECT_EQ(Requests(kMsgVolumeRequest, "vol"), std::vector<float>{1.0f});
	Buttons(InBand(bar, 39), 0);
}

// Both bars share one drag: it goes on outside the view, stays within the
// bar's range, and ends at the release.
TEST_F(BarsTest, DragIsClampedToTheBarsRange)
{
	struct Case
	{
		const char* what;
		bool position;
		float maximum;
		uint32 code;
		const char* field;
	};
	const Case cases[] = {
	    {"volume bar", false, 2.0f, kMsgVolumeRequest, "vol"},
	    {"position bar", true, 245.0f, kMsgPositionRequest, "prog"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		if (window != nullptr)
			RecordingWindow::Close(window);
		BStatusBar* bar = nullptr;
		if (c.position) {
			ProgBar* progBar = Open<ProgBar>();
			window->Locked([&]() { progBar->SetMaxValue(c.maximum); });
			bar = progBar;
		} else
			bar = Open<VolBar>();
		const float y = InBand(bar, 0).y;
		Buttons(InBand(bar, 39), B_PRIMARY_MOUSE_BUTTON);
		// Left of the view, then past the band's right end and out of the view.
		Move(BPoint(-8, y));
		Move(BPoint(150, y + 40));
		window->Locked([&]() { EXPECT_EQ(bar->CurrentValue(), c.maximum); });
		EXPECT_EQ(Requests(c.code, c.field), (std::vector<float>{c.maximum / 2, 0.0f, c.maximum}));

		// Released: moving over the bar changes nothing any more.
		Buttons(BPoint(150, y + 40), 0);
		Move(InBand(bar, 20));
		Move(InBand(bar, 60));
		EXPECT_EQ(Requests(c.code, c.field).size(), 3u);
		window->Locked([&]() { EXPECT_EQ(bar->CurrentValue(), c.maximum); });
	}
}

TEST_F(BarsTest, PressesThatDoNotCountChangeNothing)
{
	struct Case
	{
		const char* what;
		uint32 buttons;
		bool aboveBand;
	};
	const Case cases[] = {
	    {"secondary button", B_SECONDARY_MOUSE_BUTTON, false},
	    {"two buttons", B_PRIMARY_MOUSE_BUTTON | B_SECONDARY_MOUSE_BUTTON, false},
	    {"above the band", B_PRIMARY_MOUSE_BUTTON, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		if (window != nullptr)
			RecordingWindow::Close(window);
		VolBar* bar = Open<VolBar>();
		const BRect band = Band(bar);
		ASSERT_GE(band.top, 1) << "the bar has a text area above its band";
		const BPoint press = c.aboveBand ? BPoint(39, band.top - 1) : InBand(bar, 39);
		Buttons(press, c.buttons);
		// Dragging on with the buttons still held does not start anything.
		Move(InBand(bar, 60));
		window->Locked([&]() { EXPECT_EQ(bar->CurrentValue(), 0.0f); });
		EXPECT_TRUE(Requests(kMsgVolumeRequest, "vol").empty());
		Buttons(InBand(bar, 60), 0);
	}
}

// The bar may show a value the host has already left (it learns the host's
// value at the next tick), so a press is the user's choice even where the
// bar stands: it is always sent. Only moves of a drag that change nothing
// are not.
TEST_F(BarsTest, PressAtTheCurrentValueIsSentAndStillMovesAreNot)
{
	VolBar* bar = Open<VolBar>();
	window->Locked([&]() { bar->Update(1.0); });
	Buttons(InBand(bar, 39), B_PRIMARY_MOUSE_BUTTON);
	EXPECT_EQ(Requests(kMsgVolumeRequest, "vol"), std::vector<float>{1.0f});
	Move(InBand(bar, 39));
	Move(BPoint(39, InBand(bar, 0).y + 30));
	EXPECT_EQ(Requests(kMsgVolumeRequest, "vol").size(), 1u);
	Buttons(InBand(bar, 39), 0);
}

TEST_F(BarsTest, PressInTheMiddleOfThePositionBar)
{
	ProgBar* bar = Open<ProgBar>();
	window->Locked([&]() { bar->SetMaxValue(245); });
	Buttons(InBand(bar, 39), B_PRIMARY_MOUSE_BUTTON);
	window->Locked([&]() {
		EXPECT_EQ(bar->CurrentValue(), 122.5f);
		EXPECT_STREQ(bar->Text(), "Time: 02:02");
	});
	EXPECT_EQ(Requests(kMsgPositionRequest, "prog"), std::vector<float>{122.5f});
	Buttons(InBand(bar, 39), 0);
}

TEST_F(BarsTest, PositionBarWithoutLengthPostsNothing)
{
	ProgBar* bar = Open<ProgBar>();
	window->Locked([&]() { bar->SetMaxValue(0); });
	Buttons(InBand(bar, 39), B_PRIMARY_MOUSE_BUTTON);
	EXPECT_TRUE(Requests(kMsgPositionRequest, "prog").empty());
	Buttons(InBand(bar, 39), 0);
}

} // namespace
