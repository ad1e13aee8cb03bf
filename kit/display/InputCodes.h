#ifndef KIT_DISPLAY_INPUT_CODES_H
#define KIT_DISPLAY_INPUT_CODES_H

// The key codes of the platform's keyboard map (its physical key numbers),
// which the displays put into key messages. Buttons, modifiers, special-key
// bytes and transit values come from <InterfaceDefs.h> under their platform
// names.

#include <InterfaceDefs.h>
#include <SupportDefs.h>

namespace kit {
namespace input {

enum : int32
{
	kKeyEscape = 0x01,
	kKeyF1 = 0x02, // F1 .. F12 are 0x02 .. 0x0d
	kKeyGrave = 0x11,
	kKey1 = 0x12, // 1 .. 9 are 0x12 .. 0x1a, 0 is 0x1b
	kKey0 = 0x1b,
	kKeyMinus = 0x1c,
	kKeyEquals = 0x1d,
	kKeyBackspace = 0x1e,
	kKeyInsert = 0x1f,
	kKeyHome = 0x20,
	kKeyPageUp = 0x21,
	kKeyTab = 0x26,
	kKeyDelete = 0x34,
	kKeyEnd = 0x35,
	kKeyPageDown = 0x36,
	kKeyCapsLock = 0x3b,
	kKeyReturn = 0x47,
	kKeyLeftShift = 0x4b,
	kKeyRightShift = 0x56,
	kKeyUp = 0x57,
	kKeyEnter = 0x5b,
	kKeyLeftControl = 0x5c,
	kKeyLeftCommand = 0x5d,
	kKeySpace = 0x5e,
	kKeyRightCommand = 0x5f,
	kKeyRightControl = 0x60,
	kKeyLeft = 0x61,
	kKeyDown = 0x62,
	kKeyRight = 0x63
};

} // namespace input
} // namespace kit

#endif
