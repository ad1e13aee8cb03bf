/*
 * Converts between the first byte of a key's text and its key code, using one table of special
 * bytes and one of printing rows. RawCharForBytes chains the lookup from byte to code with the one
 * from code to byte, which takes the shift off a character. Zero stands for no match in both
 * directions.
 */
#include "display/KeyMap.h"

#include "InputCodes.h"

#include <cstring>

namespace kit {

namespace {

using namespace input;

// The printing keys, row by row: the first key code of each row and the
// characters it types unshifted and shifted.
struct KeyRow
{
	// Codes rise by one per character, so plain and shifted must stay aligned: in the third row
	// both 's' and 'S' give 0x3d.
	int32 first;
	const char* plain;
	const char* shifted;
};

const KeyRow kRows[] = {
    {0x11, "`1234567890-=", "~!@#$%^&*()_+"},
    {0x27, "qwertyuiop[]\\", "QWERTYUIOP{}|"},
    {0x3c, "asdfghjkl;'", "ASDFGHJKL:\""},
    {0x4c, "zxcvbnm,./", "ZXCVBNM<>?"},
};

struct SpecialKey
{
	char byte;
	int32 key;
};

const SpecialKey kSpecialKeys[] = {
    {B_BACKSPACE, kKeyBackspace}, {B_TAB, kKeyTab},       {B_RETURN, kKeyReturn},
    {B_ESCAPE, kKeyEscape},       {B_SPACE, kKeySpace},   {B_LEFT_ARROW, kKeyLeft},
    {B_RIGHT_ARROW, kKeyRight},   {B_UP_ARROW, kKeyUp},   {B_DOWN_ARROW, kKeyDown},
    {B_HOME, kKeyHome},           {B_END, kKeyEnd},       {B_PAGE_UP, kKeyPageUp},
    {B_PAGE_DOWN, kKeyPageDown},  {B_INSERT, kKeyInsert}, {B_DELETE, kKeyDelete},
};

} // namespace

int32 KeyCodeForBytes(const char* bytes)
{
	// Without the empty check, strchr below would match a row's terminating null and return a code
	// past its end.
	if (bytes == nullptr || bytes[0] == '\0')
		return 0;
	char c = bytes[0];
	for (const SpecialKey& special : kSpecialKeys) {
		if (special.byte == c)
			return special.key;
	}
	for (const KeyRow& row : kRows) {
		if (const char* at = strchr(row.plain, c))
			return row.first + int32(at - row.plain);
		if (const char* at = strchr(row.shifted, c))
			return row.first + int32(at - row.shifted);
	}
	return 0;
}

int32 RawCharForBytes(const char* bytes)
{
	if (bytes == nullptr || bytes[0] == '\0')
		return 0;
	unsigned char c = static_cast<unsigned char>(bytes[0]);
	if (c >= 0x80)
		return c;
	int32 key = KeyCodeForBytes(bytes);
	char plain = UnshiftedCharForKey(key);
	// "!" maps to 0x12 and back to '1'; a byte without a key is returned unchanged.
	return plain != 0 ? plain : c;
}

char UnshiftedCharForKey(int32 key)
{
	for (const KeyRow& row : kRows) {
		int32 count = int32(strlen(row.plain));
		if (key >= row.first && key < row.first + count)
			return row.plain[key - row.first];
	}
	for (const SpecialKey& special : kSpecialKeys) {
		if (special.key == key)
			return special.byte;
	}
	return 0;
}

} // namespace kit
