#ifndef PLAYER_OUTSIDE_TEXT_H
#define PLAYER_OUTSIDE_TEXT_H

#include <string>
#include <string_view>

// Text that comes from outside the player (file and folder names, tags,
// playlist lines, console arguments) is printed only through these, so that
// it can neither end a report line early nor reach a terminal as a control
// sequence, nor read as something else: a backslash becomes \\, control
// characters \n, \r, \t or \xNN, and so do the bytes of invalid UTF-8 and
// of the C1 controls (U+0080 .. U+009F); the characters that reorder or
// break a line (U+200E, U+200F, U+202A .. U+202E, U+2066 .. U+2069, U+2028,
// U+2029) become \uNNNN; other valid UTF-8 stays as it is. With the
// backslash itself escaped, each escaped text names one text only.
std::string EscapedText(std::string_view text);

// The same, except that newlines and backslashes stay: for a reply of
// several lines whose every field has already been escaped (and so holds
// backslashes of its own escapes), so that nothing raw gets through and an
// escape is not escaped twice.
std::string EscapedLines(std::string_view text);

#endif
