#ifndef PLAYER_CONSOLE_LINE_H
#define PLAYER_CONSOLE_LINE_H

#include <SupportDefs.h>

#include <string>

// One console command line, read word by word. Words are separated by
// spaces or tabs; the last argument of some commands (a name, a path) is
// the rest of the line as typed. Every reader returns false on a missing or
// malformed word and leaves a one-line message in Error().
//
// Threads: used by one thread at a time.
class ConsoleLine
{
public:
	explicit ConsoleLine(const std::string& line);

	// The next word, or false at the end of the line.
	bool Next(std::string* word);
	// The next word as an integer or a finite number; `what` names the
	// argument in the message ("playlist", "seconds").
	bool NextInt32(int32* value, const char* what);
	bool NextDouble(double* value, const char* what);
	// The rest of the line without its leading and trailing blanks; false
	// when it is empty.
	bool Rest(std::string* text, const char* what);
	bool AtEnd();

	const std::string& Error() const { return fError; }
	bool Fail(const std::string& message);

private:
	void _SkipBlanks();

	std::string fLine;
	size_t fPosition = 0;
	std::string fError;
};

// True at the end of the line; otherwise fails it with "too many arguments".
bool NoMoreArguments(ConsoleLine& line);

#endif
