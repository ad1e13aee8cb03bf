// The headless display keeps what windows present and delivers injected
// input as the platform's messages, with the fields a window reads.

#include "HeadlessDisplay.h"

#include "MessageCollector.h"

#include <InterfaceDefs.h>
#include <Point.h>

#include <gtest/gtest.h>

#include <string>

using namespace kit;

namespace {

// Input goes in through the display's Inject calls and comes back as messages to the window's
// messenger. The fixture registers one window whose target is a MessageCollector; a test injects,
// waits for the expected number of messages and compares them by position with a table. The wait
// has to come before the reading, because the collector's own thread stores the messages. Window
// bookkeeping and pixels are read straight from the display with GetWindowInfo and Snapshot.
const RectF kFrame{100, 50, 299, 199}; // 200 x 150 pixels

int32 Int32(const BMessage& message, const char* name)
{
	// A missing field fails the check and also leaves a value that no table expects, so it cannot
	// pass for a real 0.
	int32 value = -12345;
	EXPECT_EQ(message.FindInt32(name, &value), B_OK) << name;
	return value;
}

BPoint Where(const BMessage& message)
{
	BPoint where(-1, -1);
	EXPECT_EQ(message.FindPoint("where", &where), B_OK);
	return where;
}

std::string Bytes(const BMessage& message)
{
	const char* bytes = nullptr;
	EXPECT_EQ(message.FindString("bytes", &bytes), B_OK);
	// A std::string must not be built from a null pointer, so a missing field becomes an empty
	// string after the failed check.
	return bytes != nullptr ? bytes : "";
}

class HeadlessDisplayTest : public testing::Test
{
protected:
	void SetUp() override { fWindow = fDisplay.AddWindow(fTarget.Messenger(), "Playlist", kFrame); }

	// Members are destroyed in reverse order, so the collector quits while the display still
	// exists.
	HeadlessDisplay fDisplay;
	CollectorScope fTarget;
	DisplayWindowID fWindow = 0;
};

TEST_F(HeadlessDisplayTest, KeepsEachWindowsTitleFrameAndVisibility)
{
	DisplayWindowInfo info;
	ASSERT_TRUE(fDisplay.GetWindowInfo(fWindow, &info));
	EXPECT_EQ(info.title, "Playlist");
	EXPECT_EQ(info.frame.right, 299);
	EXPECT_FALSE(info.shown);

	// The null title is deliberate: it has to read back as an empty string below.
	DisplayWindowID other = fDisplay.AddWindow(fTarget.Messenger(), nullptr, kFrame);
	EXPECT_NE(other, fWindow);
	fDisplay.ShowWindow(fWindow, true);
	fDisplay.SetWindowTitle(fWindow, "Editor");
	fDisplay.SetWindowFrame(fWindow, RectF{0, 0, 9, 9});
	// This window has never been shown, yet it can be the active one.
	fDisplay.ActivateWindow(other);
	ASSERT_TRUE(fDisplay.GetWindowInfo(fWindow, &info));
	EXPECT_EQ(info.title, "Editor");
	EXPECT_TRUE(info.shown);
	EXPECT_EQ(info.frame.right, 9);
	EXPECT_EQ(fDisplay.ActiveWindow(), other);
	ASSERT_TRUE(fDisplay.GetWindowInfo(other, &info));
	EXPECT_EQ(info.title, "");

	fDisplay.RemoveWindow(other);
	EXPECT_FALSE(fDisplay.GetWindowInfo(other, &info));
	// Removing the active window leaves none active; the remaining window does not take over,
	// although it is shown.
	EXPECT_EQ(fDisplay.ActiveWindow(), 0);
	// Calls naming a window that is gone do nothing.
	fDisplay.ShowWindow(other, true);
	fDisplay.InjectMouseMove(other, PointF{1, 1});
	EXPECT_TRUE(fDisplay.Snapshot(other).pixels.empty());
}

TEST_F(HeadlessDisplayTest, SnapshotIsACopyOfTheLastPresentedFrame)
{
	// Before the first frame is presented the snapshot is empty, with a width of 0.
	EXPECT_EQ(fDisplay.Snapshot(fWindow).width, 0);
	PixelBuffer frame;
	frame.Resize(200, 150);
	frame.pixels[0] = 0xFF0000FF;
	fDisplay.PresentFrame(fWindow, frame, RectF{0, 0, 199, 149});
	frame.pixels[0] = 0xFFFF0000;
	frame.pixels[1] = 0xFF00FF00;
	// The rectangle includes its edges, so 0 to 1 in row 0 covers exactly the two pixels changed
	// above.
	fDisplay.PresentFrame(fWindow, frame, RectF{0, 0, 1, 0});
	// This changes the caller's buffer after presenting; the snapshot must still show the earlier
	// value at 0,0.
	frame.pixels[0] = 0;

	PixelBuffer snapshot = fDisplay.Snapshot(fWindow);
	EXPECT_EQ(snapshot.width, 200);
	EXPECT_EQ(snapshot.height, 150);
	EXPECT_EQ(snapshot.PixelAt(0, 0), 0xFFFF0000u);
	EXPECT_EQ(snapshot.PixelAt(1, 0), 0xFF00FF00u);
	DisplayWindowInfo info;
	ASSERT_TRUE(fDisplay.GetWindowInfo(fWindow, &info));
	EXPECT_EQ(info.framesPresented, 2);
}

// Without pixels, frames are counted as presented but nothing is kept; input
// and window bookkeeping are the same as with pixels.
TEST(HeadlessDisplayWithoutPixelsTest, CountsFramesAndKeepsNoPixels)
{
	HeadlessDisplay display(false);
	EXPECT_FALSE(display.KeepsPixels());
	// Keeping pixels is the default; passing false turns it off.
	EXPECT_TRUE(HeadlessDisplay().KeepsPixels());
	CollectorScope target;
	const DisplayWindowID window = display.AddWindow(target.Messenger(), "Playlist", kFrame);
	PixelBuffer frame;
	frame.Resize(200, 150);
	frame.pixels[0] = 0xFF0000FF;
	display.PresentFrame(window, frame, RectF{0, 0, 199, 149});
	display.PresentFrame(window, frame, RectF{0, 0, 1, 0});

	EXPECT_TRUE(display.Snapshot(window).pixels.empty());
	DisplayWindowInfo info;
	ASSERT_TRUE(display.GetWindowInfo(window, &info));
	EXPECT_EQ(info.framesPresented, 2);
}

TEST_F(HeadlessDisplayTest, AClickIsAMoveAPressAndARelease)
{
	// No move is injected: the press at a new position makes the display send one first, still
	// with buttons 0. The release at the same position adds none, so two calls give three
	// messages.
	fDisplay.InjectMouseButtons(fWindow, PointF{10, 20}, B_PRIMARY_MOUSE_BUTTON);
	fDisplay.InjectMouseButtons(fWindow, PointF{10, 20}, 0);
	ASSERT_TRUE(fTarget->WaitFor(3));
	auto messages = fTarget->Messages();
	// WaitFor returns once at least three messages are there, so the exact size is checked
	// separately.
	ASSERT_EQ(messages.size(), 3u);

	struct Expected
	{
		uint32 what;
		int32 buttons;
	} expected[] = {{B_MOUSE_MOVED, 0}, {B_MOUSE_DOWN, B_PRIMARY_MOUSE_BUTTON}, {B_MOUSE_UP, 0}};
	for (size_t i = 0; i < 3; i++) {
		const BMessage& message = messages[i];
		EXPECT_EQ(message.what, expected[i].what) << i;
		EXPECT_EQ(Int32(message, "buttons"), expected[i].buttons) << i;
		EXPECT_EQ(Int32(message, "modifiers"), 0) << i;
		EXPECT_EQ(Where(message).x, 10) << i;
		EXPECT_EQ(Where(message).y, 20) << i;
		int64 when = 0;
		EXPECT_EQ(message.FindInt64("when", &when), B_OK);
		EXPECT_GT(when, 0);
	}
	// The pointer had no earlier position in the window, so its first move inside counts as
	// entering.
	EXPECT_EQ(Int32(messages[0], "be:transit"), B_ENTERED_VIEW);
	EXPECT_EQ(Int32(messages[1], "clicks"), 1);
}

TEST_F(HeadlessDisplayTest, CountsClicksAtTheSameSpotWithTheSameButton)
{
	// A shift of one pixel on each axis, from 50,50 to 51,49, keeps the count going, while 39
	// pixels to 90,49 starts it again at 1. A change of button restarts it even on the same spot.
	struct Press
	{
		PointF where;
		uint32 buttons;
		int32 clicks;
	} presses[] = {
	    {{50, 50}, B_PRIMARY_MOUSE_BUTTON, 1},
	    {{51, 49}, B_PRIMARY_MOUSE_BUTTON, 2}, // within the slop: a double click
	    {{51, 49}, B_PRIMARY_MOUSE_BUTTON, 3},
	    {{90, 49}, B_PRIMARY_MOUSE_BUTTON, 1},   // elsewhere
	    {{90, 49}, B_SECONDARY_MOUSE_BUTTON, 1}, // another button
	    {{90, 49}, B_SECONDARY_MOUSE_BUTTON, 2},
	};
	for (const Press& press : presses) {
		fDisplay.InjectMouseButtons(fWindow, press.where, press.buttons);
		fDisplay.InjectMouseButtons(fWindow, press.where, 0);
	}
	size_t count = sizeof(presses) / sizeof(presses[0]);
	// Moves are mixed in, one for each of the three positions, so the total is not used. Each
	// press is sent before its release, so once six releases have arrived the six presses are
	// there too.
	ASSERT_TRUE(fTarget->WaitFor(B_MOUSE_UP, count));
	auto downs = fTarget->MessagesWith(B_MOUSE_DOWN);
	ASSERT_EQ(downs.size(), count);
	for (size_t i = 0; i < count; i++) {
		EXPECT_EQ(Int32(downs[i], "clicks"), presses[i].clicks) << i;
		EXPECT_EQ(Int32(downs[i], "buttons"), int32(presses[i].buttons)) << i;
	}
}

TEST_F(HeadlessDisplayTest, MovesReportTheirTransitAcrossTheWindowsBounds)
{
	// Positions are relative to the window, so the frame's origin at 100,50 plays no part. The
	// transit compares the previous position with the new one: from 199 to 200 leaves the window,
	// and from there to 250,300 stays outside.
	struct Move
	{
		PointF where;
		int32 transit;
	} moves[] = {
	    {{-5, 10}, B_OUTSIDE_VIEW},   {{0, 10}, B_ENTERED_VIEW},
	    {{199, 149}, B_INSIDE_VIEW},  {{200, 149}, B_EXITED_VIEW}, // one past the last pixel
	    {{250, 300}, B_OUTSIDE_VIEW}, {{30, 30}, B_ENTERED_VIEW},
	};
	for (const Move& move : moves) {
		fDisplay.InjectMouseMove(fWindow, move.where);
		// The same position again is no motion and sends nothing.
		fDisplay.InjectMouseMove(fWindow, move.where);
	}
	size_t count = sizeof(moves) / sizeof(moves[0]);
	ASSERT_TRUE(fTarget->WaitFor(count));
	auto messages = fTarget->Messages();
	// Twelve calls must give six messages, which shows that the repeated positions sent nothing.
	ASSERT_EQ(messages.size(), count);
	for (size_t i = 0; i < count; i++) {
		EXPECT_EQ(messages[i].what, uint32(B_MOUSE_MOVED));
		EXPECT_EQ(Int32(messages[i], "be:transit"), moves[i].transit) << i;
		EXPECT_EQ(Where(messages[i]).x, moves[i].where.x) << i;
	}
}

TEST_F(HeadlessDisplayTest, ModifiersAreAnnouncedAndReportedWithButtonsHeld)
{
	// The left shift key sets its own bit as well as the general shift bit.
	const int32 shift = B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
	fDisplay.InjectModifiers(fWindow, shift);
	fDisplay.InjectModifiers(fWindow, shift); // no change, no message
	fDisplay.InjectMouseButtons(fWindow, PointF{5, 5}, B_PRIMARY_MOUSE_BUTTON);
	fDisplay.InjectMouseMove(fWindow, PointF{40, 5});
	fDisplay.InjectMouseButtons(fWindow, PointF{40, 5}, 0);
	fDisplay.InjectModifiers(fWindow, 0);
	// One message comes from the first modifier change, two from the press with its move, and one
	// each from the drag, the release and the last change. The repeated modifiers add nothing.
	ASSERT_TRUE(fTarget->WaitFor(6));
	auto messages = fTarget->Messages();
	ASSERT_EQ(messages.size(), 6u);

	struct Expected
	{
		uint32 what;
		int32 modifiers;
	} expected[] = {{B_MODIFIERS_CHANGED, shift}, {B_MOUSE_MOVED, shift}, {B_MOUSE_DOWN, shift},
	                {B_MOUSE_MOVED, shift},       {B_MOUSE_UP, shift},    {B_MODIFIERS_CHANGED, 0}};
	for (size_t i = 0; i < 6; i++) {
		EXPECT_EQ(messages[i].what, expected[i].what) << i;
		EXPECT_EQ(Int32(messages[i], "modifiers"), expected[i].modifiers) << i;
	}
	EXPECT_EQ(Int32(messages[0], "be:old_modifiers"), 0);
	EXPECT_EQ(Int32(messages[5], "be:old_modifiers"), shift);
	// The move between press and release carries the held button.
	EXPECT_EQ(Int32(messages[3], "buttons"), B_PRIMARY_MOUSE_BUTTON);
}

TEST_F(HeadlessDisplayTest, KeysArriveAsKeyDownAndKeyUp)
{
	// A key of 0 asks the display to find the key from the bytes, and any other value is passed on
	// unchanged. "A" with shift reports the same key and raw character as "a". The two-byte
	// character at the end matches no key, so its key stays 0 and its raw character is the first
	// byte.
	struct Key
	{
		const char* bytes;
		int32 key;
		uint32 modifiers;
		int32 expectedKey;
		int32 rawChar;
	} keys[] = {
	    {"a", 0, 0, 0x3c, 'a'},
	    {"A", 0, B_SHIFT_KEY, 0x3c, 'a'},
	    {"\x1e", 0, 0, 0x57, B_UP_ARROW},
	    {"\n", 0, 0, 0x47, B_RETURN},
	    {" ", 0, 0, 0x5e, B_SPACE},
	    {"\x7f", 0, 0, 0x34, B_DELETE},
	    {"\x10", 0x02, 0, 0x02, B_FUNCTION_KEY}, // F1, its key given
	    {"\xC3\xA9", 0, 0, 0, 0xC3},
	};
	for (const Key& key : keys)
		fDisplay.InjectKey(fWindow, key.bytes, key.key, key.modifiers);
	size_t count = sizeof(keys) / sizeof(keys[0]);
	ASSERT_TRUE(fTarget->WaitFor(count * 2));
	auto messages = fTarget->Messages();
	ASSERT_EQ(messages.size(), count * 2);
	for (size_t i = 0; i < count; i++) {
		for (size_t half = 0; half < 2; half++) {
			// Each injected key gives a down and an up in a row, so key 2 is found at messages 4
			// and 5.
			const BMessage& message = messages[i * 2 + half];
			EXPECT_EQ(message.what, half == 0 ? uint32(B_KEY_DOWN) : uint32(B_KEY_UP)) << i;
			EXPECT_EQ(Bytes(message), keys[i].bytes) << i;
			EXPECT_EQ(Int32(message, "key"), keys[i].expectedKey) << i;
			EXPECT_EQ(Int32(message, "raw_char"), keys[i].rawChar) << i;
			EXPECT_EQ(Int32(message, "modifiers"), int32(keys[i].modifiers)) << i;
		}
	}
}

TEST_F(HeadlessDisplayTest, WheelResizeAndCloseArriveAsTheirMessages)
{
	fDisplay.InjectWheel(fWindow, 0, 3);
	fDisplay.InjectResize(fWindow, 319, 239);
	// The collector keeps the quit request and refuses to quit, so it can still receive the move
	// injected at the end.
	fDisplay.InjectClose(fWindow);
	ASSERT_TRUE(fTarget->WaitFor(3));
	auto messages = fTarget->Messages();
	ASSERT_EQ(messages.size(), 3u);

	float value = -1;
	EXPECT_EQ(messages[0].what, uint32(B_MOUSE_WHEEL_CHANGED));
	EXPECT_EQ(messages[0].FindFloat("be:wheel_delta_x", &value), B_OK);
	EXPECT_EQ(value, 0);
	EXPECT_EQ(messages[0].FindFloat("be:wheel_delta_y", &value), B_OK);
	EXPECT_EQ(value, 3);

	EXPECT_EQ(messages[1].what, uint32(kMsgDisplayResized));
	EXPECT_EQ(messages[1].FindFloat("width", &value), B_OK);
	EXPECT_EQ(value, 319);
	EXPECT_EQ(messages[1].FindFloat("height", &value), B_OK);
	EXPECT_EQ(value, 239);
	DisplayWindowInfo info;
	ASSERT_TRUE(fDisplay.GetWindowInfo(fWindow, &info));
	EXPECT_EQ(info.frame.left, 100);
	// Width and height are right minus left and bottom minus top, and the origin stays put: 100 +
	// 319 = 419 and 50 + 239 = 289.
	EXPECT_EQ(info.frame.right, 419);
	EXPECT_EQ(info.frame.bottom, 289);

	EXPECT_EQ(messages[2].what, uint32(B_QUIT_REQUESTED));

	// The new size decides the transit from now on.
	fTarget->Clear();
	// This point lies outside the first 200 x 150 pixels but inside the new 320 x 240.
	fDisplay.InjectMouseMove(fWindow, PointF{310, 230});
	ASSERT_TRUE(fTarget->WaitFor(1));
	EXPECT_EQ(Int32(fTarget->Messages()[0], "be:transit"), B_ENTERED_VIEW);
}

TEST(HeadlessDisplayTargetTest, InputForAWindowThatIsGoneIsDropped)
{
	HeadlessDisplay display;
	DisplayWindowID window;
	{
		CollectorScope target;
		// The collector quits at the end of this block, while the display still has the window
		// registered with a messenger to it.
		window = display.AddWindow(target.Messenger(), "gone", kFrame);
	}
	display.InjectMouseButtons(window, PointF{1, 1}, B_PRIMARY_MOUSE_BUTTON);
	display.InjectKey(window, "x", 0, 0);
	display.InjectClose(window);
	// With a null info pointer the call only tells whether the window is known. The loss of its
	// target does not remove it.
	EXPECT_TRUE(display.GetWindowInfo(window, nullptr));
}

TEST(DisplayCurrentTest, IsOneHeadlessDisplayAfterUseHeadless)
{
	Display::UseHeadless();
	Display* display = Display::Current();
	ASSERT_NE(display, nullptr);
	EXPECT_TRUE(display->IsHeadless());
	// A second call must give the same object, since windows and tests meet on this one display.
	EXPECT_EQ(Display::Current(), display);
}

} // namespace
