// The desktop display on a real X server (Xvfb, started by the test): an
// SDL window per display window with its title and size, and the X
// pointer's clicks, the keyboard and a resize by the user arriving as the
// platform's messages, at the window coordinates they happened at.

#include "DesktopDisplay.h"

#include "MessageCollector.h"
#include "ScreenDensity.h"
#include "WorkArea.h"
#include "XvfbServer.h"

#include <InterfaceDefs.h>
#include <Point.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

using namespace kit;

namespace {

int32 Int32(const BMessage& message, const char* name)
{
	int32 value = -12345;
	EXPECT_EQ(message.FindInt32(name, &value), B_OK) << name;
	return value;
}

// One X server and one desktop display for all the cases of the process,
// made by the first case.
class DesktopDisplayTest : public testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		sSkipReason = StartPrivateDesktop(&sServer);
		if (sSkipReason.empty())
			sDisplay = DesktopDisplay::Create();
	}

	void SetUp() override
	{
		if (!sSkipReason.empty())
			GTEST_SKIP() << sSkipReason;
		ASSERT_NE(sDisplay, nullptr) << "SDL cannot open " << sServer->DisplayName();
		fDisplay = sDisplay;
		fServerName = sServer->DisplayName();
	}

	void TearDown() override
	{
		if (fDisplay != nullptr && fWindow != 0) {
			fDisplay->RemoveWindow(fWindow);
			fDisplay->Flush();
		}
	}

	std::string Xdo(const std::string& arguments) { return Xdotool(fServerName, arguments); }

	// Opens a shown window with a frame and returns its X window id.
	std::string OpenWindow(const char* title, RectF frame)
	{
		fWindow = fDisplay->AddWindow(fTarget.Messenger(), title, frame);
		PixelBuffer pixels;
		pixels.Resize(int32(frame.right - frame.left) + 1, int32(frame.bottom - frame.top) + 1);
		std::fill(pixels.pixels.begin(), pixels.pixels.end(), 0xFF2040C0u);
		fDisplay->PresentFrame(fWindow, pixels, RectF{0, 0, frame.right, frame.bottom});
		fDisplay->ShowWindow(fWindow, true);
		EXPECT_TRUE(fDisplay->Flush());
		return FindVisibleWindow(fServerName, title);
	}

	static XvfbServer* sServer;
	static DesktopDisplay* sDisplay;
	static std::string sSkipReason;

	DesktopDisplay* fDisplay = nullptr;
	std::string fServerName;
	CollectorScope fTarget;
	DisplayWindowID fWindow = 0;
};

XvfbServer* DesktopDisplayTest::sServer = nullptr;
DesktopDisplay* DesktopDisplayTest::sDisplay = nullptr;
std::string DesktopDisplayTest::sSkipReason;

TEST_F(DesktopDisplayTest, OpensAWindowWithItsTitleAndSizeAndKeepsItsFrame)
{
	std::string xid = OpenWindow("Quillmere desktop", RectF{40, 30, 239, 179});
	ASSERT_FALSE(xid.empty()) << "no visible X window with the title";
	std::string geometry = Xdo("getwindowgeometry " + xid);
	EXPECT_NE(geometry.find("200x150"), std::string::npos) << geometry;
	EXPECT_NE(fDisplay->NativeWindowID(fWindow), 0u);

	PixelBuffer snapshot = fDisplay->Snapshot(fWindow);
	EXPECT_EQ(snapshot.width, 200);
	EXPECT_EQ(snapshot.PixelAt(199, 149), 0xFF2040C0u);

	fDisplay->SetWindowTitle(fWindow, "Renamed");
	ASSERT_TRUE(fDisplay->Flush());
	EXPECT_TRUE(Eventually([&] { return Xdo("getwindowname " + xid) == "Renamed"; }));
}

TEST_F(DesktopDisplayTest, RealClicksArriveAtTheirWindowCoordinates)
{
	std::string xid = OpenWindow("Quillmere clicks", RectF{100, 80, 419, 319});
	ASSERT_FALSE(xid.empty());

	struct Click
	{
		int x, y, xButton;
		int32 buttons;
	} clicks[] = {{37, 42, 1, B_PRIMARY_MOUSE_BUTTON},
	              {250, 200, 3, B_SECONDARY_MOUSE_BUTTON},
	              {5, 230, 2, B_TERTIARY_MOUSE_BUTTON}};
	for (const Click& click : clicks) {
		fTarget->Clear();
		Xdo("mousemove --window " + xid + " " + std::to_string(click.x) + " " +
		    std::to_string(click.y) + " click " + std::to_string(click.xButton));
		ASSERT_TRUE(Eventually([&] { return !fTarget->MessagesWith(B_MOUSE_UP).empty(); }))
		    << "no B_MOUSE_UP for a click at " << click.x << "," << click.y;
		auto downs = fTarget->MessagesWith(B_MOUSE_DOWN);
		auto ups = fTarget->MessagesWith(B_MOUSE_UP);
		ASSERT_EQ(downs.size(), 1u);
		ASSERT_EQ(ups.size(), 1u);
		BPoint where;
		ASSERT_EQ(downs[0].FindPoint("where", &where), B_OK);
		EXPECT_EQ(where.x, click.x);
		EXPECT_EQ(where.y, click.y);
		EXPECT_EQ(Int32(downs[0], "buttons"), click.buttons);
		EXPECT_EQ(Int32(downs[0], "clicks"), 1);
		ASSERT_EQ(ups[0].FindPoint("where", &where), B_OK);
		EXPECT_EQ(where.x, click.x);
		EXPECT_EQ(Int32(ups[0], "buttons"), 0);
		EXPECT_FALSE(fTarget->MessagesWith(B_MOUSE_MOVED).empty());
	}
}

TEST_F(DesktopDisplayTest, ADoubleClickCountsTwoClicks)
{
	std::string xid = OpenWindow("Quillmere double", RectF{10, 10, 209, 109});
	ASSERT_FALSE(xid.empty());
	Xdotool(fServerName, "mousemove --window " + xid + " 60 30 click --repeat 2 --delay 50 1");
	ASSERT_TRUE(Eventually([&] { return fTarget->MessagesWith(B_MOUSE_UP).size() >= 2; }));
	auto downs = fTarget->MessagesWith(B_MOUSE_DOWN);
	ASSERT_EQ(downs.size(), 2u);
	EXPECT_EQ(Int32(downs[0], "clicks"), 1);
	EXPECT_EQ(Int32(downs[1], "clicks"), 2);
}

TEST_F(DesktopDisplayTest, TypedTextAndSpecialKeysArriveAsKeyMessages)
{
	std::string xid = OpenWindow("Quillmere keys", RectF{10, 10, 209, 109});
	ASSERT_FALSE(xid.empty());
	Xdo("windowfocus --sync " + xid);
	Xdo("mousemove --window " + xid + " 20 20");
	Xdo("type --window " + xid + " --delay 20 aB");
	Xdo("key --window " + xid + " --delay 20 Up Return");
	ASSERT_TRUE(Eventually([&] { return fTarget->MessagesWith(B_KEY_DOWN).size() >= 4; }))
	    << fTarget->MessagesWith(B_KEY_DOWN).size() << " key downs";
	auto downs = fTarget->MessagesWith(B_KEY_DOWN);
	struct Expected
	{
		const char* bytes;
		int32 key;
	} expected[] = {{"a", 0x3c}, {"B", 0x50}, {"\x1e", 0x57}, {"\n", 0x47}};
	ASSERT_GE(downs.size(), 4u);
	for (size_t i = 0; i < 4; i++) {
		const char* bytes = nullptr;
		ASSERT_EQ(downs[i].FindString("bytes", &bytes), B_OK);
		EXPECT_STREQ(bytes, expected[i].bytes) << i;
		EXPECT_EQ(Int32(downs[i], "key"), expected[i].key) << i;
	}
	EXPECT_NE(Int32(downs[1], "modifiers") & B_SHIFT_KEY, 0);
	EXPECT_EQ(Int32(downs[1], "raw_char"), 'b');
	// Shift for the capital went down and up on its own.
	auto changes = fTarget->MessagesWith(B_MODIFIERS_CHANGED);
	ASSERT_GE(changes.size(), 2u);
	EXPECT_NE(Int32(changes[0], "modifiers") & B_SHIFT_KEY, 0);
	EXPECT_EQ(Int32(changes[1], "modifiers") & B_SHIFT_KEY, 0);
	EXPECT_TRUE(Eventually([&] { return fTarget->MessagesWith(B_KEY_UP).size() >= 4; }));
}

TEST_F(DesktopDisplayTest, AResizeByTheUserIsPostedToTheWindow)
{
	std::string xid = OpenWindow("Quillmere resize", RectF{10, 10, 209, 109});
	ASSERT_FALSE(xid.empty());
	Xdo("windowsize " + xid + " 300 180");
	ASSERT_TRUE(
	    Eventually([&] { return !fTarget->MessagesWith(kit::kMsgDisplayResized).empty(); }));
	BMessage resized = fTarget->MessagesWith(kit::kMsgDisplayResized).back();
	float width = 0, height = 0;
	EXPECT_EQ(resized.FindFloat("width", &width), B_OK);
	EXPECT_EQ(resized.FindFloat("height", &height), B_OK);
	EXPECT_EQ(width, 299);
	EXPECT_EQ(height, 179);
	DisplayWindowInfo info;
	ASSERT_TRUE(fDisplay->GetWindowInfo(fWindow, &info));
	EXPECT_EQ(info.frame.right - info.frame.left, 299);

	// A size the window itself sets is not the user's and is not echoed.
	fTarget->Clear();
	fDisplay->SetWindowFrame(fWindow, RectF{10, 10, 259, 159});
	ASSERT_TRUE(fDisplay->Flush());
	EXPECT_TRUE(Eventually(
	    [&] { return Xdo("getwindowgeometry " + xid).find("250x150") != std::string::npos; }));
	ASSERT_TRUE(fDisplay->Flush());
	EXPECT_TRUE(fTarget->MessagesWith(kit::kMsgDisplayResized).empty());
}

TEST_F(DesktopDisplayTest, InjectedInputArrivesLikeRealInput)
{
	std::string xid = OpenWindow("Quillmere injected", RectF{10, 10, 209, 109});
	ASSERT_FALSE(xid.empty());
	fDisplay->InjectMouseButtons(fWindow, PointF{12, 13}, B_PRIMARY_MOUSE_BUTTON);
	fDisplay->InjectMouseButtons(fWindow, PointF{12, 13}, 0);
	fDisplay->InjectKey(fWindow, "x", 0, 0);
	ASSERT_TRUE(Eventually([&] { return !fTarget->MessagesWith(B_KEY_UP).empty(); }));
	auto downs = fTarget->MessagesWith(B_MOUSE_DOWN);
	ASSERT_EQ(downs.size(), 1u);
	EXPECT_EQ(Int32(downs[0], "clicks"), 1);
	EXPECT_EQ(fTarget->MessagesWith(B_KEY_DOWN).size(), 1u);
}

} // namespace

namespace {

TEST_F(DesktopDisplayTest, MovesAndFocusFromTheWindowSystemArePosted)
{
	std::string xid = OpenWindow("Quillmere move", RectF{10, 10, 209, 109});
	ASSERT_FALSE(xid.empty());
	Xdo("windowmove " + xid + " 300 200");
	ASSERT_TRUE(Eventually([&] { return !fTarget->MessagesWith(kit::kMsgDisplayMoved).empty(); }));
	BPoint where;
	ASSERT_EQ(fTarget->MessagesWith(kit::kMsgDisplayMoved).back().FindPoint("where", &where), B_OK);
	EXPECT_EQ(where.x, 300);
	EXPECT_EQ(where.y, 200);
	DisplayWindowInfo info;
	ASSERT_TRUE(fDisplay->GetWindowInfo(fWindow, &info));
	EXPECT_EQ(info.frame.left, 300);
	EXPECT_EQ(info.frame.right, 499);

	Xdo("windowfocus --sync " + xid);
	ASSERT_TRUE(Eventually([&] { return !fTarget->MessagesWith(B_WINDOW_ACTIVATED).empty(); }));
	bool active = false;
	ASSERT_EQ(fTarget->MessagesWith(B_WINDOW_ACTIVATED).back().FindBool("active", &active), B_OK);
	EXPECT_TRUE(active);
}

} // namespace

namespace {

// The window manager's close request (its close box) reaches the window as
// B_QUIT_REQUESTED; the window itself stays until its BWindow removes it.
TEST_F(DesktopDisplayTest, ACloseRequestFromTheWindowManagerIsPostedAsAQuitRequest)
{
	std::string xid = OpenWindow("Quillmere close", RectF{10, 10, 209, 109});
	ASSERT_FALSE(xid.empty());
	ASSERT_TRUE(qmtest::RequestClose(fServerName, xid));
	ASSERT_TRUE(fTarget->WaitFor(B_QUIT_REQUESTED, 1)) << "no B_QUIT_REQUESTED";
	ASSERT_TRUE(fDisplay->Flush());
	EXPECT_EQ(Xdo("search --onlyvisible --name '^Quillmere close$'"), xid);
	EXPECT_EQ(fTarget->MessagesWith(B_QUIT_REQUESTED).size(), 1u);
}

} // namespace

namespace {

// SDL wakes its event loop by sending an event to one of the windows; one
// that the display thread destroyed meanwhile makes the server answer
// BadWindow, which must not end the program as Xlib's default handler
// would. The display is up (the fixture made it), so its handler is in
// force for every connection of the process.
TEST_F(DesktopDisplayTest, AWakeUpAimedAtADestroyedWindowIsNotFatal)
{
	ASSERT_TRUE(qmtest::SendToAGoneWindow(fServerName));
	// Still here, and the display still works.
	std::string xid = OpenWindow("Quillmere after a lost wake-up", RectF{10, 10, 109, 59});
	EXPECT_FALSE(xid.empty());
}

} // namespace

// At scale 2 the X window is twice the frame's size and the pointer's
// device pixels arrive halved, in the platform's units; the frame the
// display keeps stays in units too.
TEST_F(DesktopDisplayTest, AScaledWindowIsLargerOnScreenAndItsInputInUnits)
{
	fDisplay->SetScale(2);
	fWindow = fDisplay->AddWindow(fTarget.Messenger(), "Quillmere scaled", RectF{40, 30, 239, 179});
	fDisplay->SetScale(1);
	PixelBuffer pixels;
	pixels.scale = 2;
	pixels.Resize(400, 300);
	std::fill(pixels.pixels.begin(), pixels.pixels.end(), 0xFF2040C0u);
	fDisplay->PresentFrame(fWindow, pixels, RectF{0, 0, 399, 299});
	fDisplay->ShowWindow(fWindow, true);
	ASSERT_TRUE(fDisplay->Flush());
	std::string xid = FindVisibleWindow(fServerName, "Quillmere scaled");
	ASSERT_FALSE(xid.empty());
	std::string geometry = Xdo("getwindowgeometry " + xid);
	EXPECT_NE(geometry.find("400x300"), std::string::npos) << geometry;
	DisplayWindowInfo info;
	ASSERT_TRUE(fDisplay->GetWindowInfo(fWindow, &info));
	EXPECT_EQ(info.frame.right - info.frame.left, 199);

	Xdo("mousemove --window " + xid + " 75 85 click 1");
	ASSERT_TRUE(Eventually([&] { return !fTarget->MessagesWith(B_MOUSE_UP).empty(); }));
	auto downs = fTarget->MessagesWith(B_MOUSE_DOWN);
	ASSERT_EQ(downs.size(), 1u);
	BPoint where;
	ASSERT_EQ(downs[0].FindPoint("where", &where), B_OK);
	EXPECT_EQ(where.x, 37.5f);
	EXPECT_EQ(where.y, 42.5f);
}

// A frame drawn at a lower scale than its window's (the windows' pixel
// budget ran short) fills the window, enlarged, rather than its corner.
TEST_F(DesktopDisplayTest, AFrameAtALowerScaleFillsItsWindow)
{
	fDisplay->SetScale(2);
	fWindow = fDisplay->AddWindow(fTarget.Messenger(), "Quillmere lower", RectF{40, 30, 239, 179});
	fDisplay->SetScale(1);
	PixelBuffer pixels;
	pixels.scale = 1;
	pixels.Resize(200, 150);
	for (int32 y = 0; y < 150; y++) {
		for (int32 x = 0; x < 200; x++)
			pixels.pixels[size_t(y) * 200 + size_t(x)] = x < 100 ? 0xFFC02020u : 0xFF2040C0u;
	}
	fDisplay->PresentFrame(fWindow, pixels, RectF{0, 0, 199, 149});
	fDisplay->ShowWindow(fWindow, true);
	ASSERT_TRUE(fDisplay->Flush());
	std::string xid = FindVisibleWindow(fServerName, "Quillmere lower");
	ASSERT_FALSE(xid.empty());
	auto pixelAt = [&](int x, int y) {
		const std::string command = "import -display " + fServerName + " -window " + xid +
		                            " -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
		                            " txt:- 2>/dev/null";
		std::string text;
		if (FILE* pipe = popen(command.c_str(), "r")) {
			char buffer[512];
			while (size_t got = fread(buffer, 1, sizeof(buffer), pipe))
				text.append(buffer, got);
			pclose(pipe);
		}
		return text;
	};
	EXPECT_TRUE(Eventually([&] {
		return pixelAt(390, 290).find("srgb(32,64,192)") != std::string::npos;
	})) << pixelAt(390, 290);
	EXPECT_NE(std::string::npos, pixelAt(190, 10).find("srgb(192,32,32)")) << pixelAt(190, 10);
	EXPECT_NE(std::string::npos, pixelAt(210, 10).find("srgb(32,64,192)")) << pixelAt(210, 10);
}

// A window larger than the screen at scale 2 (the editor's 501x601 units
// are 1002x1202 pixels; Xvfb's screen is 1024x768) opens within it, and the
// window is told the size it got, in units, as after a resize by the user.
TEST_F(DesktopDisplayTest, AWindowOpensWithinTheScreensWorkArea)
{
	fDisplay->SetScale(2);
	fWindow = fDisplay->AddWindow(fTarget.Messenger(), "Quillmere tall", RectF{50, 50, 550, 650});
	fDisplay->SetScale(1);
	PixelBuffer pixels;
	pixels.scale = 2;
	pixels.Resize(1002, 1202);
	fDisplay->PresentFrame(fWindow, pixels, RectF{0, 0, 1001, 1201});
	fDisplay->ShowWindow(fWindow, true);
	ASSERT_TRUE(fDisplay->Flush());
	std::string xid = FindVisibleWindow(fServerName, "Quillmere tall");
	ASSERT_FALSE(xid.empty());
	std::string geometry = Xdo("getwindowgeometry " + xid);
	EXPECT_NE(geometry.find("1002x768"), std::string::npos) << geometry;
	EXPECT_NE(geometry.find("Position: 22,0"), std::string::npos) << geometry;

	DisplayWindowInfo info;
	ASSERT_TRUE(fDisplay->GetWindowInfo(fWindow, &info));
	EXPECT_EQ(info.frame.bottom - info.frame.top, 383);
	EXPECT_EQ(info.frame.right - info.frame.left, 500);
	ASSERT_TRUE(
	    Eventually([&] { return !fTarget->MessagesWith(kit::kMsgDisplayResized).empty(); }));
	float height = 0;
	EXPECT_EQ(fTarget->MessagesWith(kit::kMsgDisplayResized).back().FindFloat("height", &height),
	          B_OK);
	EXPECT_EQ(height, 383);
}

struct FitCase
{
	RectF frame;
	RectF expected;
};

TEST(WorkAreaTest, AFrameIsMovedAndShrunkIntoTheArea)
{
	const RectF area{0, 24, 1023, 767}; // a screen with a panel along its top
	const FitCase cases[] = {
	    {{50, 50, 549, 649}, {50, 50, 549, 649}},       // fits: left alone
	    {{50, 50, 1051, 1251}, {22, 24, 1023, 767}},    // too tall and too wide
	    {{900, 700, 1099, 799}, {824, 668, 1023, 767}}, // off the right and bottom edges
	    {{-300, 0, -101, 99}, {0, 24, 199, 123}},       // off the left and under the panel
	    {{0, 24, 1023, 767}, {0, 24, 1023, 767}},       // exactly the area
	};
	for (const FitCase& c : cases) {
		RectF fitted = FitWithin(c.frame, area);
		EXPECT_EQ(c.expected.left, fitted.left);
		EXPECT_EQ(c.expected.top, fitted.top);
		EXPECT_EQ(c.expected.right, fitted.right);
		EXPECT_EQ(c.expected.bottom, fitted.bottom);
	}
}

TEST(ScreenDensityTest, TheScaleFollowsXftDpi)
{
	struct Case
	{
		const char* resources;
		int32 scale;
	};
	const Case cases[] = {
	    {nullptr, 1},
	    {"", 1},
	    {"Xft.antialias:\t1\n", 1},
	    {"Xft.dpi:\t96\n", 1},
	    {"Xft.dpi:\t120\n", 1},
	    {"Xft.dpi:\t144\n", 2},
	    {"Xcursor.size:\t48\nXft.dpi:\t192\nXft.hinting:\t1\n", 2},
	    {"Xft.dpi:\t288", 3},
	    {"Xft.dpi:\tlots\n", 1},
	    {"Xft.dpi:\t-5\n", 1},
	    {"Xft.dpi:\t96\nXft.dpi:\t192\n", 2},
	    {"XXft.dpi:\t192\n", 1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.resources != nullptr ? c.resources : "(none)");
		EXPECT_EQ(ScaleFromResources(c.resources), c.scale);
	}
}
