#ifndef PLAYER_MEDIA_ERROR_TEXT_H
#define PLAYER_MEDIA_ERROR_TEXT_H

#include <string>

// The media library's error reports: one line each, as the player prints
// them after a path.

// The text on one line: line breaks become spaces, and the trailing spaces
// and full stops that libsndfile's and SDL's messages end with go.
std::string OneLine(std::string text);

// Stores text in *error when error is not NULL.
void SetError(std::string* error, const std::string& text);

#endif
