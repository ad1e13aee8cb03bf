// Long random sessions on the player's console with the Quillmere add-on
// loaded: playlist edits, deletes, playback, editor windows opened, clicked,
// dragged, typed into, resized and closed, add-ons unloaded, all without
// one `sync`, so that the console, the application and every window thread
// race each other. Names carry control characters, NUL bytes and invalid
// UTF-8. Every command must get its reply (ending "ok" or "error: ...") on
// a line of its own, and the player must end cleanly at `quit`; under the
// sanitizers any report ends it with a failing status.
//
// Each session is seeded (QM_STRESS_SEED replays one) and bounded both in
// commands and in time (QM_STRESS_SECONDS, 6 by default), so a sanitizer
// build takes about as long as a fast one.

#include "PlayerProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

class Session
{
public:
	explicit Session(uint32_t seed) : fRandom(seed) {}

	std::string NextCommand()
	{
		// Weights: edits and input most, deletes, closes and unloads rarely.
		struct Kind
		{
			int weight;
			std::function<std::string()> make;
		};
		const Kind kKinds[] = {
		    {3, [&] { return "new " + Name(); }},
		    {1, [&] { return "delete " + P(); }},
		    {6, [&] { return "entry " + P() + " " + Seconds() + " " + Name(); }},
		    {2,
		     [&] { return "insert " + P() + " " + Int(0, 30) + " " + Seconds() + " " + Name(); }},
		    {3,
		     [&] { return "remove " + P() + " " + Id() + (Int(0, 1) == "1" ? " " + Id() : ""); }},
		    {2, [&] { return "rename " + P() + " " + Id() + " " + Name(); }},
		    {1, [&] { return "clear " + P(); }},
		    {2,
		     [&] {
			     return Pick({"sort ", "sort-path ", "shuffle "}) + P();
		     }},
		    {3, [&] { return "play " + P() + (Int(0, 1) == "1" ? " " + Id() : ""); }},
		    {2,
		     [&] {
			     return Pick({"pause ", "next ", "prev "}) + P();
		     }},
		    {2, [&] { return "seek " + P() + " " + Seconds(); }},
		    {1, [&] { return "volume " + P() + " " + Int(0, 3); }},
		    {3, [&] { return "edit " + P(); }},
		    {1,
		     [&] {
			     return std::string(Pick({"windows", "playlists"}));
		     }},
		    {2, [&] { return "list " + P(); }},
		    {1, [&] { return "dump " + W(); }},
		    {6, [&] { return "click " + W() + " " + X() + " " + Y(); }},
		    {3, [&] { return "drag " + W() + " " + X() + " " + Y() + " " + X() + " " + Y(); }},
		    {6,
		     [&] {
			     return "key " + W() + " " +
			            Pick({"up", "down", "home", "end", "pageup", "pagedown", "return", "a", "Z",
			                  "3", "space", "delete"});
		     }},
		    {1, [&] { return "resize " + W() + " " + Int(0, 900) + " " + Int(0, 900); }},
		    {1, [&] { return "close " + W(); }},
		};
		int total = 0;
		for (const Kind& kind : kKinds)
			total += kind.weight;
		// Unloading ends the editors for the rest of the session: rare.
		if (std::uniform_int_distribution<int>(0, 1999)(fRandom) == 0)
			return "unload";
		int pick = std::uniform_int_distribution<int>(0, total - 1)(fRandom);
		for (const Kind& kind : kKinds) {
			if (pick < kind.weight)
				return kind.make();
			pick -= kind.weight;
		}
		return "playlists";
	}

private:
	std::string Int(int low, int high)
	{
		return std::to_string(std::uniform_int_distribution<int>(low, high)(fRandom));
	}
	std::string P() { return Int(1, 6); }
	std::string Id() { return Int(1, 40); }
	std::string W() { return Int(1, 10); }
	std::string X() { return Int(-10, 520); }
	std::string Y() { return Int(-10, 620); }
	std::string Seconds() { return Int(0, 400) + "." + Int(0, 9); }
	const char* Pick(std::initializer_list<const char*> choices)
	{
		auto it = choices.begin();
		std::advance(it, std::uniform_int_distribution<size_t>(0, choices.size() - 1)(fRandom));
		return *it;
	}
	// A name, now and then with what a hostile source would put in one.
	std::string Name()
	{
		static const std::string kParts[] = {
		    "Song",    "b",  "Zed",  "42", "\xC3\xA9t\xC3\xA9", std::string("a\0b", 3),
		    "\x1b[2J", "\r", "\xFF", "\t", "\xE6\x97\xA5",      "quillmere-player: x"};
		std::string name;
		int parts = std::uniform_int_distribution<int>(1, 4)(fRandom);
		for (int i = 0; i < parts; i++)
			name += kParts[std::uniform_int_distribution<size_t>(0, 11)(fRandom)];
		return name;
	}

	std::mt19937 fRandom;
};

int SessionSeconds()
{
	const char* seconds = std::getenv("QM_STRESS_SECONDS");
	return seconds != nullptr ? std::atoi(seconds) : 6;
}

std::vector<uint32_t> Seeds()
{
	const char* seed = std::getenv("QM_STRESS_SEED");
	if (seed != nullptr)
		return {uint32_t(std::strtoul(seed, nullptr, 10))};
	return {1, 2, 3};
}

// A reply is complete when its last line is its verdict.
bool IsWholeReply(const std::string& reply)
{
	std::string last =
	    reply.substr(reply.rfind('\n') == std::string::npos ? 0 : reply.rfind('\n') + 1);
	return last == "ok" || last.rfind("error: ", 0) == 0;
}

TEST(PlayerSessionStressTest, RandomSessionsWithoutSyncs)
{
	struct stat status;
	if (stat((PlayerProcess::AddOnsDir() + "/quillmere.so").c_str(), &status) != 0)
		GTEST_SKIP() << "this build has no add-ons/quillmere.so";
	const int kMaxCommands = 4000;
	for (uint32_t seed : Seeds()) {
		SCOPED_TRACE("QM_STRESS_SEED=" + std::to_string(seed));
		PlayerProcess player;
		ASSERT_TRUE(player.StartHeadless(PlayerProcess::AddOnsDir()));
		Session session(seed);
		auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(SessionSeconds());
		int commands = 0;
		int windowInput = 0; // clicks, drags and keys a window took

		for (; commands < kMaxCommands && std::chrono::steady_clock::now() < deadline; commands++) {
			std::string command = session.NextCommand();
			std::string reply = player.Command(command);
			if (reply == "ok" && (command.rfind("click ", 0) == 0 ||
			                      command.rfind("drag ", 0) == 0 || command.rfind("key ", 0) == 0))
				windowInput++;
			if (!IsWholeReply(reply)) {
				ADD_FAILURE() << "command " << commands << " '" << command << "' got '" << reply
				              << "'\n"
				              << player.ErrorOutput();
				break;
			}
		}
		// The session reached the editor windows, not only the playlists.
		EXPECT_GT(windowInput, 0);
		EXPECT_EQ("ok", player.Command("quit"));
		EXPECT_EQ(0, player.WaitForExit(std::chrono::seconds(60))) << player.ErrorOutput();
		std::printf("seed %u: %d commands, %d of them input a window took\n", seed, commands,
		            windowInput);
	}
}

} // namespace
