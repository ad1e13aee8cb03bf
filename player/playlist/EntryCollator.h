#ifndef PLAYER_ENTRY_COLLATOR_H
#define PLAYER_ENTRY_COLLATOR_H

#include <SupportDefs.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Sort keys for the names and paths of playlist entries: byte strings whose
// order, as std::string compares them, is the order in which people read
// names. The order is ICU's collation for a language: case is ignored,
// accented letters sort beside their base letters ("Élan" next to "Elan",
// "Über" among the U's), and digits compare by their numeric value ("Track
// 2" before "Track 10"). A path is ordered folder by folder, each of its
// components in that same order, so a folder's files stay together.
//
// Computing a key is what costs (about half a microsecond for a short
// title); comparing two keys is a memcmp. The playlist keeps each entry's
// keys until its name changes.
//
// Threads: a collator is read-only once made and may be used from any
// thread. Every call makes its keys with copies of the collator of its own;
// MakeKeys shares a large batch among a few threads, and Order a long list.
class EntryCollator
{
public:
	// locale: an ICU locale name ("de", "sv_SE"); empty for ICU's root
	// order, which suits most languages that have no rules of their own.
	explicit EntryCollator(const std::string& locale);
	~EntryCollator();
	EntryCollator(const EntryCollator&) = delete;
	EntryCollator& operator=(const EntryCollator&) = delete;

	// The collator for the user's language, made on first use from the
	// environment (LocaleFor with LC_ALL, LC_COLLATE and LANG).
	static const EntryCollator& ForUser();

	// The ICU locale that the POSIX locale variables name, read the way the
	// C library reads them: the first one set and not empty wins; its
	// encoding and modifier (".UTF-8", "@euro") are dropped. The C and
	// POSIX locales, and no variable at all, give ICU's root order: ICU
	// itself would read them as "en_US_POSIX", whose order is that of the
	// bytes.
	static std::string LocaleFor(const char* lcAll, const char* lcCollate, const char* lang);

	enum KeyKind
	{
		kNameKey,
		kPathKey
	};

	std::string NameKey(const std::string& name) const;
	std::string PathKey(const std::string& path) const;

	// A text to make a key of: head followed by tail (a path's folder and
	// its file, which lie apart).
	struct KeyText
	{
		std::string_view head;
		std::string_view tail;
	};
	// Takes the key of texts[index], on the thread that called MakeKeys; the
	// key's bytes last only for the call.
	typedef std::function<void(size_t index, std::string_view key)> KeySink;

	// Computes the key of every text and hands each to store, in order;
	// large batches are shared among a few threads.
	void MakeKeys(KeyKind kind, const std::vector<KeyText>& texts, const KeySink& store) const;

	// The stable order of the keys: the indexes of keys, the smallest key's
	// first, equal keys in the order given. It moves small records that
	// hold the beginning of each key, not what the keys belong to.
	static std::vector<uint32> Order(const std::vector<std::string_view>& keys);

	// A sized key, as a playlist keeps a million of them: its size, four
	// bytes, then its bytes. PutSizedKey writes one and returns how many
	// bytes it took (SizedKeyBytes).
	static size_t PutSizedKey(char* at, std::string_view key);
	static size_t SizedKeyBytes(std::string_view key) { return sizeof(uint32) + key.size(); }
	static std::string_view SizedKeyView(const char* sizedKey);
	// The order of sized keys, as Order gives it for their views; each
	// block is read once, its size with its bytes.
	static std::vector<uint32> Order(const std::vector<const char*>& sizedKeys);

private:
	// The configured ICU collator (a UCollator), which is only ever copied.
	void* fCollator;
};

#endif
