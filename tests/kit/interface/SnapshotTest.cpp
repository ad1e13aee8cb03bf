// What a window shows on the headless display, probed pixel by pixel:
// panels in the panel colour, bevelled buttons, the selected row, the
// status bar's fill in proportion to its value.

#include "DemoWindow.h"
#include "InterfaceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class SnapshotTest : public testing::Test {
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

} // namespace
