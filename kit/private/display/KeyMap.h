#ifndef KIT_DISPLAY_KEY_MAP_H
#define KIT_DISPLAY_KEY_MAP_H

// The platform's US keyboard map, as far as the displays need it: the key
// code of the key that types a character or a special-key byte, and the
// key's character without modifiers ("raw_char").
//
// Threads: pure functions, callable from any thread.

#include <SupportDefs.h>

namespace kit {

// The key code for the first byte of `bytes`, or 0 when no key types it.
int32 KeyCodeForBytes(const char* bytes);

// What the key types with no modifier held: lower case for letters and the
// unshifted character of the key otherwise (the byte itself for special
// keys and bytes outside ASCII).
int32 RawCharForBytes(const char* bytes);

// The character a key types with no modifier held, or 0 for keys that type
// none (modifier keys, function keys).
char UnshiftedCharForKey(int32 key);

} // namespace kit

#endif
