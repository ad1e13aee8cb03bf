#ifndef PLAYER_OUTSIDE_TEXT_H
#define PLAYER_OUTSIDE_TEXT_H

#include <string>
#include <string_view>

// Text that comes from outside the player (file and folder names, tags,
// playlist lines, console arguments) is printed only through these, so that
// it can neither end a report line early nor reach a terminal as a control
// sequence: control characters become \n, \r, \t or \xNN, and so do the
// bytes of invalid UTF-8 and of the C1 controls (U+0080 .. U+009F); valid
// UTF-8 stays as it is.
std::string EscapedText(std::string_view text);

// The same, except that newlines stay: for a reply of several lines whose
// every field has already been escaped, so that nothing raw gets through.
std::string EscapedLines(std::string_view text);

#endif
