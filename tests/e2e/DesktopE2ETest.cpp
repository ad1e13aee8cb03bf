// The player on a desktop (a private X server), driven by real X input: the
// pointer moves and clicks and the keys xdotool makes the X server send
// reach the editor window through SDL as a user's would. What they do is
// read back through the console (`list`) and in the window's pixels
// (`snapshot`). Every position is worked out from the editor's layout as
// `dump` gives it and from where the window is on the X screen.

#include "ConsoleReplies.h"
#include "PlayerProcess.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The window-tab colour, on which the selected row is drawn.
const uint32_t kTabColor = 0xFFFFCB00u;

std::string Hex(uint32_t pixel)
{
	char text[16];
	std::snprintf(text, sizeof(text), "%08X", pixel);
	return text;
}

// A window's pixels as `snapshot` wrote them, read back from the PNG.
struct Pixels
{
	int width = 0, height = 0;
	std::vector<uint32_t> data;
	uint32_t At(int x, int y) const
	{
		if (x < 0 || y < 0 || x >= width || y >= height)
			return 0;
		return data[size_t(y) * size_t(width) + size_t(x)];
	}
};

Pixels ReadPng(const std::string& path)
{
	Pixels pixels;
	cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
	if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
		cairo_surface_flush(surface);
		pixels.width = cairo_image_surface_get_width(surface);
		pixels.height = cairo_image_surface_get_height(surface);
		const int stride = cairo_image_surface_get_stride(surface);
		const unsigned char* data = cairo_image_surface_get_data(surface);
		for (int y = 0; y < pixels.height; y++) {
			const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
			pixels.data.insert(pixels.data.end(), row, row + pixels.width);
		}
	}
	cairo_surface_destroy(surface);
	return pixels;
}

class DesktopE2ETest : public testing::Test
{
protected:
	// One X server for every suite of the process (this one and the one
	// started from a terminal).
	static void SetUpTestSuite()
	{
		if (sServer == nullptr && sSkipReason.empty())
			sSkipReason = StartPrivateDesktop(&sServer);
	}

	void SetUp() override
	{
		if (!sSkipReason.empty())
			GTEST_SKIP() << sSkipReason;
		if (!PlayerProcess::HasEditorAddOn())
			GTEST_SKIP() << "this build has no add-ons/quillmere.so";
		player.UseTerminalInput(FromTerminal());
		ASSERT_TRUE(player.StartOnDesktop(PlayerProcess::AddOnsDir()));
		fStarted = true;
		// The editor opens on the first playlist at start; a sync returns
		// once it has drawn.
		ASSERT_EQ("ok", player.Command("sync"));
		ASSERT_NE(std::string::npos, player.Command("windows").find("1 \"Playlist\""))
		    << "no editor window; standard error: " << player.ErrorOutput();

		fXid = FindVisibleWindow(Server(), "Playlist");
		ASSERT_FALSE(fXid.empty()) << "no X window titled Playlist";
		// Where the window is on the X screen, and that it is where the
		// player put it.
		const Frame screen = ScreenFrame();
		ASSERT_TRUE(screen.valid);
		ASSERT_EQ(screen, PlayerFrame());
		fOriginX = screen.left;
		fOriginY = screen.top;

		fDump = player.Command("dump 1");
		fRows = WindowRowFrames(fDump);
		ASSERT_EQ(12u, fRows.size()) << fDump;
	}

	void TearDown() override
	{
		if (!fStarted || fEnded)
			return;
		EXPECT_EQ("ok", player.Command("quit"));
		EXPECT_EQ(0, player.WaitForExit());
	}

	static const std::string& Server() { return sServer->DisplayName(); }

	// Whether the player's standard input is a terminal, as when a user
	// starts it from a shell, rather than a pipe.
	virtual bool FromTerminal() const { return false; }

	// The window's frame on the X screen (edges inclusive).
	Frame ScreenFrame() const
	{
		const std::string geometry = Xdotool(Server(), "getwindowgeometry --shell " + fXid);
		Frame frame;
		int width = 0, height = 0;
		if (std::sscanf(geometry.c_str(), "WINDOW=%*s X=%d Y=%d WIDTH=%d HEIGHT=%d", &frame.left,
		                &frame.top, &width, &height) != 4)
			return Frame();
		frame.right = frame.left + width - 1;
		frame.bottom = frame.top + height - 1;
		frame.valid = true;
		return frame;
	}

	// The window's frame as the player has it (`windows`: 1 "Playlist"
	// LEFT TOP RIGHT BOTTOM).
	Frame PlayerFrame()
	{
		const std::string windows = DumpLine(player.Command("windows"), "1 \"Playlist\" ");
		Frame frame;
		frame.valid = std::sscanf(windows.c_str(), "1 \"Playlist\" %d %d %d %d", &frame.left,
		                          &frame.top, &frame.right, &frame.bottom) == 4;
		return frame;
	}

	// The point of the window on the X screen.
	std::string ScreenPoint(int x, int y) const
	{
		return std::to_string(fOriginX + x) + " " + std::to_string(fOriginY + y);
	}

	// A click of the primary button with the X pointer at a window point.
	void Click(int x, int y)
	{
		Xdotool(Server(), "mousemove --sync " + ScreenPoint(x, y) + " click 1");
	}

	// Waits until `list 1` satisfies the check; the last reply.
	template <typename Check> std::string WaitForList(Check check)
	{
		std::string list;
		Eventually([&] {
			list = player.Command("list 1");
			return check(list);
		});
		return list;
	}

	// The window's pixels once it has handled everything sent to it.
	Pixels Snapshot()
	{
		EXPECT_EQ("ok", player.Command("sync"));
		const std::string path =
		    testing::TempDir() + "quillmere-desktop-" + std::to_string(getpid()) + ".png";
		EXPECT_EQ("ok", player.Command("snapshot 1 " + path));
		Pixels pixels = ReadPng(path);
		unlink(path.c_str());
		return pixels;
	}

	// Row `index` is drawn on the tab colour (right of its label, at its
	// middle) exactly when it is the selected one.
	void ExpectSelectedRow(int index)
	{
		const Pixels pixels = Snapshot();
		ASSERT_GT(pixels.width, 0) << "no snapshot";
		for (size_t row = 0; row < fRows.size(); row++) {
			const uint32_t pixel = pixels.At(fRows[row].right - 2, fRows[row].CenterY());
			if (int(row) == index)
				EXPECT_EQ(Hex(kTabColor), Hex(pixel)) << "row " << row;
			else
				EXPECT_NE(Hex(kTabColor), Hex(pixel)) << "row " << row;
		}
	}

	static XvfbServer* sServer;
	static std::string sSkipReason;

	PlayerProcess player;
	bool fStarted = false;
	bool fEnded = false;
	std::string fXid;
	int fOriginX = 0, fOriginY = 0;
	std::string fDump;
	std::vector<Frame> fRows;
};

XvfbServer* DesktopE2ETest::sServer = nullptr;
std::string DesktopE2ETest::sSkipReason;

bool IsPlaying(const std::string& list)
{
	return StateLine(list).rfind("state playing ", 0) == 0;
}

TEST_F(DesktopE2ETest, AClickOnARowPlaysIt)
{
	const std::vector<Row> entries = PlaylistRows(player.Command("list 1"));
	ASSERT_EQ(fRows.size(), entries.size());
	for (int row : {3, 10}) {
		SCOPED_TRACE("row " + std::to_string(row));
		const std::string name = entries[size_t(row)].text;
		Click(fRows[size_t(row)].CenterX(), fRows[size_t(row)].CenterY());
		const std::string list = WaitForList([&](const std::string& reply) {
			return CurrentEntry(reply) == name && IsPlaying(reply);
		});
		EXPECT_EQ(name, CurrentEntry(list)) << list;
		EXPECT_TRUE(IsPlaying(list)) << list;
		ExpectSelectedRow(row);
	}
}

TEST_F(DesktopE2ETest, AClickOnPlayNextMovesToTheNextEntry)
{
	const Frame button = DumpFrame(fDump, "label=\"Play Next\"");
	ASSERT_TRUE(button.valid) << fDump;
	const std::string before = player.Command("list 1");
	const int current = CurrentIndex(before);
	const std::vector<Row> entries = PlaylistRows(before);
	ASSERT_GE(current, 0);
	ASSERT_LT(size_t(current) + 1, entries.size());
	const std::string next = entries[size_t(current) + 1].text;

	Click(button.CenterX(), button.CenterY());
	const std::string list =
	    WaitForList([&](const std::string& reply) { return CurrentEntry(reply) == next; });
	EXPECT_EQ(next, CurrentEntry(list)) << list;
	EXPECT_EQ(current + 1, CurrentIndex(list));
	ExpectSelectedRow(current + 1);
}

TEST_F(DesktopE2ETest, ADragAcrossTheVolumeBarSetsTheVolume)
{
	const Frame bar = DumpFrame(fDump, "VolBar \"VolBar\"");
	ASSERT_TRUE(bar.valid) << fDump;
	// The bar takes the pointer in a band that ends 5 above its bottom edge
	// and 2 before its right one, and spans the volumes 0 to 2 along it.
	const int y = bar.bottom - 10;
	const int from = bar.left + 10, to = bar.left + 58;
	const float bandWidth = float(bar.right - 2 - bar.left);
	char expected[32];
	std::snprintf(expected, sizeof(expected), "volume %.3f",
	              double(float(to - bar.left) / bandWidth * 2));
	ASSERT_EQ(std::string::npos, player.Command("list 1").find(expected));

	std::string drag = "mousemove --sync " + ScreenPoint(from, y) + " mousedown 1";
	for (int x = from + 12; x < to; x += 12)
		drag += " mousemove --sync " + ScreenPoint(x, y);
	drag += " mousemove --sync " + ScreenPoint(to, y) + " mouseup 1";
	Xdotool(Server(), drag);
	const std::string list = WaitForList([&](const std::string& reply) {
		return StateLine(reply).find(expected) != std::string::npos;
	});
	EXPECT_NE(std::string::npos, StateLine(list).find(expected)) << list;

	// The bar is filled in the tab colour up to where the pointer let go.
	// A tick handled before the bar's last request reached the host shows
	// the host's volume of a moment before, until the next tick (a tenth of
	// a second later) shows the one the host has now.
	Pixels pixels;
	Eventually([&] {
		pixels = Snapshot();
		return pixels.At(to - 3, y) == kTabColor && pixels.At(to + 3, y) != kTabColor;
	});
	EXPECT_EQ(Hex(kTabColor), Hex(pixels.At(to - 3, y)));
	EXPECT_NE(Hex(kTabColor), Hex(pixels.At(to + 3, y)));
}

TEST_F(DesktopE2ETest, ALetterKeyJumpsToTheFirstEntryWithItAndPlaysIt)
{
	const struct
	{
		const char* key; // as xdotool names it
		char typed;
	} kKeys[] = {{"g", 'g'}, {"shift+b", 'B'}, {"1", '1'}, {"q", 'q'}};
	const std::vector<Row> entries = PlaylistRows(player.Command("list 1"));
	Xdotool(Server(), "windowfocus --sync " + fXid);
	for (const auto& step : kKeys) {
		SCOPED_TRACE(step.key);
		int first = -1;
		for (size_t index = 0; index < entries.size() && first < 0; index++) {
			const std::string& name = entries[index].text;
			if (!name.empty() && std::tolower(name[0]) == std::tolower(step.typed))
				first = int(index);
		}
		ASSERT_GE(first, 0) << "no entry starts with " << step.typed;
		const std::string name = entries[size_t(first)].text;

		Xdotool(Server(), std::string("key ") + step.key);
		const std::string list = WaitForList([&](const std::string& reply) {
			return CurrentEntry(reply) == name && IsPlaying(reply);
		});
		EXPECT_EQ(name, CurrentEntry(list)) << list;
		EXPECT_TRUE(IsPlaying(list)) << list;
		ExpectSelectedRow(first);
	}
}

TEST_F(DesktopE2ETest, AWindowTheUserMovedIsWhereThePlayerSaysAndTakesClicksThere)
{
	Xdotool(Server(), "windowmove " + fXid + " 300 120");
	Frame moved;
	EXPECT_TRUE(Eventually([&] {
		moved = PlayerFrame();
		return moved.left == 300 && moved.top == 120;
	})) << moved;
	EXPECT_EQ(ScreenFrame(), moved);
	fOriginX = moved.left;
	fOriginY = moved.top;

	const std::string name = PlaylistRows(player.Command("list 1"))[5].text;
	Click(fRows[5].CenterX(), fRows[5].CenterY());
	const std::string list = WaitForList(
	    [&](const std::string& reply) { return CurrentEntry(reply) == name && IsPlaying(reply); });
	EXPECT_EQ(name, CurrentEntry(list)) << list;
	ExpectSelectedRow(5);
}

// The console's resize is the user's: the window on the X screen takes the
// new size, the player's frame follows, and the list fills the new height
// with rows that are all alike, drawn as a fresh window would draw them.
TEST_F(DesktopE2ETest, AResizeFromTheConsoleResizesTheWindowOnTheScreen)
{
	EXPECT_EQ("ok", player.Command("resize 1 599 449"));
	EXPECT_EQ("ok", player.Command("sync"));
	EXPECT_TRUE(Eventually([&] {
		const Frame screen = ScreenFrame();
		return screen.valid && screen.right - screen.left == 599 &&
		       screen.bottom - screen.top == 449;
	})) << Xdotool(Server(), "getwindowgeometry " + fXid);
	EXPECT_EQ(ScreenFrame(), PlayerFrame());
	const Pixels resized = Snapshot();
	EXPECT_EQ(600, resized.width);
	EXPECT_EQ(450, resized.height);
	// A round trip through another size redraws everything.
	EXPECT_EQ("ok", player.Command("resize 1 300 200"));
	EXPECT_EQ("ok", player.Command("resize 1 599 449"));
	const Pixels redrawn = Snapshot();
	EXPECT_TRUE(resized.data == redrawn.data);
}

// The player's standard input stays open: it is the last window's closing
// that ends it, and the player says so in one line.
void ExpectClosingTheWindowEndsThePlayer(PlayerProcess& player, const std::string& server,
                                         const std::string& xid)
{
	ASSERT_TRUE(qmtest::RequestClose(server, xid));
	EXPECT_EQ(0, player.WaitForExit());
	EXPECT_TRUE(Xdotool(server, "search --onlyvisible --name '^Playlist$'").empty());
	const std::string errors = player.ErrorOutput();
	EXPECT_NE(std::string::npos,
	          errors.find("quillmere-player: the last window was closed; quitting\n"))
	    << errors;
}

TEST_F(DesktopE2ETest, ClosingTheWindowEndsThePlayer)
{
	fEnded = true;
	ExpectClosingTheWindowEndsThePlayer(player, Server(), fXid);
}

// Started from a terminal, the player ends with its last window as well.
class DesktopTerminalE2ETest : public DesktopE2ETest
{
protected:
	bool FromTerminal() const override { return true; }
};

TEST_F(DesktopTerminalE2ETest, ClosingTheWindowEndsThePlayer)
{
	fEnded = true;
	ExpectClosingTheWindowEndsThePlayer(player, Server(), fXid);
}

} // namespace
