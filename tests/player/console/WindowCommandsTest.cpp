// The console's window commands on a real window on the headless display:
// numbering, description, input through the display, resizing, closing and
// snapshots.

#include "TestApplication.h"
#include "Watchdog.h"

#include "Console.h"
#include "PlayerController.h"
#include "WindowCommands.h"

#include "display/Display.h"

#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace {

// Counts the presses released over its press view (as a button would take
// them) and keeps the last key its focus view got. Plain views, so that
// nothing here depends on fonts.
class TestWindow : public BWindow
{
public:
	TestWindow(const char* title) : BWindow(BRect(100, 100, 299, 199), title, B_TITLED_WINDOW, 0)
	{
		BView* keys = new KeyView(this);
		AddChild(keys);
		AddChild(new PressView(this));
		keys->MakeFocus(true);
	}

	std::atomic<int> presses{0};
	std::atomic<int> keyBytes{0};

private:
	class PressView : public BView
	{
	public:
		explicit PressView(TestWindow* owner)
		    : BView(BRect(10, 10, 90, 40), "press", B_FOLLOW_LEFT_TOP, B_WILL_DRAW), fOwner(owner)
		{
		}

		// BView hooks
		void MouseDown(BPoint where) override
		{
			fPressed = true;
			SetMouseEventMask(B_POINTER_EVENTS, 0);
		}

		void MouseUp(BPoint where) override
		{
			if (fPressed && Bounds().Contains(where))
				fOwner->presses++;
			fPressed = false;
		}

	private:
		TestWindow* fOwner;
		bool fPressed = false;
	};

	class KeyView : public BView
	{
	public:
		explicit KeyView(TestWindow* owner)
		    : BView(BRect(100, 10, 190, 90), "keys", B_FOLLOW_LEFT_TOP, B_WILL_DRAW), fOwner(owner)
		{
		}

		// BView hooks
		void KeyDown(const char* bytes, int32 numBytes) override { fOwner->keyBytes = bytes[0]; }

	private:
		TestWindow* fOwner;
	};
};

class WindowCommandsTest : public testing::Test
{
protected:
	void SetUp() override { kit::Display::UseHeadless(); }

	std::string Run(const std::string& command)
	{
		std::string reply;
		fConsole.Execute(command, &reply);
		return reply;
	}

	// The window number the console gives the window with that title.
	int32 NumberOf(const char* title)
	{
		std::string listing = Run("windows");
		size_t at = listing.find(std::string(" \"") + title + "\"");
		if (at == std::string::npos)
			return -1;
		size_t start = listing.rfind('\n', at);
		return std::stoi(listing.substr(start == std::string::npos ? 0 : start + 1));
	}

	qmtest::TestApplication fApplication;
	PlayerController fController;
	Console fConsole{&fController, BMessenger(be_app)};
	WindowCommands fWindowCommands{fConsole};
};

TEST_F(WindowCommandsTest, WindowsAreNumberedAndDescribed)
{
	TestWindow* first = new TestWindow("First");
	first->Show();
	TestWindow* second = new TestWindow("Second");
	second->Show();
	EXPECT_EQ("ok\n", Run("sync"));

	int32 one = NumberOf("First");
	int32 two = NumberOf("Second");
	ASSERT_GT(one, 0);
	ASSERT_GT(two, 0);
	EXPECT_NE(one, two);
	std::string listing = Run("windows");
	EXPECT_NE(std::string::npos, listing.find(std::to_string(one) + " \"First\" 100 100 299 199\n"))
	    << listing;

	std::string dump = Run("dump " + std::to_string(one));
	EXPECT_EQ(0u, dump.find("window \"First\" (100, 100)-(299, 199)\n")) << dump;
	EXPECT_NE(std::string::npos, dump.find("PressView \"press\" (10, 10)-(90, 40)")) << dump;
	EXPECT_EQ("ok\n", dump.substr(dump.size() - 3));

	// A closed window's number is not given again.
	EXPECT_EQ("ok\n", Run("close " + std::to_string(one)));
	QM_WAIT_UNTIL(NumberOf("First") < 0);
	EXPECT_EQ(two, NumberOf("Second"));
	EXPECT_EQ("error: no window " + std::to_string(one) + "\n", Run("dump " + std::to_string(one)));
	TestWindow* third = new TestWindow("Third");
	third->Show();
	EXPECT_EQ("ok\n", Run("sync"));
	EXPECT_GT(NumberOf("Third"), two);

	for (BWindow* window : {static_cast<BWindow*>(second), static_cast<BWindow*>(third)}) {
		if (window->Lock())
			window->Quit();
	}
}

TEST_F(WindowCommandsTest, InputGoesThroughTheDisplay)
{
	TestWindow* window = new TestWindow("Input");
	window->Show();
	EXPECT_EQ("ok\n", Run("sync"));
	std::string w = std::to_string(NumberOf("Input"));

	EXPECT_EQ("ok\n", Run("click " + w + " 50 25"));
	EXPECT_EQ("ok\n", Run("sync"));
	EXPECT_EQ(1, window->presses.load());
	// A drag that starts on the press view and ends outside it presses nothing.
	EXPECT_EQ("ok\n", Run("drag " + w + " 50 25 50 80"));
	EXPECT_EQ("ok\n", Run("drag " + w + " 20 20 60 30 1"));
	EXPECT_EQ("ok\n", Run("sync"));
	EXPECT_EQ(2, window->presses.load());

	struct Case
	{
		const char* key;
		int byte;
	};
	const Case kCases[] = {{"x", 'x'},     {"up", B_UP_ARROW},        {"return", B_RETURN},
	                       {"space", ' '}, {"pagedown", B_PAGE_DOWN}, {"escape", B_ESCAPE}};
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.key);
		EXPECT_EQ("ok\n", Run("key " + w + " " + c.key));
		EXPECT_EQ("ok\n", Run("sync"));
		EXPECT_EQ(c.byte, window->keyBytes.load());
	}

	EXPECT_EQ("ok\n", Run("resize " + w + " 300 150"));
	EXPECT_EQ("ok\n", Run("sync"));
	EXPECT_NE(std::string::npos, Run("windows").find(w + " \"Input\" 100 100 400 250\n"))
	    << Run("windows");

	if (window->Lock())
		window->Quit();
}

TEST_F(WindowCommandsTest, BadWindowCommands)
{
	TestWindow* window = new TestWindow("Bad");
	window->Show();
	EXPECT_EQ("ok\n", Run("sync"));
	std::string w = std::to_string(NumberOf("Bad"));
	struct Case
	{
		std::string command;
		std::string reply;
	};
	const Case kCases[] = {
	    {"dump", "error: missing window (usage: dump W)\n"},
	    {"dump 9999", "error: no window 9999\n"},
	    {"dump w", "error: bad window 'w' (usage: dump W)\n"},
	    {"click " + w + " 1", "error: missing y (usage: click W X Y [BUTTONS])\n"},
	    {"click " + w + " 1 2 9", "error: buttons must be 1 to 7\n"},
	    {"click " + w + " 1 2 1 4", "error: too many arguments (usage: click W X Y [BUTTONS])\n"},
	    {"drag " + w + " 1 2 3", "error: missing y (usage: drag W X1 Y1 X2 Y2 [BUTTONS])\n"},
	    {"key " + w, "error: missing key (usage: key W KEY)\n"},
	    {"key " + w + " shift", "error: unknown key 'shift'\n"},
	    {"key " + w + " ab", "error: unknown key 'ab'\n"},
	    {"resize " + w + " -5 10", "error: a size must lie between 0 and 16383\n"},
	    // Larger than a screen shows: a window of 20,000 square would take 1.6 GB.
	    {"resize " + w + " 16384 100", "error: a size must lie between 0 and 16383\n"},
	    {"resize " + w + " 20000 20000", "error: a size must lie between 0 and 16383\n"},
	    {"resize " + w + " nan 10", "error: bad width 'nan' (usage: resize W WIDTH HEIGHT)\n"},
	    {"snapshot " + w, "error: missing file (usage: snapshot W FILE)\n"},
	    {"close 9999", "error: no window 9999\n"},
	    {"windows now", "error: too many arguments (usage: windows)\n"},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.command);
		EXPECT_EQ(c.reply, Run(c.command));
	}
	if (window->Lock())
		window->Quit();
}

TEST_F(WindowCommandsTest, SnapshotWritesAPng)
{
	TestWindow* window = new TestWindow("Snap");
	window->Show();
	EXPECT_EQ("ok\n", Run("sync"));
	std::string w = std::to_string(NumberOf("Snap"));
	std::string path = testing::TempDir() + "quillmere-snapshot-test.png";
	std::string reply = Run("snapshot " + w + " " + path);
#if QM_TEST_WITH_GRAPHICS
	EXPECT_EQ("ok\n", reply);
	FILE* file = std::fopen(path.c_str(), "rb");
	ASSERT_NE(nullptr, file);
	unsigned char signature[8] = {};
	EXPECT_EQ(8u, std::fread(signature, 1, 8, file));
	std::fclose(file);
	EXPECT_EQ(0x89, signature[0]);
	EXPECT_EQ('P', signature[1]);
	unlink(path.c_str());
	// The file once, then the reason.
	EXPECT_EQ("error: cannot write /nonexistent/folder/x.png: No such file or directory\n",
	          Run("snapshot " + w + " /nonexistent/folder/x.png"));
#else
	EXPECT_EQ("error: snapshots need the graphics libraries, which this build lacks\n", reply);
#endif
	if (window->Lock())
		window->Quit();
}

} // namespace
