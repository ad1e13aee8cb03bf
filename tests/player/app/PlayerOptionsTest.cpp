// The player's command line.

#include "PlayerOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayerOptionsTest, CommandLines)
{
	struct Case
	{
		std::vector<const char*> arguments;
		bool valid;
		bool headless;
		bool verbose;
		std::string addOns;
		std::string script;
		std::vector<std::string> paths;
	};
	const Case kCases[] = {
	    {{}, true, false, false, "", "", {}},
	    {{"--headless"}, true, true, false, "", "", {}},
	    {{"--verbose", "a.mp3"}, true, false, true, "", "", {"a.mp3"}},
	    {{"--add-ons", "/x", "a.wav", "dir"}, true, false, false, "/x", "", {"a.wav", "dir"}},
	    {{"--script", "s.txt", "--headless", "list.m3u"},
	     true,
	     true,
	     false,
	     "",
	     "s.txt",
	     {"list.m3u"}},
	    {{"--", "--headless"}, true, false, false, "", "", {"--headless"}},
	    {{"--add-ons"}, false, false, false, "", "", {}},
	    {{"--script"}, false, false, false, "", "", {}},
	    {{"--loud"}, false, false, false, "", "", {}},
	};
	for (const Case& c : kCases) {
		std::vector<const char*> argv = {"quillmere-player"};
		argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
		SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(argv.begin(), argv.end())));
		PlayerOptions options;
		std::string error;
		EXPECT_EQ(c.valid, options.Parse(int(argv.size()), argv.data(), &error));
		EXPECT_EQ(c.valid, error.empty()) << error;
		if (!c.valid)
			continue;
		EXPECT_EQ(c.headless, options.headless);
		EXPECT_EQ(c.verbose, options.verbose);
		EXPECT_EQ(c.addOns, options.addOnFolder);
		EXPECT_EQ(c.script, options.script);
		EXPECT_EQ(c.paths, options.paths);
	}
}

} // namespace
