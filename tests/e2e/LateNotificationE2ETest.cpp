// The editor in the player when the host moves on before the window has read
// its notifications: commands on consecutive console lines, with no sync
// between them, change the playlist while the window is still busy with the
// first change. Afterwards the same entry is current in the same state, the
// window shows the playlist's entries in order, and a second later the
// player is idle (a window and a host that kept asking each other to play
// would burn a whole core).

#include "ConsoleReplies.h"
#include "PlayerProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct LateCase
{
	const char* what;
	// Run and synced first, on playlist 2 holding A B C (IDs 1, 2, 3).
	std::vector<std::string> setup;
	// Sent on consecutive lines, without waiting for the window.
	std::vector<std::string> change;
	const char* current;
	const char* state;
	// The volume the state line shows at the end, when the case sets one.
	const char* volume = nullptr;
};

void PrintTo(const LateCase& c, std::ostream* out)
{
	*out << c.what;
}

const LateCase kCases[] = {
    {"insert at the top while playing", {"play 2 3"}, {"insert 2 0 50 X"}, "C", "playing"},
    {"insert at the top while paused", {"play 2 3", "pause 2"}, {"insert 2 0 50 X"}, "C", "paused"},
    {"insert at the top while stopped", {}, {"insert 2 0 50 X"}, "A", "stopped"},
    {"insert in the middle", {"play 2 3"}, {"insert 2 1 50 X"}, "C", "playing"},
    {"insert after the current entry, then next",
     {"play 2 2"},
     {"insert 2 2 50 X", "next 2"},
     "X",
     "playing"},
    {"insert at the top, then next", {"play 2 2"}, {"insert 2 0 50 X", "next 2"}, "C", "playing"},
    {"add, then remove above the current entry",
     {"play 2 3"},
     {"entry 2 5 X", "remove 2 1"},
     "C",
     "playing"},
    {"sort, then add", {}, {"sort 2", "entry 2 5 Dup"}, "A", "stopped"},
    {"add, then sort", {"play 2 2"}, {"entry 2 5 Dup", "sort 2"}, "B", "playing"},
    // The user's input meeting the host's change. Rows are 16 high, so y
    // 23 is row 1; the volume bar's band is at y 176 to 190 from x 410, and
    // x 449 is volume 1. The click is on the last entry, so that A plays on
    // whichever comes first: the removal (the click then asks for an entry
    // that is gone), or the click (B plays, and when it goes the entry
    // before it, A, takes over).
    {"click an entry, then the host removes it",
     {"remove 2 3", "play 2 1"},
     {"click 2 50 23", "remove 2 2"},
     "A",
     "playing"},
    {"the host's volume, then a press where the bar still shows the old one",
     {},
     {"volume 2 0.5", "click 2 449 183"},
     "A",
     "stopped",
     "1.000"},
    {"a click and eight keys",
     {"entry 2 5 D", "entry 2 5 E", "entry 2 5 F", "entry 2 5 G", "entry 2 5 H", "entry 2 5 I",
      "entry 2 5 J", "entry 2 5 K", "entry 2 5 L"},
     {"click 2 50 23", "key 2 down", "key 2 down", "key 2 down", "key 2 down", "key 2 down",
      "key 2 down", "key 2 down", "key 2 down"},
     "J",
     "playing"},
};

// A number after `name` on the line of the text that contains `start`
// ("max=" on the position bar's line of a dump); NaN when there is none.
double NumberAfter(const std::string& text, const std::string& start, const std::string& name)
{
	const std::string line = DumpLine(text, start);
	const size_t at = line.find(name);
	return at == std::string::npos ? NAN : std::strtod(line.c_str() + at + name.size(), nullptr);
}

// The length of the current entry of `list P` ("* 0 1 245.000 Morning
// Tide"), or NaN when none is current.
double CurrentLength(const std::string& list)
{
	for (const std::string& line : SplitLines(list)) {
		if (line.rfind("* ", 0) != 0)
			continue;
		std::istringstream fields(line.substr(2));
		int index = 0;
		int id = 0;
		double length = NAN;
		fields >> index >> id >> length;
		return length;
	}
	return NAN;
}

class LateNotificationE2ETest : public testing::TestWithParam<LateCase>
{
protected:
	void SetUp() override
	{
		if (!PlayerProcess::HasEditorAddOn())
			GTEST_SKIP() << "this build has no add-ons/quillmere.so";
		ASSERT_TRUE(player.StartHeadless(PlayerProcess::AddOnsDir()));
	}

	void TearDown() override
	{
		if (IsSkipped())
			return;
		EXPECT_EQ("ok", player.Command("quit"));
		EXPECT_EQ(0, player.WaitForExit());
	}

	void Expect(const std::string& line, const std::string& reply)
	{
		ASSERT_GE(reply.size(), 2u) << line;
		ASSERT_EQ("ok", reply.substr(reply.size() - 2)) << line << ": " << reply;
	}

	void Run(const std::string& line) { Expect(line, player.Command(line)); }

	// Every window has handled everything, and what it asked of the host
	// in doing so has come back to it.
	void Settle()
	{
		for (int hop = 0; hop < 3; hop++)
			Run("sync");
	}

	PlayerProcess player;
};

TEST_P(LateNotificationE2ETest, SameEntryStaysCurrentAndThePlayerGoesQuiet)
{
	const LateCase& c = GetParam();
	for (const char* line : {"new", "entry 2 5 A", "entry 2 5 B", "entry 2 5 C"})
		Run(line);
	for (const std::string& line : c.setup)
		Run(line);
	Run("edit 2");
	Settle();

	for (const std::string& line : c.change)
		player.Send(line);
	for (const std::string& line : c.change)
		Expect(line, player.ReadReply());
	Settle();

	const std::string list = player.Command("list 2");
	EXPECT_EQ(c.current, CurrentEntry(list)) << list;
	EXPECT_EQ(0u, StateLine(list).rfind(std::string("state ") + c.state, 0)) << StateLine(list);
	EXPECT_EQ(WindowRows(player.Command("dump 2")), PlaylistRows(list));
	if (c.volume != nullptr) {
		EXPECT_NE(StateLine(list).find(std::string(" volume ") + c.volume), std::string::npos)
		    << StateLine(list);
	}
	// The position bar measures the entry that plays.
	EXPECT_NEAR(NumberAfter(player.Command("dump 2"), "ProgBar", " max="), CurrentLength(list),
	            0.001)
	    << list;

	// A second later nothing has changed and the player has been idle: its
	// windows tick ten times a second and do nothing else.
	const double before = player.CpuSeconds();
	Run("wait 1");
	const double used = player.CpuSeconds() - before;
	EXPECT_LT(used, 0.5) << "seconds of processor time in one second";
	const std::string later = player.Command("list 2");
	EXPECT_EQ(c.current, CurrentEntry(later)) << later;
	EXPECT_EQ(StateLine(list).substr(0, 12), StateLine(later).substr(0, 12));
	const std::string dump = player.Command("dump 2");
	EXPECT_EQ(WindowRows(dump), PlaylistRows(later));
	// The position bar follows the host's position, a tick or so behind.
	EXPECT_NEAR(NumberAfter(dump, "ProgBar", " value="),
	            NumberAfter(player.Command("list 2"), "state ", " position "), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Cases, LateNotificationE2ETest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LateCase>& info) {
	                         std::string name;
	                         for (const char* c = info.param.what; *c != '\0'; c++) {
		                         if (isalnum(static_cast<unsigned char>(*c)))
			                         name += *c;
		                         else if (*c == ' ')
			                         name += '_';
	                         }
	                         return name;
                         });

// The user closes an editor that is busy (a long playlist being reordered)
// and asks for it again at once: the request reaches the window before the
// window has handled the close. The window closes as asked, and the request
// opens a new editor. Each round asks again right after a close.
TEST(ClosingEditorE2ETest, RequestMeetingTheCloseOpensANewEditor)
{
	if (!PlayerProcess::HasEditorAddOn())
		GTEST_SKIP() << "this build has no add-ons/quillmere.so";
	PlayerProcess player;
	ASSERT_TRUE(player.StartHeadless(PlayerProcess::AddOnsDir()));
	const int kEntries = 3000;
	const int kShuffles = 100;
	// Sent ahead of their replies, so that filling the playlist takes no
	// round trip an entry.
	auto sendAll = [&](const std::vector<std::string>& lines) {
		for (const std::string& line : lines)
			player.Send(line);
		for (const std::string& line : lines) {
			const std::string reply = player.ReadReply();
			ASSERT_GE(reply.size(), 2u) << line;
			ASSERT_EQ("ok", reply.substr(reply.size() - 2)) << line << ": " << reply;
		}
	};
	std::vector<std::string> fill = {"new"};
	for (int i = 0; i < kEntries; i++)
		fill.push_back("entry 2 5 E" + std::to_string(i));
	fill.push_back("edit 2");
	sendAll(fill);
	// The windows other than the first playlist's (window 1): the editors
	// of playlist 2, by number.
	auto editors = [&]() {
		for (int hop = 0; hop < 3; hop++)
			EXPECT_EQ("ok", player.Command("sync"));
		std::vector<int> numbers;
		for (const std::string& line : LinesWith(player.Command("windows"), "\"Playlist\"")) {
			const int number = std::atoi(line.c_str());
			if (number != 1)
				numbers.push_back(number);
		}
		return numbers;
	};
	std::vector<int> open = editors();
	ASSERT_EQ(open.size(), 1u);

	for (int round = 0; round < 5; round++) {
		SCOPED_TRACE("round " + std::to_string(round));
		std::vector<std::string> lines(kShuffles, "shuffle 2");
		lines.push_back("close " + std::to_string(open[0]));
		lines.push_back("edit 2");
		sendAll(lines);
		const std::vector<int> now = editors();
		ASSERT_EQ(now.size(), 1u) << "editors of the playlist after close and edit";
		EXPECT_NE(now[0], open[0]) << "the closing window was brought to the front";
		open = now;
	}
	EXPECT_EQ("ok", player.Command("quit"));
	EXPECT_EQ(0, player.WaitForExit());
}

} // namespace
