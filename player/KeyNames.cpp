/*
 * Turns the text name of a key into the bytes it types and a key code. The fixed table is searched
 * first; a name not found there must be exactly one UTF-8 character, which then stands for itself
 * with key code 0.
 */
#include "KeyNames.h"

#include <InterfaceDefs.h>

namespace {

struct NamedKey {
	const char* name;
	char byte;
	int32 key; // the platform's key code
};

const NamedKey kNamedKeys[] = {
	{"up", B_UP_ARROW, 0x57},
	{"down", B_DOWN_ARROW, 0x62},
	{"left", B_LEFT_ARROW, 0x61},
	{"right", B_RIGHT_ARROW, 0x63},
	{"home", B_HOME, 0x20},
	{"end", B_END, 0x35},
	{"pageup", B_PAGE_UP, 0x21},
	{"pagedown", B_PAGE_DOWN, 0x36},
	{"return", B_RETURN, 0x47},
	{"tab", B_TAB, 0x26},
	{"space", B_SPACE, 0x5e},
	{"escape", B_ESCAPE, 0x01},
	{"backspace", B_BACKSPACE, 0x1e},
	{"delete", B_DELETE, 0x34},
};

// The length of the UTF-8 sequence a lead byte starts; 0 when it cannot
// start one.
size_t
SequenceLength(unsigned char lead)
{
	if (lead < 0x80)
		return 1;
	if ((lead & 0xe0) == 0xc0)
		return 2;
	if ((lead & 0xf0) == 0xe0)
		return 3;
	if ((lead & 0xf8) == 0xf0)
		return 4;
	return 0;
}

} // namespace

bool
KeyName::Parse(const std::string& name, KeyName* key)
{
	for (const NamedKey& named : kNamedKeys) {
		if (name == named.name) {
			key->bytes = std::string(1, named.byte);
			key->key = named.key;
			return true;
		}
	}
	// A stray continuation byte gives length 0, which no nonempty name matches. For "é", bytes c3
	// a9, c3 masks to c0, so two bytes are expected and found.
	if (name.empty() || SequenceLength(static_cast<unsigned char>(name[0])) != name.size())
		return false;
	for (size_t i = 1; i < name.size(); i++) {
		if ((static_cast<unsigned char>(name[i]) & 0xc0) != 0x80)
			return false;
	}
	key->bytes = name;
	key->key = 0;
	return true;
}
