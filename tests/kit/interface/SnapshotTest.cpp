// What a window shows on the headless display, probed pixel by pixel:
// panels in the panel colour, bevelled buttons, the selected row, the
// status bar's fill in proportion to its value, the focus mark.

#include "DemoWindow.h"
#include "InterfaceTestSupport.h"

#include <gtest/gtest.h>

#include <Button.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class SnapshotTest : public testing::Test
{
protected:
	void SetUp() override
	{
		test::HeadlessDisplay();
		fWindow = new test::DemoWindow(40);
		fWindow->list->Select(2);
		fWindow->Show();
		ASSERT_TRUE(test::Sync(fWindow));
		fSnapshot = kit::Display::Current()->Snapshot(kit::WindowDisplayID(fWindow));
		// Kept next to the build for a look at the kit's drawing.
		if (const char* dir = getenv("QM_BUILD_DIR")) {
			std::string path = std::string(dir) + "/interface-demo.png";
			kit::WritePng(fSnapshot, path.c_str());
		}
	}

	void TearDown() override { test::Quit(fWindow); }

	rgb_color Pixel(int32 x, int32 y) { return test::PixelColor(fSnapshot, x, y); }

	test::DemoWindow* fWindow = nullptr;
	kit::PixelBuffer fSnapshot;
};

TEST_F(SnapshotTest, CoversTheWholeContentArea)
{
	EXPECT_EQ(fSnapshot.width, 301);
	EXPECT_EQ(fSnapshot.height, 201);
} // namespace

TEST_F(SnapshotTest, PanelsAreThePanelColour)
{
	EXPECT_EQ(Pixel(205, 150), ui_color(B_PANEL_BACKGROUND_COLOR));
	EXPECT_EQ(Pixel(300, 200), ui_color(B_PANEL_BACKGROUND_COLOR));
}

TEST_F(SnapshotTest, ButtonsAreBevelledWithLightTopLeftAndShadowedBottomRight)
{
	// The Play button covers (210, 10)-(290, 30).
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	EXPECT_EQ(Pixel(210, 10), panel) << "corner left out";
	rgb_color outline = Pixel(250, 10);
	EXPECT_LT(outline.red, 120);
	EXPECT_EQ(Pixel(250, 11), make_color(255, 255, 255)) << "light top edge";
	EXPECT_EQ(Pixel(211, 20), make_color(255, 255, 255)) << "light left edge";
	EXPECT_LT(Pixel(250, 29).red, panel.red) << "shadowed bottom edge";
	EXPECT_LT(Pixel(289, 20).red, panel.red) << "shadowed right edge";
	rgb_color face = Pixel(214, 20);
	EXPECT_GE(face.red, panel.red) << "a face at least as light as the panel";
	// The label is drawn dark in the middle of the face.
	int dark = 0;
	for (int32 x = 214; x <= 286; x++) {
		for (int32 y = 14; y <= 26; y++)
			dark += Pixel(x, y).red < 100;
	}
	EXPECT_GT(dark, 10);
}

TEST_F(SnapshotTest, TheSelectedRowIsHighlightedEdgeToEdge)
{
	int32 h = int32(fWindow->list->ItemAt(0)->Height());
	rgb_color highlight = tint_color(make_color(255, 255, 255), B_HIGHLIGHT_BACKGROUND_TINT);
	EXPECT_EQ(Pixel(0, 2 * h + 1), highlight);
	EXPECT_EQ(Pixel(186, 3 * h - 1), highlight);
	EXPECT_EQ(Pixel(186, 3 * h), make_color(255, 255, 255));
	EXPECT_EQ(Pixel(150, h + 1), make_color(255, 255, 255));
}

TEST_F(SnapshotTest, TheStatusBarIsFilledInProportionToItsValue)
{
	// Value 50 of 200: the first quarter of the bar is filled.
	BRect bar = fWindow->bar->Frame();
	int32 y = int32(bar.bottom) - 8;
	float left = bar.left + 1, right = bar.right - 2;
	float quarter = left + (right - left + 1) / 4;
	EXPECT_EQ(Pixel(int32(left) + 1, y), make_color(50, 150, 255));
	EXPECT_EQ(Pixel(int32(quarter) - 2, y), make_color(50, 150, 255));
	EXPECT_NE(Pixel(int32(quarter) + 2, y), make_color(50, 150, 255));
	EXPECT_NE(Pixel(int32(right) - 1, y), make_color(50, 150, 255));
}

// The focus mark follows the focus: however often Tab moves it on, exactly
// the focused button shows it, pixel for pixel as when it was the first to
// get the focus, and none shows it once the window is no longer active.
TEST(ButtonFocusTest, OnlyTheFocusedButtonShowsTheMark)
{
	test::HeadlessDisplay();
	test::LogWindow* window = new test::LogWindow(BRect(0, 0, 99, 139));
	std::vector<BButton*> buttons;
	for (int32 i = 0; i < 4; i++) {
		BRect frame(10, 10 + 30 * i, 90, 30 + 30 * i);
		std::string name = "b" + std::to_string(i);
		buttons.push_back(new BButton(frame, name.c_str(), name.c_str(), new BMessage('bttn')));
		window->AddChild(buttons.back());
	}
	window->Show();
	ASSERT_TRUE(test::Sync(window));

	const rgb_color mark = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
	// Which buttons show pixels of the mark's colour.
	auto marked = [&]() {
		kit::PixelBuffer frame = kit::Display::Current()->Snapshot(kit::WindowDisplayID(window));
		std::vector<int32> found;
		for (int32 i = 0; i < 4; i++) {
			bool shows = false;
			for (int32 y = 10 + 30 * i; y <= 30 + 30 * i; y++) {
				for (int32 x = 10; x <= 90; x++)
					shows = shows || test::PixelColor(frame, x, y) == mark;
			}
			if (shows)
				found.push_back(i);
		}
		return found;
	};
	EXPECT_TRUE(marked().empty());

	ASSERT_TRUE(window->Lock());
	buttons[0]->MakeFocus(true);
	window->Unlock();
	ASSERT_TRUE(test::Sync(window));
	EXPECT_EQ(marked(), std::vector<int32>{0});

	for (int32 press = 1; press <= 6; press++) {
		SCOPED_TRACE(press);
		const char tab[] = {B_TAB, 0};
		test::Key(window, tab);
		ASSERT_TRUE(test::Sync(window));
		EXPECT_EQ(marked(), std::vector<int32>{press % 4});
	}

	ASSERT_TRUE(window->Lock());
	kit::WindowPrivate::SetActive(window, false);
	window->Unlock();
	ASSERT_TRUE(test::Sync(window));
	EXPECT_TRUE(marked().empty());
	test::Quit(window);
}

// A window drawn at scale 2 is twice as large in pixels and as sharp: each
// pixel of its edges and fills is a 2x2 block of the scale-1 colour, and its
// text is laid out at the density it is drawn at, with as large a share of
// solid pixels as at scale 1, not blurred by being enlarged.
TEST(ScaledSnapshotTest, ScaleTwoIsTwiceTheSizeAndAsSharp)
{
	kit::Display* display = test::HeadlessDisplay();
	auto snapshot = [&](int32 scale) {
		display->SetScale(scale);
		test::DemoWindow* window = new test::DemoWindow(5);
		display->SetScale(1);
		window->list->Select(2);
		window->Show();
		EXPECT_TRUE(test::Sync(window));
		kit::PixelBuffer pixels = display->Snapshot(kit::WindowDisplayID(window));
		if (window->Lock()) {
			// Frames stay in the platform's units.
			EXPECT_EQ(window->Bounds(), BRect(0, 0, 300, 200));
			EXPECT_EQ(window->play->Frame(), BRect(210, 10, 290, 30));
			window->Unlock();
		}
		test::Quit(window);
		return pixels;
	};
	const kit::PixelBuffer one = snapshot(1);
	const kit::PixelBuffer two = snapshot(2);
	ASSERT_EQ(two.width, 2 * one.width);
	ASSERT_EQ(two.height, 2 * one.height);
	EXPECT_EQ(two.scale, 2);

	// The Play button's bevel and the panel, pixel for pixel.
	struct Probe
	{
		int32 x, y;
	};
	for (Probe probe : {Probe{210, 10}, Probe{250, 10}, Probe{250, 11}, Probe{211, 20},
	                    Probe{250, 29}, Probe{289, 20}, Probe{205, 150}, Probe{300, 200}}) {
		SCOPED_TRACE(std::to_string(probe.x) + ", " + std::to_string(probe.y));
		for (int32 dy = 0; dy < 2; dy++) {
			for (int32 dx = 0; dx < 2; dx++)
				EXPECT_EQ(two.PixelAt(2 * probe.x + dx, 2 * probe.y + dy),
				          one.PixelAt(probe.x, probe.y));
		}
	}

	// The label "Play": solid (near black) pixels among its inked ones.
	auto solidShare = [](const kit::PixelBuffer& pixels, int32 scale) {
		int32 inked = 0, solid = 0;
		for (int32 y = 14 * scale; y <= 26 * scale; y++) {
			for (int32 x = 214 * scale; x <= 286 * scale; x++) {
				const int32 red = (pixels.PixelAt(x, y) >> 16) & 0xFF;
				inked += red < 160;
				solid += red < 64;
			}
		}
		return inked > 0 ? double(solid) / inked : 0.0;
	};
	EXPECT_GT(solidShare(one, 1), 0.2);
	EXPECT_GE(solidShare(two, 2), solidShare(one, 1));
}

} // namespace
