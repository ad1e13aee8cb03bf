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
};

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

	// A second later nothing has changed and the player has been idle: its
	// windows tick ten times a second and do nothing else.
	const double before = player.CpuSeconds();
	Run("wait 1");
	const double used = player.CpuSeconds() - before;
	EXPECT_LT(used, 0.5) << "seconds of processor time in one second";
	const std::string later = player.Command("list 2");
	EXPECT_EQ(c.current, CurrentEntry(later)) << later;
	EXPECT_EQ(StateLine(list).substr(0, 12), StateLine(later).substr(0, 12));
	EXPECT_EQ(WindowRows(player.Command("dump 2")), PlaylistRows(later));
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

} // namespace
