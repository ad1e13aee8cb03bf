#include "EntryCollator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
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
// A sort gives each of its threads at least this many records; fewer are
// sorted on the calling thread.
const size_t kRecordsPerThread = 32768;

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
		// The key is written in place, into room the string zero-fills
		// first: as much as the longest key so far needed, but never more
		// than this text is likely to need (a few bytes a character), so
		// that a name of megabytes does not make every later key fill
		// megabytes.
		const size_t start = key->size();
		const size_t guess = std::min(room, size_t(units) * kKeyBytesPerUnit + kKeySlack);
		key->resize(start + guess);
		int32_t needed =
		    ucol_getSortKey(collator, wide.data(), units,
		                    reinterpret_cast<uint8_t*>(&(*key)[start]), int32_t(guess));
		if (needed > int32_t(guess)) {
			room = std::max(room, size_t(needed));
			key->resize(start + size_t(needed));
			needed = ucol_getSortKey(collator, wide.data(), units,
			                         reinterpret_cast<uint8_t*>(&(*key)[start]), needed);
		}
		key->resize(start + size_t(std::max(needed - 1, 0)));
	}

	// A key at secondary strength takes two or three bytes a UTF-16 unit
	// (primary and secondary weights) and a few more for its levels'
	// separators; a longer one is made again in the room it asked for.
	static const size_t kKeyBytesPerUnit = 4;
	static const size_t kKeySlack = 32;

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
void AppendPathKey(KeyMaker& engine, std::string_view path, std::string* key)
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

void AppendKeyOf(KeyMaker& engine, EntryCollator::KeyKind kind, const EntryCollator::KeyText& text,
                 std::string* key)
{
	std::string_view whole = text.head;
	if (!text.tail.empty()) {
		// The parts joined, in a buffer each thread keeps.
		thread_local std::string joined;
		joined.assign(text.head.data(), text.head.size());
		joined.append(text.tail.data(), text.tail.size());
		whole = joined;
	}
	if (kind == EntryCollator::kNameKey)
		engine.AppendKey(whole.data(), whole.size(), key);
	else
		AppendPathKey(engine, whole, key);
}

// The key of text, in a scratch string each thread keeps.
std::string_view MakeKey(KeyMaker& engine, EntryCollator::KeyKind kind,
                         const EntryCollator::KeyText& text)
{
	thread_local std::string scratch;
	scratch.clear();
	AppendKeyOf(engine, kind, text, &scratch);
	return scratch;
}

// What the sort moves: 32 bytes of a key, from the depth the sort has
// reached, as four numbers (zeros past the key's end), and where the key is
// and how long. The bytes are copied into the record as it is made, so that
// the sort itself reads no key: most names' keys are shorter than 32 bytes,
// and a playlist shuffled since its keys were made has them scattered over
// memory, a cache miss for each one read.
struct Record
{
	uint64 head[4];
	const char* key;
	uint32 size;
	uint32 index;
};

const size_t kHeadWords = 4;
const size_t kHeadBytes = kHeadWords * 8;

// How many of a key's bytes from `depth` on the head holds, or one more
// than it can hold for a key that goes on past it.
uint32 HeadLength(const Record& record, size_t depth)
{
	const size_t left = record.size > depth ? record.size - depth : 0;
	return uint32(std::min(left, kHeadBytes + 1));
}

void Load(Record& record, size_t depth)
{
	const size_t left = record.size > depth ? record.size - depth : 0;
	uint8 bytes[kHeadBytes] = {};
	std::memcpy(bytes, record.key + depth, std::min(left, kHeadBytes));
	for (size_t w = 0; w < kHeadWords; w++) {
		uint64 word;
		std::memcpy(&word, bytes + 8 * w, 8);
		record.head[w] = __builtin_bswap64(word);
	}
}

// Whether the heads of a and b, from `depth`, hold the same bytes.
bool SameHead(const Record& a, const Record& b, size_t depth)
{
	return std::equal(a.head, a.head + kHeadWords, b.head) &&
	       HeadLength(a, depth) == HeadLength(b, depth);
}

// The order of records whose keys agree on their first `depth` bytes: by
// their heads, then the shorter key first, then by index.
bool Precedes(const Record& a, const Record& b, size_t depth)
{
	for (size_t w = 0; w < kHeadWords; w++) {
		if (a.head[w] != b.head[w])
			return a.head[w] < b.head[w];
	}
	const uint32 aLength = HeadLength(a, depth);
	const uint32 bLength = HeadLength(b, depth);
	if (aLength != bLength)
		return aLength < bLength;
	return a.index < b.index;
}

// Sorts records whose keys agree on their first `depth` bytes, and whose
// heads hold the bytes from there, by those 32 bytes; between keys that
// agree up to the shorter one's end the shorter comes first, and equal
// heads keep their index order.
void SortHeads(Record* first, Record* last, size_t depth)
{
	std::sort(first, last,
	          [depth](const Record& a, const Record& b) { return Precedes(a, b, depth); });
}

// Sorts each run of records that SortHeads left agreeing on all 32 bytes,
// of keys that go on, by the next 32 bytes, and so on. Keys that share long
// beginnings (an artist's name, a folder) cost one pass per 32 bytes, never
// a comparison that walks the shared bytes again. The runs still to sort
// wait on a list of their own rather than on the call stack: keys sharing
// megabytes would otherwise nest a call per 32 bytes, past any stack. Runs
// on the list never overlap, so it holds at most half as many as there are
// records.
void SortRuns(Record* first, Record* last)
{
	struct Pending
	{
		Record* first;
		Record* last;
		size_t depth;
	};
	std::vector<Pending> pending;
	pending.push_back({first, last, 0});
	while (!pending.empty()) {
		const Pending range = pending.back();
		pending.pop_back();
		const size_t depth = range.depth;
		for (Record* run = range.first; run != range.last;) {
			Record* end = run + 1;
			while (end != range.last && SameHead(*end, *run, depth))
				end++;
			if (HeadLength(*run, depth) > kHeadBytes && end - run > 1) {
				// The run is in index order: when the next 32 bytes are
				// alike too, so it stays.
				bool alike = true;
				for (Record* record = run; record != end; record++) {
					Load(*record, depth + kHeadBytes);
					alike = alike && SameHead(*record, *run, depth + kHeadBytes);
				}
				if (!alike)
					SortHeads(run, end, depth + kHeadBytes);
				pending.push_back({run, end, depth + kHeadBytes});
			}
			run = end;
		}
	}
}

// Makes the records of keys [first, end) and sorts them by their first 32
// bytes. The keys lie wherever their entries put them: each is asked for a
// few records ahead of its turn.
template <typename Keys>
void MakeSortedRecords(const Keys& keys, size_t first, size_t end, Record* records)
{
	const size_t kAhead = 8;
	for (size_t i = first; i < end; i++) {
		if (i + kAhead < end)
			__builtin_prefetch(keys.Address(i + kAhead));
		Record& record = records[i];
		const std::string_view key = keys[i];
		record.key = key.data();
		record.size = uint32(key.size());
		record.index = uint32(i);
		Load(record, 0);
	}
	SortHeads(records + first, records + end, 0);
}

// Keys given as views, and as sized blocks (EntryCollator::NewSizedKey),
// whose size is read with their bytes.
struct ViewKeys
{
	const std::vector<std::string_view>& keys;
	std::string_view operator[](size_t i) const { return keys[i]; }
	const void* Address(size_t i) const { return keys[i].data(); }
};

struct SizedKeys
{
	const std::vector<const char*>& keys;
	std::string_view operator[](size_t i) const { return EntryCollator::SizedKeyView(keys[i]); }
	const void* Address(size_t i) const { return keys[i]; }
};

// Makes the records of the keys and sorts them by their first 32 bytes:
// each thread makes and sorts one slice (between two of the bounds); the
// sorted slices are then merged, two at a time, the merges of one round on
// threads of their own. The order by head and index is total, so merging
// sorted slices gives the order one sort would.
template <typename Keys>
void SortInSlices(const Keys& keys, std::vector<size_t> bounds, std::vector<Record>& records)
{
	std::vector<std::thread> workers;
	for (size_t t = 1; t + 1 < bounds.size(); t++)
		workers.emplace_back(MakeSortedRecords<Keys>, std::cref(keys), bounds[t], bounds[t + 1],
		                     records.data());
	MakeSortedRecords(keys, bounds[0], bounds[1], records.data());
	for (std::thread& worker : workers)
		worker.join();

	std::vector<Record> merged(records.size());
	Record* from = records.data();
	Record* to = merged.data();
	auto precedes = [](const Record& a, const Record& b) { return Precedes(a, b, 0); };
	while (bounds.size() > 2) {
		std::vector<size_t> next;
		workers.clear();
		for (size_t b = 0; b + 1 < bounds.size(); b += 2) {
			next.push_back(bounds[b]);
			if (b + 2 >= bounds.size()) {
				// A slice without a partner is carried over as it is.
				std::copy(from + bounds[b], from + bounds[b + 1], to + bounds[b]);
				continue;
			}
			workers.emplace_back([=] {
				std::merge(from + bounds[b], from + bounds[b + 1], from + bounds[b + 1],
				           from + bounds[b + 2], to + bounds[b], precedes);
			});
		}
		next.push_back(bounds.back());
		for (std::thread& worker : workers)
			worker.join();
		bounds.swap(next);
		std::swap(from, to);
	}
	if (from != records.data())
		records.swap(merged);
}

} // namespace

std::string EntryCollator::NameKey(const std::string& name) const
{
	KeyMaker engine(static_cast<const Collator*>(fCollator));
	return std::string(MakeKey(engine, kNameKey, {name, {}}));
}

std::string EntryCollator::PathKey(const std::string& path) const
{
	KeyMaker engine(static_cast<const Collator*>(fCollator));
	return std::string(MakeKey(engine, kPathKey, {path, {}}));
}

void EntryCollator::MakeKeys(KeyKind kind, const std::vector<KeyText>& texts,
                             const KeySink& store) const
{
	const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
	const unsigned threads =
	    unsigned(std::min<size_t>({texts.size() / kKeysPerThread, kMostThreads, hardware}));
	if (threads <= 1) {
		KeyMaker engine(static_cast<const Collator*>(fCollator));
		for (size_t i = 0; i < texts.size(); i++)
			store(i, MakeKey(engine, kind, texts[i]));
		return;
	}

	// Each thread makes the keys of one slice of the texts, with an engine
	// of its own, into one buffer; this thread then hands them over, so
	// that one thread makes all the allocations (threads that allocate at
	// once contend for the allocator).
	struct Slice
	{
		size_t first = 0;
		size_t end = 0;
		std::string bytes;
		std::vector<size_t> ends;
	};
	std::vector<Slice> slices(threads);
	const size_t share = (texts.size() + threads - 1) / threads;
	auto run = [this, kind, &texts](Slice* slice) {
		KeyMaker engine(static_cast<const Collator*>(fCollator));
		slice->ends.reserve(slice->end - slice->first);
		for (size_t i = slice->first; i < slice->end; i++) {
			AppendKeyOf(engine, kind, texts[i], &slice->bytes);
			slice->ends.push_back(slice->bytes.size());
		}
	};
	std::vector<std::thread> workers;
	for (unsigned t = 0; t < threads; t++) {
		slices[t].first = std::min(texts.size(), t * share);
		slices[t].end = std::min(texts.size(), slices[t].first + share);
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
			store(i, std::string_view(slice.bytes.data() + start, end - start));
			start = end;
		}
	}
}

namespace {

template <typename Keys> std::vector<uint32> OrderOf(const Keys& keys, size_t count)
{
	std::vector<Record> records(count);
	const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
	const unsigned threads =
	    unsigned(std::min<size_t>({count / kRecordsPerThread, kMostThreads, hardware}));
	if (threads <= 1) {
		MakeSortedRecords(keys, 0, count, records.data());
	} else {
		std::vector<size_t> bounds;
		for (unsigned t = 0; t <= threads; t++)
			bounds.push_back(count * t / threads);
		SortInSlices(keys, bounds, records);
	}
	SortRuns(records.data(), records.data() + count);
	std::vector<uint32> order(count);
	for (size_t i = 0; i < count; i++)
		order[i] = records[i].index;
	return order;
}

} // namespace

std::vector<uint32> EntryCollator::Order(const std::vector<std::string_view>& keys)
{
	return OrderOf(ViewKeys{keys}, keys.size());
}

std::vector<uint32> EntryCollator::Order(const std::vector<const char*>& sizedKeys)
{
	return OrderOf(SizedKeys{sizedKeys}, sizedKeys.size());
}

size_t EntryCollator::PutSizedKey(char* at, std::string_view key)
{
	const uint32 size = uint32(key.size());
	std::memcpy(at, &size, sizeof(size));
	if (!key.empty())
		std::memcpy(at + sizeof(size), key.data(), key.size());
	return SizedKeyBytes(key);
}

std::string_view EntryCollator::SizedKeyView(const char* sizedKey)
{
	uint32 size;
	std::memcpy(&size, sizedKey, sizeof(size));
	return std::string_view(sizedKey + sizeof(size), size);
}
