// BButton: a press and a release inside send a copy of its message to its
// target (its window by default); space and return do when it has the
// focus; its frame keeps the height it was given when the label fits.

#include "InterfaceTestSupport.h"
#include "Watchdog.h"

#include <Button.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test drives two buttons in a real window on the headless display. Injected pointer and key
// input passes through the window's looper to the buttons, and what they send to the window ends
// up in its log. Sync waits for the injected input to be handled; a button's message can be queued
// behind it, so tests then wait on the log as well. The second button also serves as a marker:
// once its message is logged, anything sent earlier would be there too.
const uint32 kMsgPress = 'prss';

class ButtonTest : public testing::Test
{
protected:
	void SetUp() override
	{
		test::HeadlessDisplay();
		fWindow = new test::LogWindow(BRect(0, 0, 299, 99));
		fButton = new BButton(BRect(10, 10, 90, 30), "press", "Press", new BMessage(kMsgPress),
		                      B_FOLLOW_TOP | B_FOLLOW_RIGHT, B_WILL_DRAW | B_NAVIGABLE);
		fOther = new BButton(BRect(110, 10, 190, 30), "other", "Other", new BMessage('othr'));
		// The window owns its children from here on, so TearDown has only the window to quit.
		fWindow->AddChild(fButton);
		fWindow->AddChild(fOther);
		fWindow->Show();
	}

	void TearDown() override { test::Quit(fWindow); }

	// The pointer is moved first so that the button sees it arrive before the press. The position
	// is in window coordinates.
	void Press(float x, float y, uint32 buttons = B_PRIMARY_MOUSE_BUTTON)
	{
		kit::Display::Current()->InjectMouseMove(Id(), test::At(x, y));
		kit::Display::Current()->InjectMouseButtons(Id(), test::At(x, y), buttons);
	}

	void Release(float x, float y)
	{
		kit::Display::Current()->InjectMouseMove(Id(), test::At(x, y));
		kit::Display::Current()->InjectMouseButtons(Id(), test::At(x, y), 0);
	}

	kit::DisplayWindowID Id() { return kit::WindowDisplayID(fWindow); }

	size_t Presses()
	{
		size_t count = 0;
		for (uint32 code : fWindow->log.Codes())
			count += code == kMsgPress;
		return count;
	}

	test::LogWindow* fWindow = nullptr;
	BButton* fButton = nullptr;
	BButton* fOther = nullptr;
};

TEST_F(ButtonTest, APressAndReleaseInsideSendsItsMessageToTheWindow)
{
	// The release is two pixels away on each axis, still inside the button's 10 to 90 by 10 to 30.
	Press(50, 20);
	Release(52, 22);
	ASSERT_TRUE(test::Sync(fWindow));
	QM_WAIT_UNTIL(fWindow->log.Count() >= 1);
	BMessage sent = fWindow->log.At(0);
	EXPECT_EQ(sent.what, kMsgPress);
	void* source = nullptr;
	EXPECT_EQ(sent.FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, fButton);
	int64 when = 0;
	EXPECT_EQ(sent.FindInt64("when", &when), B_OK);
	// The button's own message is only copied.
	ASSERT_TRUE(fWindow->Lock());
	// The source and time fields were added to the copy that was sent, so the original must still
	// have no fields.
	EXPECT_TRUE(fButton->Message()->IsEmpty());
	EXPECT_EQ(fButton->Value(), B_CONTROL_OFF);
	fWindow->Unlock();
}

TEST_F(ButtonTest, NothingIsSentWhenThePointerLeavesBeforeTheRelease)
{
	// Released outside: the button follows the pointer out of its bounds
	// and lets go without sending.
	Press(50, 20);
	kit::Display::Current()->InjectMouseMove(Id(), test::At(150, 80));
	// The move has to be handled before the value is read, while the mouse button is still held
	// down.
	ASSERT_TRUE(test::Sync(fWindow));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fButton->Value(), B_CONTROL_OFF);
	fWindow->Unlock();
	Release(150, 80);
	// Pressed outside and released inside.
	Press(200, 80);
	Release(50, 20);
	// A press on the other button sends the other message only.
	Press(150, 20);
	Release(150, 20);
	ASSERT_TRUE(test::Sync(fWindow));
	QM_WAIT_UNTIL(fWindow->log.Count() >= 1);
	// The whole log is compared, so a message from either of the two incomplete clicks before
	// would show up ahead of this one.
	EXPECT_EQ(fWindow->log.Codes(), (std::vector<uint32>{'othr'}));
}

TEST_F(ButtonTest, SpaceAndReturnInvokeTheFocusedButton)
{
	// With no button focused yet, the letter must send nothing; the tab then moves the focus to
	// the first button.
	test::Key(fWindow, "a");
	test::Key(fWindow, "\t");
	ASSERT_TRUE(test::Sync(fWindow));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_TRUE(fButton->IsFocus());
	fWindow->Unlock();
	test::Key(fWindow, " ");
	test::Key(fWindow, "\n");
	test::Key(fWindow, "x");
	ASSERT_TRUE(test::Sync(fWindow));
	QM_WAIT_UNTIL(Presses() >= 2);
	// A second round trip lets a stray message caused by "x" reach the log before the exact
	// comparison.
	ASSERT_TRUE(test::Sync(fWindow));
	EXPECT_EQ(fWindow->log.Codes(), (std::vector<uint32>{kMsgPress, kMsgPress}));
}

TEST_F(ButtonTest, ADisabledButtonSendsNothing)
{
	ASSERT_TRUE(fWindow->Lock());
	fButton->SetEnabled(false);
	fWindow->Unlock();
	Press(50, 20);
	Release(50, 20);
	// The click on the enabled button comes last, so its message shows that the clicks on the
	// disabled one have been dealt with.
	Press(150, 20);
	Release(150, 20);
	ASSERT_TRUE(test::Sync(fWindow));
	QM_WAIT_UNTIL(fWindow->log.Count() >= 1);
	EXPECT_EQ(fWindow->log.Codes(), (std::vector<uint32>{'othr'}));
}

TEST_F(ButtonTest, SendsToTheTargetItWasGiven)
{
	qmtest::LogLooper* target = new qmtest::LogLooper;
	ASSERT_TRUE(fWindow->Lock());
	fButton->SetTarget(target);
	fWindow->Unlock();
	Press(50, 20);
	Release(50, 20);
	ASSERT_TRUE(target->Log().WaitForCount(1));
	EXPECT_EQ(target->Log().At(0).what, kMsgPress);
	ASSERT_TRUE(test::Sync(fWindow));
	EXPECT_EQ(fWindow->log.Count(), 0u);
	// Neither the button nor the window owns its target, so the test quits the looper itself, with
	// the lock that Quit needs.
	if (target->Lock())
		target->Quit();
}

TEST_F(ButtonTest, KeepsAFrameThatFitsItsLabelAndGrowsOneThatDoesNot)
{
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fButton->Frame(), BRect(10, 10, 90, 30));
	// A height of 5 is too low for the label, so the button must grow to at least the font's
	// ascent plus descent, while its width stays 80.
	BButton low(BRect(0, 0, 80, 5), "low", "Low", NULL);
	font_height height;
	low.GetFontHeight(&height);
	EXPECT_GE(low.Frame().Height(), ceilf(height.ascent + height.descent));
	EXPECT_EQ(low.Frame().Width(), 80);
	fWindow->Unlock();
}

TEST_F(ButtonTest, DrawsItsLabelCentredAndMarksTheFocus)
{
	// The frame is read under the lock, which is released before recording. If the lock fails the
	// list stays empty, and the label count below catches it.
	auto record = [this] {
		std::vector<kit::DrawCall> calls;
		if (fWindow->Lock()) {
			BRect frame = fButton->Frame();
			fWindow->Unlock();
			calls = test::Record(fWindow, frame);
		}
		return calls;
	};
	// Focus is recognised by lines stroked in the keyboard navigation colour.
	auto focusMarks = [](const std::vector<kit::DrawCall>& calls) {
		int count = 0;
		for (const kit::DrawCall& call : calls) {
			if (call.kind == kit::DrawCall::kStrokeLine &&
			    test::SameColor(call.color, ui_color(B_KEYBOARD_NAVIGATION_COLOR)))
				count++;
		}
		return count;
	};

	std::vector<kit::DrawCall> calls = record();
	std::vector<kit::DrawCall> labels;
	for (const kit::DrawCall& call : calls) {
		if (call.kind == kit::DrawCall::kDrawString)
			labels.push_back(call);
	}
	ASSERT_EQ(labels.size(), 1u);
	EXPECT_EQ(labels[0].text, "Press");
	// These are the gaps to the button's edges at 10 and 90. A label from 30 to 70.5 would leave
	// 20 and 19.5, which is within the allowed pixel.
	float left = labels[0].rect.left - 10;
	float right = 90 - labels[0].rect.right;
	EXPECT_NEAR(left, right, 1.0f);
	EXPECT_TRUE(test::SameColor(labels[0].color, make_color(0, 0, 0)));
	EXPECT_EQ(focusMarks(calls), 0);

	ASSERT_TRUE(fWindow->Lock());
	fButton->MakeFocus(true);
	fWindow->Unlock();
	EXPECT_EQ(focusMarks(record()), 1);
}

} // namespace
