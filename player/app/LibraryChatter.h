#ifndef PLAYER_APP_LIBRARY_CHATTER_H
#define PLAYER_APP_LIBRARY_CHATTER_H

// Keeps the libraries' own diagnostics off the player's standard error: the
// sound system's "ALSA lib ..." lines when it looks for a device, the MP3
// decoder's notes while it reads a damaged file. The libraries write them
// straight to the process's standard error, from any thread, so a filter
// process sits between the player and its standard error, passing every
// line on except those, in order. Being a process of its own, it still
// passes on everything the player wrote when the player dies (a crash, a
// sanitizer's report).
//
// Threads: Start() before the process has any thread; Flush() from any one
// thread.

#include <string>

class LibraryChatter
{
public:
	// Whether a line of standard error (without its newline) is one of the
	// libraries' own.
	static bool IsChatter(const std::string& line);

	// Puts the filter in place; false (standard error left as it is) when
	// it cannot.
	bool Start();
	// Whether the player's standard error reaches a terminal: the one the
	// filter writes to once it is in place (the player's own is then the
	// filter's pipe).
	bool StandardErrorIsTerminal() const;
	// Returns once every line written before has been passed on (or after a
	// second, when the filter is gone), so that what the player said last
	// is out when it ends.
	void Flush();

private:
	int fAck = -1; // the filter's acknowledgements of Flush
	bool fStarted = false;
	bool fTerminal = false; // standard error, before the filter took it
};

#endif
