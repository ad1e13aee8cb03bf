// BString: owns its text; String() is never NULL.

#include <String.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// A string made from start, edited, and the text it must then hold.
struct EditCase
{
	const char* name;
	const char* start;
	std::function<void(BString&)> edit;
	const char* expected;
};

template <size_t N> void ExpectEdits(const EditCase (&cases)[N])
{
	for (const EditCase& c : cases) {
		BString string(c.start);
		c.edit(string);
		EXPECT_STREQ(string.String(), c.expected) << c.name;
		EXPECT_EQ(string.Length(), int32(strlen(c.expected))) << c.name;
	}
}

TEST(BString, StringIsNeverNull)
{
	BString empty;
	BString fromNull(static_cast<const char*>(NULL));
	BString assigned("text");
	assigned = static_cast<const char*>(NULL);
	for (const BString* string : {&empty, &fromNull, &assigned}) {
		ASSERT_NE(string->String(), nullptr);
		EXPECT_STREQ(string->String(), "");
		EXPECT_EQ(string->Length(), 0);
	}
}

TEST(BString, OwnsACopyOfItsText)
{
	char buffer[] = "volume";
	BString string(buffer);
	buffer[0] = 'V';
	EXPECT_STREQ(string.String(), "volume");

	BString copy(string);
	string.Append(" bar");
	EXPECT_STREQ(copy.String(), "volume");
	EXPECT_STREQ(string.String(), "volume bar");
}

TEST(BString, EditingOperations)
{
	const EditCase cases[] = {
	    {"assign text", "x", [](BString& s) { s = "Time: "; }, "Time: "},
	    {"stream text and integers", "Vol: ",
	     [](BString& s) { s << 75 << "% " << int64(-3) << ' ' << uint32(7); }, "Vol: 75% -3 7"},
	    {"stream a BString", "a", [](BString& s) { s << BString("b"); }, "ab"},
	    {"SetTo with a length", "", [](BString& s) { s.SetTo("abcdef", 3); }, "abc"},
	    {"SetTo a repeated char", "", [](BString& s) { s.SetTo('-', 4); }, "----"},
	    {"Append with a length", "ab", [](BString& s) { s.Append("cdef", 2); }, "abcd"},
	    {"Append its own text", "ab", [](BString& s) { s.Append(s); }, "abab"},
	    {"Prepend", "def", [](BString& s) { s.Prepend("abc"); }, "abcdef"},
	    {"Insert", "adef", [](BString& s) { s.Insert("bc", 1); }, "abcdef"},
	    {"Insert past the end is ignored", "ab", [](BString& s) { s.Insert("x", 5); }, "ab"},
	    {"Truncate", "abcdef", [](BString& s) { s.Truncate(2); }, "ab"},
	    {"Truncate longer is ignored", "ab", [](BString& s) { s.Truncate(9); }, "ab"},
	    {"Remove", "abcdef", [](BString& s) { s.Remove(1, 3); }, "aef"},
	    {"RemoveAll", "a-b-c", [](BString& s) { s.RemoveAll("-"); }, "abc"},
	    {"ReplaceAll text", "1:2:3", [](BString& s) { s.ReplaceAll(":", " : "); }, "1 : 2 : 3"},
	    {"ReplaceFirst char", "a.b.c", [](BString& s) { s.ReplaceFirst('.', '/'); }, "a/b.c"},
	    {"ToUpper", "Mixed 1", [](BString& s) { s.ToUpper(); }, "MIXED 1"},
	    {"Capitalize", "hELLO", [](BString& s) { s.Capitalize(); }, "Hello"},
	    {"SetToFormat", "old", [](BString& s) { s.SetToFormat("%d:%02d", 3, 7); }, "3:07"},
	    {"CopyInto", "playlist",
	     [](BString& s) {
		     BString part;
		     s.CopyInto(part, 4, 4);
		     s = part;
	     },
	     "list"},
	};
	ExpectEdits(cases);
}

TEST(BString, ComparisonsAreByteWise)
{
	struct Case
	{
		const char* a;
		const char* b;
		int sign;
	};
	const Case cases[] = {
	    {"abc", "abc", 0}, {"abc", "abd", -1}, {"b", "abc", 1}, {"", "a", -1}, {"Z", "a", -1},
	};
	for (const Case& c : cases) {
		BString a(c.a), b(c.b);
		int compared = a.Compare(b);
		EXPECT_EQ((compared > 0) - (compared < 0), c.sign) << c.a << " vs " << c.b;
		EXPECT_EQ(a == b, c.sign == 0) << c.a << " vs " << c.b;
		EXPECT_EQ(a != c.b, c.sign != 0) << c.a << " vs " << c.b;
		EXPECT_EQ(a < b, c.sign < 0) << c.a << " vs " << c.b;
		EXPECT_EQ(c.a == b, c.sign == 0) << c.a << " vs " << c.b;
	}
	EXPECT_EQ(BString("ABC").ICompare("abc"), 0);
}

TEST(BString, Searching)
{
	BString string("one two one");
	EXPECT_EQ(string.FindFirst("one"), 0);
	EXPECT_EQ(string.FindFirst("one", 1), 8);
	EXPECT_EQ(string.FindLast("one"), 8);
	EXPECT_EQ(string.FindFirst('t'), 4);
	EXPECT_EQ(string.FindFirst("three"), B_ERROR);
	EXPECT_EQ(string.IFindFirst("TWO"), 4);
	EXPECT_TRUE(string.StartsWith("one "));
	EXPECT_TRUE(string.EndsWith(" one"));
	EXPECT_EQ(string.ByteAt(4), 't');
	EXPECT_EQ(string.ByteAt(40), 0);
}

// Positions and offsets outside the string, answered as the platform's own
// string class answers them.
TEST(BString, OutOfRangePositionsAsThePlatform)
{
	const EditCase cases[] = {
	    {"Insert text at a negative position drops its first bytes", "",
	     [](BString& s) { s.Insert("INSERTED", -1); }, "NSERTED"},
	    {"Insert a BString at a negative position", "",
	     [](BString& s) { s.Insert(BString("INSERTED"), -1); }, "NSERTED"},
	    {"Insert text with a length at a negative position", "xy",
	     [](BString& s) { s.Insert("abcdef", 4, -2); }, "cdxy"},
	    {"Insert more than the text drops it all", "xy", [](BString& s) { s.Insert("ab", -5); },
	     "xy"},
	    {"Insert chars at a negative position", "string", [](BString& s) { s.Insert('P', 5, -2); },
	     "PPPstring"},
	    {"Insert a string into itself", "string", [](BString& s) { s.Insert(s, 0); }, "string"},
	    {"Remove from a negative start", "a String", [](BString& s) { s.Remove(-3, 5); }, "ing"},
	    {"Truncate to a negative length", "abc", [](BString& s) { s.Truncate(-3); }, ""},
	};
	ExpectEdits(cases);
}

TEST(BString, SearchOffsetsAsThePlatform)
{
	struct Case
	{
		const char* name;
		const char* text;
		std::function<int32(const BString&)> find;
		int32 expected;
	};
	const Case cases[] = {
	    {"FindFirst of a BString from a negative offset", "abc",
	     [](const BString& s) { return s.FindFirst(BString("a"), -1); }, B_ERROR},
	    {"FindFirst of text from a negative offset", "abc",
	     [](const BString& s) { return s.FindFirst("a", -1); }, B_ERROR},
	    {"FindLast of a BString: the match ends by the offset", "abcabcabc",
	     [](const BString& s) { return s.FindLast(BString("abc"), 7); }, 3},
	    {"FindLast of text: the match ends by the offset", "1234abc8abc",
	     [](const BString& s) { return s.FindLast("abc", 10); }, 4},
	    {"FindLast of text ending exactly at the offset", "abcabc",
	     [](const BString& s) { return s.FindLast("abc", 6); }, 3},
	    {"FindLast of a char counts the char at the offset", "abcd abcd",
	     [](const BString& s) { return s.FindLast('b', 6); }, 6},
	    {"FindLast of a char before the string", "abcd",
	     [](const BString& s) { return s.FindLast('a', -1); }, B_ERROR},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.find(BString(c.text)), c.expected) << c.name;
}

TEST(BString, LockBufferWritesInPlace)
{
	BString string("ab");
	char* buffer = string.LockBuffer(10);
	ASSERT_NE(buffer, nullptr);
	strcpy(buffer + 2, "cdef");
	string.UnlockBuffer();
	EXPECT_STREQ(string.String(), "abcdef");
	EXPECT_EQ(string.Length(), 6);
}

TEST(BString, MoveLeavesTheSourceEmpty)
{
	BString source("moved");
	BString target(static_cast<BString&&>(source));
	EXPECT_STREQ(target.String(), "moved");
	EXPECT_STREQ(source.String(), "");
	EXPECT_EQ(source.Length(), 0);
}

} // namespace
