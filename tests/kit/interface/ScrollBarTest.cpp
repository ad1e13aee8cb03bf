// BScrollBar driven by the pointer: the arrows step by the small step, the
// trough pages by the large step, and dragging the knob scrolls the target
// in proportion; the value never leaves the range.

#include "InterfaceTestSupport.h"

#include <ScrollBar.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

namespace {

class ScrollBarTest : public testing::Test
{
protected:
	void SetUp() override
	{
		test::HeadlessDisplay();
		fWindow = new BWindow(BRect(0, 0, 199, 199), "Bars", B_TITLED_WINDOW_LOOK,
		                      B_NORMAL_WINDOW_FEEL, 0);
		fTarget = new BView(BRect(0, 0, 99, 149), "target", B_FOLLOW_NONE, B_WILL_DRAW);
		// 15 pixels wide and 150 high: arrows of 15 at both ends, a trough
		// of 120 between them.
		fBar = new BScrollBar(BRect(100, 0, 114, 149), "bar", fTarget, 0, 400, B_VERTICAL);
		fBar->SetSteps(10, 100);
		fBar->SetProportion(0.25f);
		fWindow->AddChild(fTarget);
		fWindow->AddChild(fBar);
		fWindow->Show();
	}

	void TearDown() override { test::Quit(fWindow); }

	float Value()
	{
		EXPECT_TRUE(test::Sync(fWindow));
		float value = -1;
		if (fWindow->Lock()) {
			value = fBar->Value();
			EXPECT_EQ(fTarget->Bounds().top, value);
			fWindow->Unlock();
		}
		return value;
	}

	void Drag(float fromY, float toY)
	{
		kit::Display* display = kit::Display::Current();
		kit::DisplayWindowID id = kit::WindowDisplayID(fWindow);
		display->InjectMouseMove(id, test::At(107, fromY));
		display->InjectMouseButtons(id, test::At(107, fromY), B_PRIMARY_MOUSE_BUTTON);
		display->InjectMouseMove(id, test::At(107, toY));
		display->InjectMouseButtons(id, test::At(107, toY), 0);
	}

	BWindow* fWindow = nullptr;
	BView* fTarget = nullptr;
	BScrollBar* fBar = nullptr;
};

TEST_F(ScrollBarTest, ArrowsStepAndTheTroughPages)
{
	test::Click(fWindow, 107, 140); // the lower arrow
	EXPECT_EQ(Value(), 10);
	test::Click(fWindow, 107, 140);
	EXPECT_EQ(Value(), 20);
	test::Click(fWindow, 107, 5); // the upper arrow
	EXPECT_EQ(Value(), 10);
	test::Click(fWindow, 107, 120); // the trough below the knob
	EXPECT_EQ(Value(), 110);
	for (int i = 0; i < 5; i++)
		test::Click(fWindow, 107, 130);
	EXPECT_EQ(Value(), 400);
	test::Click(fWindow, 107, 20); // the trough above the knob
	EXPECT_EQ(Value(), 300);
	for (int i = 0; i < 50; i++)
		test::Click(fWindow, 107, 5);
	EXPECT_EQ(Value(), 0);
}

TEST_F(ScrollBarTest, DraggingTheKnobScrollsInProportion)
{
	// The knob is a quarter of the trough (30 pixels) and travels 90 pixels
	// for the range of 400, starting right under the upper arrow.
	Drag(20, 20 + 45);
	EXPECT_EQ(Value(), 200);
	// Dragging beyond the ends stops at them, even outside the bar.
	Drag(20 + 45 + 5, 400);
	EXPECT_EQ(Value(), 400);
	Drag(130, -300);
	EXPECT_EQ(Value(), 0);
}

} // namespace
