#ifndef PLAYER_KEY_NAMES_H
#define PLAYER_KEY_NAMES_H

#include <SupportDefs.h>

#include <string>

// A key as the console names it: one character (its UTF-8 bytes), or one of
// up, down, left, right, home, end, pageup, pagedown, return, tab, space,
// escape, backspace, delete. Gives the bytes a key-down carries (the
// platform's special-key byte for the named keys) and the platform's key
// code of the key that types them (0 when no key of the keyboard map does).
struct KeyName
{
	std::string bytes;
	int32 key = 0;

	// False when the name is neither a single character nor a known key.
	static bool Parse(const std::string& name, KeyName* key);
};

#endif
