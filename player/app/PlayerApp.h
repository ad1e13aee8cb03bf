#ifndef PLAYER_PLAYER_APP_H
#define PLAYER_PLAYER_APP_H

#include "AddOnLoader.h"
#include "Console.h"
#include "ConsoleSession.h"
#include "PlayerController.h"
#include "PlayerOptions.h"
#include "WindowCommands.h"

#include <Application.h>

#include <atomic>
#include <functional>
#include <memory>

class BMessageRunner;

// The reference player's application: it owns the controller, the add-on
// loader and the console, starts them once its message loop runs, and
// decides when the player ends.
//
// Threads: the hooks run on the application thread, which also makes and
// destroys the add-on instances. The console runs on its own thread and
// reaches the application by message (unload, sync, quit).
class PlayerApp : public BApplication
{
public:
	enum
	{
		kMsgStart = 'QPst',
		kMsgCheckWindows = 'QPcw'
	};

	// inputFd: where console commands come from (standard input or the
	// script); the application does not close it.
	PlayerApp(const PlayerOptions& options, int inputFd);
	~PlayerApp() override;

	// Called before each console reply (set before the application runs).
	void SetBeforeReply(std::function<void()> beforeReply)
	{
		fBeforeReply = std::move(beforeReply);
	}

	// Fills the first playlist from the options' paths, or with the demo.
	void MakeFirstPlaylist();

	// 0, or 1 once the console's input could not be read to its end.
	int ExitStatus() const { return fExitStatus.load(); }

	PlayerController& Controller() { return fController; }
	Console& PlayerConsole() { return *fConsole; }

	// BApplication hooks
	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

private:
	void _Start();
	void _ConsoleEnded(ConsoleSession::End end);
	void _CheckWindows();

	PlayerOptions fOptions;
	int fInput;
	int32 fFirstPlaylist = -1;
	PlayerController fController;
	AddOnLoader fLoader;
	std::unique_ptr<Console> fConsole;
	std::unique_ptr<WindowCommands> fWindowCommands;
	std::unique_ptr<ConsoleSession> fSession;
	std::unique_ptr<BMessageRunner> fWindowCheck;
	std::function<void()> fBeforeReply;
	// Whether the closing of the last window has ended the player
	// (application thread).
	bool fEnding = false;
	std::atomic<int> fExitStatus{0};
};

#endif
