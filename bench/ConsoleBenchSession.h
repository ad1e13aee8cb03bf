#ifndef BENCH_CONSOLE_BENCH_SESSION_H
#define BENCH_CONSOLE_BENCH_SESSION_H

#include "EditorSession.h"

#include "Console.h"
#include "PlayerController.h"
#include "Playlist.h"

#include <Application.h>
#include <Messenger.h>

#include <string>

// The player's console in this process, on an editor session's playlist of
// `entries` virtual entries with the add-on's window open on it.
class ConsoleBenchSession
{
public:
	explicit ConsoleBenchSession(int32 entries)
	    : fEditor(entries), fConsole(&fController, BMessenger(be_app)),
	      fP(std::to_string(fEditor.Host()->ID()))
	{
		fEditor.Open();
	}

	// Runs the line; false when the console answers with an error.
	bool Run(const std::string& line)
	{
		std::string reply;
		fConsole.Execute(line, &reply);
		return reply.size() >= 3 && reply.compare(reply.size() - 3, 3, "ok\n") == 0;
	}

	EditorSession& Editor() { return fEditor; }
	::Console& Console() { return fConsole; }
	const std::string& P() const { return fP; }

private:
	EditorSession fEditor;
	PlayerController fController;
	::Console fConsole;
	std::string fP;
};

#endif
