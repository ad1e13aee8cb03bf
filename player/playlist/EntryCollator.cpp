#include "EntryCollator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#if QM_PLAYER_HAVE_ICU
#include <unicode/ucol.h>
#include <unicode/ustring.h>
typedef UCollator Collator;
#else
typedef void Collator;
#endif

namespace {

// Fewer keys than this are made on the calling thread: starting threads
// costs more than they save.
const size_t kKeysPerThread = 16384;
const unsigned kMostThreads = 4;

#if QM_PLAYER_HAVE_ICU

// What one thread makes keys with: a copy of the collator (ICU promises
// nothing about one collator used by several threads at once; a copy shares
// its tables) and the buffers of the conversion.
struct KeyMaker
{
	explicit KeyMaker(const UCollator* shared)
	{
		UErrorCode status = U_ZERO_ERROR;
		collator = ucol_clone(shared, &status);
	}
	~KeyMaker() { ucol_close(collator); }

	// Appends the key of UTF-8 text, without ICU's terminating zero byte
	// (no other byte of a key is zero).
	void AppendKey(const char* text, size_t length, std::string* key)
	{
		UErrorCode status = U_ZERO_ERROR;
		int32_t units = 0;
		u_strFromUTF8WithSub(wide.data(), int32_t(wide.size()), &units, text, int32_t(length),
		                     0xFFFD, NULL, &status);
		if (status == U_BUFFER_OVERFLOW_ERROR || units > int32_t(wide.size())) {
			wide.resize(size_t(units) + 1);
			status = U_ZERO_ERROR;
			u_strFromUTF8WithSub(wide.data(), int32_t(wide.size()), &units, text, int32_t(length),
			                     0xFFFD, NULL, &status);
		}
		if (U_FAILURE(status))
			units = 0;
		const size_t start = key->size();
		key->resize(start + room);
		int32_t needed = ucol_getSortKey(collator, wide.data(), units,
		                                 reinterpret_cast<uint8_t*>(&(*key)[start]), int32_t(room));
		if (needed > int32_t(room)) {
			room = size_t(needed);
			key->resize(start + room);
			needed = ucol_getSortKey(collator, wide.data(), units,
			                         reinterpret_cast<uint8_t*>(&(*key)[start]), needed);
		}
		key->resize(start + size_t(std::max(needed - 1, 0)));
	}

	UCollator* collator;
	std::vector<UChar> wide = std::vector<UChar>(256);
	// Room for a key: as much as the longest one so far needed.
	size_t room = 128;
};

} // namespace

EntryCollator::EntryCollator(const std::string& locale) : fCollator(NULL)
{
	UErrorCode status = U_ZERO_ERROR;
	// A locale ICU has no data for opens its root collation.
	UCollator* collator = ucol_open(locale.c_str(), &status);
	if (U_FAILURE(status)) {
		status = U_ZERO_ERROR;
		collator = ucol_open("", &status);
	}
	// Letters and accents, not case; digits by value.
	ucol_setStrength(collator, UCOL_SECONDARY);
	ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
	fCollator = collator;
}

EntryCollator::~EntryCollator()
{
	ucol_close(static_cast<UCollator*>(fCollator));
}

#else

// Without ICU (the 32-bit build) a key is the text with ASCII letters
// lowered, the order the player had before it collated.
struct KeyMaker
{
	explicit KeyMaker(const void*) {}

	void AppendKey(const char* text, size_t length, std::string* key)
	{
		for (size_t i = 0; i < length; i++) {
			const char c = text[i];
			key->push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
		}
	}
};

} // namespace

EntryCollator::EntryCollator(const std::string& locale) : fCollator(NULL)
{
}

EntryCollator::~EntryCollator()
{
}

#endif

const EntryCollator& EntryCollator::ForUser()
{
	static const EntryCollator collator(
	    LocaleFor(std::getenv("LC_ALL"), std::getenv("LC_COLLATE"), std::getenv("LANG")));
	return collator;
}

std::string EntryCollator::LocaleFor(const char* lcAll, const char* lcCollate, const char* lang)
{
	const char* name = NULL;
	for (const char* variable : {lcAll, lcCollate, lang}) {
		if (variable != NULL && variable[0] != '\0') {
			name = variable;
			break;
		}
	}
	if (name == NULL)
		return "";
	std::string locale(name, std::strcspn(name, ".@"));
	if (locale.empty() || locale == "C" || locale == "POSIX")
		return "";
	return locale;
}

namespace {

// A path's key: the key of each of its components followed by a zero byte,
// which sorts below every byte of a key, so that paths compare component by
// component ("a/z" before "a b/c").
void AppendPathKey(KeyMaker& engine, const std::string& path, std::string* key)
{
	size_t start = 0;
	while (true) {
		const size_t end = std::min(path.find('/', start), path.size());
		engine.AppendKey(path.data() + start, end - start, key);
		key->push_back('\0');
		if (end == path.size())
			break;
		start = end + 1;
	}
}

void AppendKeyOf(KeyMaker& engine, EntryCollator::KeyKind kind, const std::string& text,
                 std::string* key)
{
	if (kind == EntryCollator::kNameKey)
		engine.AppendKey(text.data(), text.size(), key);
	else
		AppendPathKey(engine, text, key);
}

void MakeKey(KeyMaker& engine, EntryCollator::KeyKind kind, const std::string& text,
             std::string* key)
{
	// Made in a scratch string with room to spare, then copied to its
	// exact size: a playlist keeps hundreds of thousands of keys.
	thread_local std::string scratch;
	scratch.clear();
	AppendKeyOf(engine, kind, text, &scratch);
	key->assign(scratch.data(), scratch.size());
}

// What the sort moves: sixteen bytes of a key, from the depth the sort has
// reached, as two numbers (zeros past the key's end), how many of them the
// key has (kLonger: more than sixteen), and where the key is. The record
// points at the key's bytes themselves, so that reading them costs one
// cache miss, not one for the entry that holds the key and another for its
// bytes.
struct Record
{
	uint64 high;
	uint64 low;
	const char* key;
	uint32 size;
	uint32 index;
	uint8 length;
};

const size_t kHeadBytes = 16;
const uint8 kLonger = kHeadBytes + 1;

uint64 BigEndian(const uint8* bytes)
{
	uint64 value = 0;
	for (int i = 0; i < 8; i++)
		value = value << 8 | bytes[i];
	return value;
}

void Load(Record& record, size_t depth)
{
	const size_t left = record.size > depth ? record.size - depth : 0;
	const size_t count = std::min(left, kHeadBytes);
	uint8 bytes[kHeadBytes] = {};
	std::memcpy(bytes, record.key + depth, count);
	record.high = BigEndian(bytes);
	record.low = BigEndian(bytes + 8);
	record.length = left > kHeadBytes ? kLonger : uint8(count);
}

bool SameHead(const Record& a, const Record& b)
{
	return a.high == b.high && a.low == b.low && a.length == b.length;
}

// Sorts records whose keys agree on their first `depth` bytes by the
// sixteen bytes that follow, then each run that agrees on those too by the
// next sixteen, and so on. Keys that share long beginnings (an artist's
// name, a folder) cost one pass per sixteen bytes, never a comparison that
// walks the shared bytes again. Between keys that agree up to the shorter
// one's end the shorter comes first; equal keys keep their index order.
void SortFrom(Record* first, Record* last, size_t depth)
{
	bool allAlike = true;
	for (Record* record = first; record != last; record++) {
		Load(*record, depth);
		allAlike = allAlike && SameHead(*record, *first);
	}
	if (!allAlike) {
		std::sort(first, last, [](const Record& a, const Record& b) {
			if (a.high != b.high)
				return a.high < b.high;
			if (a.low != b.low)
				return a.low < b.low;
			if (a.length != b.length)
				return a.length < b.length;
			return a.index < b.index;
		});
	}
	for (Record* run = first; run != last;) {
		Record* end = run + 1;
		while (end != last && SameHead(*end, *run))
			end++;
		if (run->length == kLonger && end - run > 1)
			SortFrom(run, end, depth + kHeadBytes);
		run = end;
	}
}

} // namespace

std::string EntryCollator::NameKey(const std::string& name) const
{
	KeyMaker engine(static_cast<const Collator*>(fCollator));
	std::string key;
	MakeKey(engine, kNameKey, name, &key);
	return key;
}

std::string EntryCollator::PathKey(const std::string& path) const
{
	KeyMaker engine(static_cast<const Collator*>(fCollator));
	std::string key;
	MakeKey(engine, kPathKey, path, &key);
	return key;
}

void EntryCollator::MakeKeys(
    KeyKind kind, const std::vector<std::pair<const std::string*, std::string*>>& jobs) const
{
	const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
	const unsigned threads =
	    unsigned(std::min<size_t>({jobs.size() / kKeysPerThread, kMostThreads, hardware}));
	if (threads <= 1) {
		KeyMaker engine(static_cast<const Collator*>(fCollator));
		for (const auto& [text, key] : jobs)
			MakeKey(engine, kind, *text, key);
		return;
	}

	// Each thread makes the keys of one slice of the jobs, with an engine
	// of its own, into one buffer; this thread then copies them into their
	// strings, so that one thread makes all the allocations (threads that
	// allocate at once contend for the allocator).
	struct Slice
	{
		size_t first = 0;
		size_t end = 0;
		std::string bytes;
		std::vector<size_t> ends;
	};
	std::vector<Slice> slices(threads);
	const size_t share = (jobs.size() + threads - 1) / threads;
	auto run = [this, kind, &jobs](Slice* slice) {
		KeyMaker engine(static_cast<const Collator*>(fCollator));
		slice->ends.reserve(slice->end - slice->first);
		for (size_t i = slice->first; i < slice->end; i++) {
			AppendKeyOf(engine, kind, *jobs[i].first, &slice->bytes);
			slice->ends.push_back(slice->bytes.size());
		}
	};
	std::vector<std::thread> workers;
	for (unsigned t = 0; t < threads; t++) {
		slices[t].first = std::min(jobs.size(), t * share);
		slices[t].end = std::min(jobs.size(), slices[t].first + share);
		if (t > 0)
			workers.emplace_back(run, &slices[t]);
	}
	run(&slices[0]);
	for (std::thread& worker : workers)
		worker.join();

	for (const Slice& slice : slices) {
		size_t start = 0;
		for (size_t i = slice.first; i < slice.end; i++) {
			const size_t end = slice.ends[i - slice.first];
			jobs[i].second->assign(slice.bytes.data() + start, end - start);
			start = end;
		}
	}
}

std::vector<uint32> EntryCollator::Order(const std::vector<const std::string*>& keys)
{
	std::vector<Record> records(keys.size());
	for (size_t i = 0; i < keys.size(); i++)
		records[i] = {0, 0, keys[i]->data(), uint32(keys[i]->size()), uint32(i), 0};
	SortFrom(records.data(), records.data() + records.size(), 0);
	std::vector<uint32> order(records.size());
	for (size_t i = 0; i < records.size(); i++)
		order[i] = records[i].index;
	return order;
}
