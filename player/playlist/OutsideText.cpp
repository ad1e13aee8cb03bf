#include "OutsideText.h"

#include <cstdio>

namespace {

void AppendByte(std::string& out, unsigned char byte)
{
	switch (byte) {
	case '\n':
		out += "\\n";
		return;
	case '\r':
		out += "\\r";
		return;
	case '\t':
		out += "\\t";
		return;
	case '\\':
		out += "\\\\";
		return;
	}
	char hex[5];
	std::snprintf(hex, sizeof(hex), "\\x%02X", byte);
	out += hex;
}

// The length of the valid UTF-8 sequence that starts at text[i], or 0.
size_t SequenceLength(std::string_view text, size_t i)
{
	auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
	unsigned char lead = byte(i);
	size_t length;
	unsigned int lowest;
	if (lead >= 0xC2 && lead <= 0xDF) {
		length = 2;
		lowest = 0x80;
	} else if (lead >= 0xE0 && lead <= 0xEF) {
		length = 3;
		lowest = 0x800;
	} else if (lead >= 0xF0 && lead <= 0xF4) {
		length = 4;
		lowest = 0x10000;
	} else {
		return 0;
	}
	if (i + length > text.size())
		return 0;
	unsigned int code = lead & (0x7F >> length);
	for (size_t k = 1; k < length; k++) {
		if ((byte(i + k) & 0xC0) != 0x80)
			return 0;
		code = (code << 6) | (byte(i + k) & 0x3F);
	}
	// Overlong forms, surrogates, values past U+10FFFF and the C1 controls.
	if (code < lowest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF ||
	    (code >= 0x80 && code <= 0x9F))
		return 0;
	return length;
}

// Characters that are valid text but change how a terminal shows the rest
// of the line: the bidirectional embeddings, overrides and isolates and the
// directional marks reorder what follows, and the line and paragraph
// separators end a line for some terminals and viewers.
bool IsLayoutControl(unsigned int code)
{
	return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
	       code == 0x200E || code == 0x200F || code == 0x2028 || code == 0x2029;
}

// The code point of a valid three-byte sequence.
unsigned int ThreeByteCode(std::string_view text, size_t i)
{
	return ((static_cast<unsigned char>(text[i]) & 0x0Fu) << 12) |
	       ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
	       (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
}

std::string Escape(std::string_view text, bool keepLines)
{
	std::string out;
	out.reserve(text.size());
	for (size_t i = 0; i < text.size();) {
		unsigned char byte = static_cast<unsigned char>(text[i]);
		if (byte >= 0x20 && byte < 0x7F && (byte != '\\' || keepLines)) {
			out += char(byte);
			i++;
		} else if (byte == '\n' && keepLines) {
			out += '\n';
			i++;
		} else if (byte < 0x80) {
			AppendByte(out, byte);
			i++;
		} else if (size_t length = SequenceLength(text, i)) {
			if (length == 3 && IsLayoutControl(ThreeByteCode(text, i))) {
				char code[7];
				std::snprintf(code, sizeof(code), "\\u%04X", ThreeByteCode(text, i));
				out += code;
			} else {
				out.append(text.substr(i, length));
			}
			i += length;
		} else {
			AppendByte(out, byte);
			i++;
		}
	}
	return out;
}

} // namespace

std::string EscapedText(std::string_view text)
{
	return Escape(text, false);
}

std::string EscapedLines(std::string_view text)
{
	return Escape(text, true);
}
