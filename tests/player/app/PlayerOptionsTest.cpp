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
		std::string addOns;
		std::string script;
		std::vector<std::string> paths;
	};
	const Case kCases[] = {
	    {{}, true, false, "", "", {}},
	    {{"--headless"}, true, true, "", "", {}},
	    {{"--add-ons", "/x", "a.wav", "dir"}, true, false, "/x", "", {"a.wav", "dir"}},
	    {{"--script", "s.txt", "--headless", "list.m3u"}, true, true, "", "s.txt", {"list.m3u"}},
	    {{"--", "--headless"}, true, false, "", "", {"--headless"}},
	    {{"--add-ons"}, false, false, "", "", {}},
	    {{"--script"}, false, false, "", "", {}},
	    {{"--loud"}, false, false, "", "", {}},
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
		EXPECT_EQ(c.addOns, options.addOnFolder);
		EXPECT_EQ(c.script, options.script);
		EXPECT_EQ(c.paths, options.paths);
	}
}

} // namespace
