// Text measurement: what layouts are built from. The values differ between
// builds with pango and the fixed fallback, so the cases pin down what both
// guarantee: 72 dpi sizes, monotonic widths, bold wider than plain, fixed
// advances, and that no byte sequence breaks anything.

#include "Utf8.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

#include <string>

using namespace kit;

namespace {

FontSpec Font(const char* family, const char* style, float size)
{
	FontSpec font;
	font.family = family;
	font.style = style;
	font.size = size;
	return font;
}

TEST(Utf8Test, SanitizesToWellFormedText)
{
	struct Case
	{
		std::string in;
		int32 length;
		std::string out;
		int32 codePoints;
	} cases[] = {
	    {"plain", -1, "plain", 5},
	    {"\xC3\xA9t\xC3\xA9", -1, "\xC3\xA9t\xC3\xA9", 3},
	    {"\xE6\x97\xA5\xF0\x9F\x8E\xB5", -1, "\xE6\x97\xA5\xF0\x9F\x8E\xB5", 2},
	    {"a\x80z", -1, "a\xEF\xBF\xBDz", 3},                             // stray continuation
	    {"\xC0\xAF", -1, "\xEF\xBF\xBD\xEF\xBF\xBD", 2},                 // overlong
	    {"\xED\xA0\x80", -1, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3}, // surrogate
	    {"\xF4\x90\x80\x80", -1, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 4},
	    {"\xE6\x97", -1, "\xEF\xBF\xBD\xEF\xBF\xBD", 2}, // truncated
	    {"abcdef", 3, "abc", 3},
	    {std::string("ab\0cd", 5), 5, "ab", 2}, // ends at a NUL
	};
	for (const Case& c : cases) {
		EXPECT_EQ(SanitizeUtf8(c.in.data(), c.length), c.out) << c.in;
		EXPECT_EQ(CountCodePoints(c.in.data(), c.length), c.codePoints) << c.in;
	}
	EXPECT_EQ(SanitizeUtf8(nullptr, 4), "");
	EXPECT_EQ(CountCodePoints(nullptr), 0);
}

TEST(TextTest, AFontsHeightFollowsItsSizeInPixels)
{
	for (float size : {9.0f, 12.0f, 24.0f}) {
		FontMetrics metrics = GetFontMetrics(Font("DejaVu Sans", "Book", size));
		float height = metrics.ascent + metrics.descent;
		EXPECT_GE(height, size) << size;
		EXPECT_LE(height, size * 1.3f) << size;
		EXPECT_GT(metrics.ascent, metrics.descent * 2) << size;
		EXPECT_GE(metrics.leading, 0) << size;
	}
	FontMetrics none = GetFontMetrics(Font("DejaVu Sans", "Book", 0));
	EXPECT_EQ(none.ascent + none.descent + none.leading, 0);
}

TEST(TextTest, WidthsGrowWithTextAndSize)
{
	FontSpec plain = Font("DejaVu Sans", "Book", 12);
	float one = StringWidth(plain, "Track");
	float two = StringWidth(plain, "Track Track");
	EXPECT_GT(one, 10);
	EXPECT_GT(two, one * 2);
	EXPECT_EQ(StringWidth(plain, ""), 0);
	EXPECT_EQ(StringWidth(plain, nullptr), 0);
	EXPECT_FLOAT_EQ(StringWidth(plain, "Track Track", 5), one);
	EXPECT_NEAR(StringWidth(Font("DejaVu Sans", "Book", 24), "Track"), one * 2, one * 0.2);
	EXPECT_EQ(StringWidth(Font("DejaVu Sans", "Book", 0), "Track"), 0);
}

TEST(TextTest, BoldIsWiderThanPlainAndFixedAdvancesAreEqual)
{
	const char* text = "The quick brown fox";
	EXPECT_GT(StringWidth(Font("DejaVu Sans", "Bold", 12), text),
	          StringWidth(Font("DejaVu Sans", "Book", 12), text));
	FontSpec fixed = Font("DejaVu Sans Mono", "Book", 12);
	EXPECT_FLOAT_EQ(StringWidth(fixed, "iiiiii"), StringWidth(fixed, "MMMMMM"));
	// Within a pixel: widths are rounded to whole pixels.
	EXPECT_NEAR(StringWidth(fixed, "MMMMMM"), 2 * StringWidth(fixed, "MMM"), 1.0);
}

TEST(TextTest, MeasuresAnyBytesWithoutHarm)
{
	FontSpec plain;
	const char* texts[] = {
	    "\xff\xfe\xfd",  "\xC3", "ok\xE2\x82", "\xF0\x9F\x8E\xB5 music", "\xE6\x97\xA5\xE6\x9C\xAC",
	    "tab\tnew\nline"};
	for (const char* text : texts) {
		float width = StringWidth(plain, text);
		EXPECT_GT(width, 0) << text;
		// Measuring twice (a cached width) gives the same answer.
		EXPECT_FLOAT_EQ(StringWidth(plain, text), width) << text;
	}
	// Invalid bytes measure as the replacement character they are drawn as.
	EXPECT_FLOAT_EQ(StringWidth(plain, "a\xff"), StringWidth(plain, "a\xEF\xBF\xBD"));
}

} // namespace
