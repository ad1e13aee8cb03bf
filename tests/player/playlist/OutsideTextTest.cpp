// How text from outside the player is escaped for a terminal: each escaped
// text is one line, reaches the terminal without a control sequence or a
// change of direction, and can be read back as exactly one text.

#include "OutsideText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EscapeCase
{
	const char* what;
	std::string text;
	std::string escaped;
};

TEST(OutsideTextTest, EscapedText)
{
	const EscapeCase kCases[] = {
	    {"printable ASCII", "Track 01 - Intro", "Track 01 - Intro"},
	    {"accents and emoji", "caf\xC3\xA9 \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xF0\x9F\x8E\xB5"},
	    {"line ends and tab", "a\nb\rc\td", "a\\nb\\rc\\td"},
	    {"escape and NUL", std::string("\x1b[2J\0", 5), "\\x1B[2J\\x00"},
	    {"a backslash", "a\\b", "a\\\\b"},
	    {"a name that looks escaped", "bs\\x41", "bs\\\\x41"},
	    {"an escaped byte", "bs\x41", "bsA"},
	    {"invalid UTF-8 and C1", "\xFF\xC2\x9B", "\\xFF\\xC2\\x9B"},
	    {"right-to-left override", "evil\xE2\x80\xAEvaw.exe", "evil\\u202Evaw.exe"},
	    {"embeddings and pop", "\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD",
	     "\\u202A\\u202B\\u202C\\u202D"},
	    {"isolates", "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
	     "\\u2066\\u2067\\u2068\\u2069"},
	    {"directional marks", "\xE2\x80\x8E\xE2\x80\x8F", "\\u200E\\u200F"},
	    {"line and paragraph separators",
	     "a\xE2\x80\xA8"
	     "b\xE2\x80\xA9",
	     "a\\u2028b\\u2029"},
	    {"neighbours stay", "\xE2\x80\x8D\xE2\x80\xAF\xE2\x81\xA0",
	     "\xE2\x80\x8D\xE2\x80\xAF\xE2\x81\xA0"},
	};
	for (const EscapeCase& c : kCases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.escaped, EscapedText(c.text));
	}
}

// A reply of lines whose fields are escaped already keeps its lines and
// its escapes as they are, and still lets nothing raw through.
TEST(OutsideTextTest, EscapedLinesKeepEscapedFields)
{
	const std::string field = EscapedText("bs\\x41 \xE2\x80\xAE\n");
	EXPECT_EQ(field + "\n" + field + "\n", EscapedLines(field + "\n" + field + "\n"));
	EXPECT_EQ("a\\x1B\\u2028\n", EscapedLines("a\x1b\xE2\x80\xA8\n"));
}

} // namespace
