// The order in which the player sorts names and paths: ICU's collation in
// the root order or a language's own, case ignored, accents beside their
// letters, numbers by value; and which language the environment names.

#include "EntryCollator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// The texts in the order of their keys; equal keys keep the given order.
std::vector<std::string> Sorted(const EntryCollator& collator, EntryCollator::KeyKind kind,
                                const std::vector<std::string>& texts)
{
	std::vector<std::pair<std::string, std::string>> keyed;
	for (const std::string& text : texts) {
		keyed.emplace_back(kind == EntryCollator::kNameKey ? collator.NameKey(text)
		                                                   : collator.PathKey(text),
		                   text);
	}
	std::stable_sort(keyed.begin(), keyed.end(),
	                 [](const auto& a, const auto& b) { return a.first < b.first; });
	std::vector<std::string> sorted;
	for (const auto& [key, text] : keyed)
		sorted.push_back(text);
	return sorted;
}

} // namespace

TEST(EntryCollatorTest, OrdersNamesAsPeopleReadThem)
{
	struct Case
	{
		const char* what;
		const char* locale;
		EntryCollator::KeyKind kind;
		std::vector<std::string> given;
		std::vector<std::string> expected;
	};
	const Case kCases[] = {
	    {"case is ignored, equal names keep their order",
	     "",
	     EntryCollator::kNameKey,
	     {"beta", "Alpha", "BETA", "alpha", "Beta"},
	     {"Alpha", "alpha", "beta", "BETA", "Beta"}},
	    {"accents sort beside their base letters",
	     "",
	     EntryCollator::kNameKey,
	     {"Zulu", "Über", "Élan", "zebra", "Uber", "Elan", "Ubiquity"},
	     {"Elan", "Élan", "Uber", "Über", "Ubiquity", "zebra", "Zulu"}},
	    {"numbers by value",
	     "",
	     EntryCollator::kNameKey,
	     {"Track 10", "Track 2", "Track 1", "Track 100", "Track 9b", "Track 9a"},
	     {"Track 1", "Track 2", "Track 9a", "Track 9b", "Track 10", "Track 100"}},
	    {"scripts in the root order",
	     "",
	     EntryCollator::kNameKey,
	     {"東京", "Москва", "Ωmega", "alpha", "Αθήνα", "Zagreb"},
	     {"alpha", "Zagreb", "Αθήνα", "Ωmega", "Москва", "東京"}},
	    {"empty names first", "", EntryCollator::kNameKey, {"b", "", "a", ""}, {"", "", "a", "b"}},
	    {"Swedish puts Ä after Z",
	     "sv",
	     EntryCollator::kNameKey,
	     {"Ärlig", "Zebra", "Apa"},
	     {"Apa", "Zebra", "Ärlig"}},
	    {"German keeps Ä among the A's",
	     "de",
	     EntryCollator::kNameKey,
	     {"Ärlig", "Zebra", "Apa", "Arm"},
	     {"Apa", "Ärlig", "Arm", "Zebra"}},
	    {"a locale without data orders as root",
	     "xx_YY",
	     EntryCollator::kNameKey,
	     {"b", "Ä", "a"},
	     {"a", "Ä", "b"}},
	    {"paths folder by folder, each name the same way",
	     "",
	     EntryCollator::kPathKey,
	     {"/m/a b/x.flac", "/m/Track 10.flac", "/m/a/z.flac", "/m/Track 9.flac", "/m/A/y.flac",
	      "/m/Élan/a.flac"},
	     {"/m/A/y.flac", "/m/a/z.flac", "/m/a b/x.flac", "/m/Élan/a.flac", "/m/Track 9.flac",
	      "/m/Track 10.flac"}},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.what);
		EntryCollator collator(c.locale);
		EXPECT_EQ(c.expected, Sorted(collator, c.kind, c.given));
	}
}

// A C or POSIX locale sorts as ICU's root does, not by bytes (which would
// put every capital before every small letter).
TEST(EntryCollatorTest, TheLocaleComesFromTheEnvironment)
{
	struct Case
	{
		const char* lcAll;
		const char* lcCollate;
		const char* lang;
		const char* expected;
	};
	const Case kCases[] = {
	    {NULL, NULL, NULL, ""},
	    {"C", NULL, "sv_SE.UTF-8", ""},
	    {"POSIX", NULL, NULL, ""},
	    {"C.UTF-8", NULL, NULL, ""},
	    {NULL, NULL, "de_DE.UTF-8", "de_DE"},
	    {"", "sv_SE.UTF-8", "de_DE", "sv_SE"},
	    {NULL, "", "fr_FR@euro", "fr_FR"},
	    {"nb_NO.UTF-8", "C", "C", "nb_NO"},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " +
		             (c.lcCollate ? c.lcCollate : "-") + " " + (c.lang ? c.lang : "-"));
		EXPECT_EQ(c.expected, EntryCollator::LocaleFor(c.lcAll, c.lcCollate, c.lang));
	}
	EntryCollator posix(EntryCollator::LocaleFor("POSIX", NULL, NULL));
	EXPECT_EQ((std::vector<std::string>{"apple", "Banana", "cherry"}),
	          Sorted(posix, EntryCollator::kNameKey, {"cherry", "Banana", "apple"}));
}

// A batch large enough to be shared among threads gives every text the key
// it has on its own.
TEST(EntryCollatorTest, ABatchGivesEachTextItsOwnKey)
{
	EntryCollator collator("");
	std::vector<std::string> texts;
	for (int n = 0; n < 70000; n++)
		texts.push_back("/music/Artist " + std::to_string(n % 97) + "/Track " + std::to_string(n));
	for (EntryCollator::KeyKind kind : {EntryCollator::kNameKey, EntryCollator::kPathKey}) {
		// Each text in two parts (a path's folder and its file lie apart),
		// split anywhere: the key is that of the whole.
		std::vector<std::string> keys(texts.size());
		std::vector<EntryCollator::KeyText> parts;
		for (const std::string& text : texts) {
			const std::string_view whole = text;
			parts.push_back({whole.substr(0, whole.size() / 3), whole.substr(whole.size() / 3)});
		}
		collator.MakeKeys(kind, parts, [&keys](size_t i, std::string_view key) { keys[i] = key; });
		for (size_t i = 0; i < texts.size(); i += 997) {
			SCOPED_TRACE(texts[i]);
			EXPECT_EQ(kind == EntryCollator::kNameKey ? collator.NameKey(texts[i])
			                                          : collator.PathKey(texts[i]),
			          keys[i]);
		}
		EXPECT_FALSE(keys.back().empty());
	}
}

// The stable order of the keys, as std::stable_sort gives it.
std::vector<uint32> StableOrder(const std::vector<std::string>& keys)
{
	std::vector<uint32> expected(keys.size());
	for (uint32 i = 0; i < expected.size(); i++)
		expected[i] = i;
	std::stable_sort(expected.begin(), expected.end(),
	                 [&keys](uint32 a, uint32 b) { return keys[a] < keys[b]; });
	return expected;
}

std::vector<std::string_view> Views(const std::vector<std::string>& keys)
{
	return std::vector<std::string_view>(keys.begin(), keys.end());
}

// The sort of keys is stable and orders bytes as std::string does, across
// keys longer than what a record holds and keys with zero bytes (a path's
// component ends).
TEST(EntryCollatorTest, OrderIsStableAndBytewise)
{
	const std::string longKey(40, 'k');
	const std::string longerKey(70, 'k');
	const std::vector<std::string> keys = {
	    "b",
	    longKey + "b",
	    std::string("ab\0c", 4),
	    longKey + "a",
	    "ab",
	    longKey,
	    "",
	    std::string("ab\0", 3),
	    longKey + "a",
	    longerKey + "b",
	    "b",
	    longerKey,
	    std::string("ab\0c", 4),
	    longerKey + "a",
	    longerKey + "b",
	};
	EXPECT_EQ(StableOrder(keys), EntryCollator::Order(Views(keys)));
}

// A list large enough to be sorted in slices on several threads and merged
// (three slices where there are three cores, so that one waits a round for
// its merge) comes out in the same stable order: many equal keys, keys that
// share long beginnings, and keys that differ only past them.
TEST(EntryCollatorTest, LargeOrderIsStableAndBytewise)
{
	const std::string shared(45, 's');
	std::vector<std::string> keys;
	for (uint32 n = 0; n < 110001; n++) {
		const uint32 value = (n * 7919) % 1000;
		switch (n % 4) {
		case 0:
			keys.push_back(std::to_string(value));
			break;
		case 1:
			keys.push_back(shared + std::to_string(value % 10));
			break;
		case 2:
			keys.push_back(shared + std::string(1, '\0') + std::to_string(value));
			break;
		default:
			keys.push_back(std::string(n % 3, 'a'));
			break;
		}
	}
	EXPECT_EQ(StableOrder(keys), EntryCollator::Order(Views(keys)));
}

// Keys that share megabytes before they differ (two names with the same
// tag of 16 MiB) sort with a bounded stack: the sort goes one pass per 32
// shared bytes, and none of those passes is a call nested in the last.
TEST(EntryCollatorTest, KeysSharingMegabytesSortOnABoundedStack)
{
	const std::string shared(16 << 20, 'k');
	struct Case
	{
		const char* what;
		std::vector<std::string> keys;
	};
	const Case kCases[] = {
	    {"two that differ at the end", {shared + "b", shared + "a"}},
	    {"equal ones keep their order", {shared, "a", shared, shared + "a"}},
	    {"one a prefix of the other", {shared + shared.substr(0, 100), shared}},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(StableOrder(c.keys), EntryCollator::Order(Views(c.keys)));
	}
}

// Two names that share their first 4 MiB, as a sort by name gets them: made
// into keys by ICU, then ordered, the shorter first.
TEST(EntryCollatorTest, NamesSharingMegabytesSort)
{
	const EntryCollator collator("");
	const std::string shared(4 << 20, 'n');
	const std::vector<std::string> names = {shared + " 2", shared + " 10", shared};
	EXPECT_EQ((std::vector<std::string>{shared, shared + " 2", shared + " 10"}),
	          Sorted(collator, EntryCollator::kNameKey, names));
	std::vector<std::string> keys;
	for (const std::string& name : names)
		keys.push_back(collator.NameKey(name));
	EXPECT_EQ((std::vector<uint32>{2, 0, 1}), EntryCollator::Order(Views(keys)));
}
