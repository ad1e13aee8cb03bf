#include "Utf8.h"

#include <cstring>

namespace kit {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";

size_t EffectiveLength(const char* text, int32 length)
{
	if (text == nullptr)
		return 0;
	return length < 0 ? strlen(text) : strnlen(text, size_t(length));
}

// The length of the well-formed sequence at s (at most `left` bytes), or 0
// when the byte there does not start one.
size_t SequenceLength(const unsigned char* s, size_t left)
{
	unsigned char c = s[0];
	if (c < 0x80)
		return 1;
	size_t need;
	uint32 min, cp;
	if (c >= 0xC2 && c <= 0xDF) {
		need = 2;
		cp = c & 0x1F;
		min = 0x80;
	} else if (c >= 0xE0 && c <= 0xEF) {
		need = 3;
		cp = c & 0x0F;
		min = 0x800;
	} else if (c >= 0xF0 && c <= 0xF4) {
		need = 4;
		cp = c & 0x07;
		min = 0x10000;
	} else
		return 0;
	if (left < need)
		return 0;
	for (size_t i = 1; i < need; i++) {
		if ((s[i] & 0xC0) != 0x80)
			return 0;
		cp = (cp << 6) | (s[i] & 0x3F);
	}
	if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
		return 0;
	return need;
}

} // namespace

std::string SanitizeUtf8(const char* text, int32 length)
{
	std::string out;
	SanitizeUtf8(text, length, out);
	return out;
}

void SanitizeUtf8(const char* text, int32 length, std::string& out)
{
	size_t n = EffectiveLength(text, length);
	const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
	out.clear();
	out.reserve(n);
	size_t i = 0;
	while (i < n) {
		// Well-formed runs are appended whole: names are nearly always
		// valid, and one append is far cheaper than one per sequence.
		size_t run = i;
		size_t len;
		while (run < n && (len = SequenceLength(s + run, n - run)) != 0)
			run += len;
		out.append(text + i, run - i);
		i = run;
		if (i < n) {
			out.append(kReplacement);
			i++;
		}
	}
}

int32 CountCodePoints(const char* text, int32 length)
{
	size_t n = EffectiveLength(text, length);
	const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
	int32 count = 0;
	size_t i = 0;
	while (i < n) {
		size_t len = SequenceLength(s + i, n - i);
		i += len == 0 ? 1 : len;
		count++;
	}
	return count;
}

} // namespace kit
