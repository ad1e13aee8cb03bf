#include "KeyNames.h"

#include "display/KeyMap.h"

#include <InterfaceDefs.h>

namespace {

struct NamedKey
{
	const char* name;
	char byte;
};

const NamedKey kNamedKeys[] = {
    {"up", B_UP_ARROW},         {"down", B_DOWN_ARROW},
    {"left", B_LEFT_ARROW},     {"right", B_RIGHT_ARROW},
    {"home", B_HOME},           {"end", B_END},
    {"pageup", B_PAGE_UP},      {"pagedown", B_PAGE_DOWN},
    {"return", B_RETURN},       {"tab", B_TAB},
    {"space", B_SPACE},         {"escape", B_ESCAPE},
    {"backspace", B_BACKSPACE}, {"delete", B_DELETE},
};

// The length of the UTF-8 sequence a lead byte starts; 0 when it cannot
// start one.
size_t SequenceLength(unsigned char lead)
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

bool KeyName::Parse(const std::string& name, KeyName* key)
{
	for (const NamedKey& named : kNamedKeys) {
		if (name == named.name) {
			key->bytes = std::string(1, named.byte);
			key->key = kit::KeyCodeForBytes(key->bytes.c_str());
			return true;
		}
	}
	if (name.empty() || SequenceLength(static_cast<unsigned char>(name[0])) != name.size())
		return false;
	for (size_t i = 1; i < name.size(); i++) {
		if ((static_cast<unsigned char>(name[i]) & 0xc0) != 0x80)
			return false;
	}
	key->bytes = name;
	key->key = kit::KeyCodeForBytes(name.c_str());
	return true;
}
