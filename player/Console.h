#ifndef PLAYER_CONSOLE_H
#define PLAYER_CONSOLE_H

#include "ConsoleLine.h"
#include "PlaylistEntry.h"

#include <Messenger.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class PlayerController;

// The player's console: one command per line, each answered by zero or more
// lines and then "ok" or "error: MESSAGE". A bad command is an error reply,
// never a crash. The playlist commands live here; other command sets (the
// windows and input) add theirs with AddCommand. player/README.md lists the
// commands and their output.
//
// Threads: Execute is called by one thread at a time (the console thread);
// Interrupt may be called from any thread.
class Console
{
public:
	// Turns a file, folder or playlist file into entries, leaving one line
	// per file that cannot be read in *problems; false when nothing can be
	// read (the first line then says why).
	typedef std::function<bool(const std::string& path, std::vector<PlaylistEntrySpec>* entries,
	                           std::string* problems)>
	    PathScanner;
	// A command: reads its arguments from the line, appends its output
	// lines to *output; false (with line.Fail) for an error.
	typedef std::function<bool(ConsoleLine& line, std::string* output)> Command;

	enum Outcome
	{
		kContinue,
		kQuit
	};

	enum
	{
		// Sent to the application, which replies once it has destroyed every
		// add-on instance.
		kMsgUnloadAddOns = 'QPul'
	};

	// application: where `unload` is sent (an invalid messenger makes it an
	// error).
	Console(PlayerController* controller, const BMessenger& application);

	void AddCommand(const std::string& name, const std::string& usage, Command command);
	void SetPathScanner(PathScanner scanner) { fScanner = std::move(scanner); }

	// Runs one line and leaves the whole reply, every line ending in a
	// newline, in *reply. Blank lines and lines starting with '#' are not
	// commands and give no reply.
	Outcome Execute(const std::string& line, std::string* reply);
	// Ends a running `wait` now, and every later one at once.
	void Interrupt();

private:
	struct Entry
	{
		std::string usage;
		Command command;
	};

	void _AddPlaylistCommands();
	void _AddPlaybackCommands();

	bool _Playlists(ConsoleLine& line, std::string* output);
	bool _New(ConsoleLine& line, std::string* output);
	bool _Delete(ConsoleLine& line, std::string* output);
	bool _List(ConsoleLine& line, std::string* output);
	bool _Add(ConsoleLine& line, std::string* output);
	bool _Entry(ConsoleLine& line, std::string* output);
	bool _Insert(ConsoleLine& line, std::string* output);
	bool _Remove(ConsoleLine& line, std::string* output);
	bool _Rename(ConsoleLine& line, std::string* output);
	bool _Clear(ConsoleLine& line, std::string* output);
	bool _Sort(ConsoleLine& line, std::string* output);
	bool _SortPath(ConsoleLine& line, std::string* output);
	bool _Shuffle(ConsoleLine& line, std::string* output);
	bool _Play(ConsoleLine& line, std::string* output);
	bool _Pause(ConsoleLine& line, std::string* output);
	bool _Next(ConsoleLine& line, std::string* output);
	bool _Prev(ConsoleLine& line, std::string* output);
	bool _Seek(ConsoleLine& line, std::string* output);
	bool _Volume(ConsoleLine& line, std::string* output);
	bool _Edit(ConsoleLine& line, std::string* output);
	bool _Wait(ConsoleLine& line, std::string* output);
	bool _Unload(ConsoleLine& line, std::string* output);
	bool _Help(ConsoleLine& line, std::string* output);
	bool _Sync(ConsoleLine& line, std::string* output);

	bool _AddVirtual(ConsoleLine& line, int32 index, std::string* output);

	PlayerController* fController;
	BMessenger fApplication;
	PathScanner fScanner;
	std::map<std::string, Entry> fCommands;

	std::mutex fWaitLock;
	std::condition_variable fWaitChanged;
	bool fInterrupted = false;
};

#endif
