#ifndef PLAYER_WINDOW_COMMANDS_H
#define PLAYER_WINDOW_COMMANDS_H

#include "ConsoleLine.h"
#include "WindowTable.h"

#include <string>

class Console;

// The console's commands on windows and input: windows, dump, snapshot,
// click, drag, key, resize and close. Input goes through the display
// (Display::Inject*), exactly as a user's input does, so the window's
// thread routes it to its views.
//
// Threads: the console thread runs every command.
class WindowCommands
{
public:
	// Adds the commands to the console; the object must outlive it.
	explicit WindowCommands(Console& console);

private:
	// Reads a window number and finds the window; false with a message.
	bool _Window(ConsoleLine& line, WindowTable::Row* row);

	bool _Windows(ConsoleLine& line, std::string* output);
	bool _Dump(ConsoleLine& line, std::string* output);
	bool _Snapshot(ConsoleLine& line, std::string* output);
	bool _Click(ConsoleLine& line, std::string* output);
	bool _Drag(ConsoleLine& line, std::string* output);
	bool _Key(ConsoleLine& line, std::string* output);
	bool _Resize(ConsoleLine& line, std::string* output);
	bool _Close(ConsoleLine& line, std::string* output);

	WindowTable fTable;
};

#endif
