#ifndef KIT_RENDER_UTF8_H
#define KIT_RENDER_UTF8_H

// UTF-8 clean-up shared by the text backends. Text reaches the canvas from
// file names and tags the user does not control, so every byte sequence must
// be drawable and measurable: a string ends at its length or at the first NUL,
// whichever comes first, and each byte that does not start a well-formed
// sequence (overlong forms, surrogates and values past U+10FFFF included)
// becomes U+FFFD.
//
// Threads: pure functions, callable from any thread.

#include <SupportDefs.h>

#include <string>

namespace kit {

// The sanitized text; length -1 means up to the NUL.
std::string SanitizeUtf8(const char* text, int32 length = -1);
// The same into `out`, whose memory is reused: a caller that sanitizes every
// text it draws keeps one buffer rather than allocating a string each time.
void SanitizeUtf8(const char* text, int32 length, std::string& out);

// The number of code points SanitizeUtf8 would produce.
int32 CountCodePoints(const char* text, int32 length = -1);

} // namespace kit

#endif
