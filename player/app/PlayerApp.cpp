#include "PlayerApp.h"

#include "DemoPlaylist.h"
#include "OutsideText.h"
#include "Playlist.h"
#include "PlaylistRegistry.h"

#include <MessageRunner.h>
#include <Window.h>

#include "app/WindowCount.h"
#include "display/Display.h"

#include <unistd.h>

#include <cstdio>

namespace {

// How often the application looks whether its last window has gone: often
// enough that the player ends at once for the user, at a cost of nothing.
const bigtime_t kWindowCheckInterval = 50000;

bool OnTheDesktop()
{
	return !kit::Display::Current()->IsHeadless();
}

// One line on standard error, naming the path given when the problem does
// not (an entry of a playlist file).
void ReportProblem(const std::string& path, const std::string& problem)
{
	std::string what = problem.find(path) == std::string::npos ? path + ": " + problem : problem;
	std::fprintf(stderr, "quillmere-player: %s\n", EscapedText(what).c_str());
}

} // namespace

PlayerApp::PlayerApp(const PlayerOptions& options, int inputFd)
    : BApplication("application/x-vnd.Quillmere-Player"), fOptions(options), fInput(inputFd),
      fLoader(&fController), fConsole(std::make_unique<Console>(&fController, BMessenger(this))),
      fWindowCommands(std::make_unique<WindowCommands>(*fConsole))
{
}

PlayerApp::~PlayerApp()
{
	fWindowCheck.reset();
	if (fSession)
		fSession->Stop();
}

void PlayerApp::MakeFirstPlaylist()
{
	if (fOptions.paths.empty()) {
		PlaylistPtr demo = PlaylistRegistry::Default().Create("Demo");
		PlaylistRegistry::Cast(demo)->AddEntries(DemoPlaylistEntries());
		fFirstPlaylist = PlaylistRegistry::Cast(demo)->ID();
		return;
	}
	PlaylistPtr files = PlaylistRegistry::Default().Create("Files");
	fFirstPlaylist = PlaylistRegistry::Cast(files)->ID();
	// The files are read in the background while the player starts; what
	// could not be added is told on standard error, a line each, once its
	// path is read.
	for (const std::string& path : fOptions.paths) {
		std::string error;
		bool started = fConsole->AddInBackground(
		    fFirstPlaylist, path,
		    [path, verbose = fOptions.verbose](const FileLoadResult& result) {
			    for (const std::string& problem : result.problems)
				    ReportProblem(path, problem);
			    // What was passed over, in one line, each named with --verbose.
			    if (verbose) {
				    for (const std::string& skipped : result.skipped)
					    ReportProblem(path, skipped);
			    }
			    if (!result.skippedSummary.empty())
				    ReportProblem(path, result.skippedSummary);
		    },
		    &error);
		if (!started)
			ReportProblem(path, error);
	}
}

void PlayerApp::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kMsgStart:
		_Start();
		break;
	case Console::kMsgUnloadAddOns: {
		fLoader.DestroyAll();
		BMessage reply(B_REPLY);
		message->SendReply(&reply);
		break;
	}
	case kit::kMsgSyncWindow: {
		// Everything queued for the application before this has run.
		BMessage reply(B_REPLY);
		message->SendReply(&reply);
		break;
	}
	case kMsgCheckWindows:
		_CheckWindows();
		break;
	default:
		BApplication::MessageReceived(message);
		break;
	}
}

bool PlayerApp::QuitRequested()
{
	// The add-ons go first, on this thread with the application locked;
	// their watchers close the windows they opened.
	fLoader.DestroyAll();
	return BApplication::QuitRequested();
}

void PlayerApp::_Start()
{
	fLoader.LoadFolder(fOptions.addOnFolder.empty() ? AddOnLoader::DefaultFolder()
	                                                : fOptions.addOnFolder);
	if (fFirstPlaylist >= 0)
		fController.OpenEditor(fFirstPlaylist);

	fSession = std::make_unique<ConsoleSession>(
	    *fConsole, fInput, stdout, [this](ConsoleSession::End end) { _ConsoleEnded(end); });
	fSession->SetBeforeReply(fBeforeReply);
	fSession->Start();

	// On the desktop the player ends, as any desktop program does, when the
	// user closes its last window, whether or not a terminal started it.
	if (OnTheDesktop()) {
		BMessage check(kMsgCheckWindows);
		fWindowCheck =
		    std::make_unique<BMessageRunner>(BMessenger(this), &check, kWindowCheckInterval);
	}
}

// On the console thread.
void PlayerApp::_ConsoleEnded(ConsoleSession::End end)
{
	if (end == ConsoleSession::kInputError) {
		std::string input =
		    fOptions.script.empty() ? "standard input" : "script " + fOptions.script;
		std::fprintf(stderr, "quillmere-player: cannot read %s: %s\n", EscapedText(input).c_str(),
		             fSession->InputError().c_str());
		fExitStatus = 1;
	}
	// On the desktop, standard input that is not a terminal may end at once
	// (a launcher gives /dev/null); the windows decide when the player ends.
	bool windowsDecide = end == ConsoleSession::kEndOfInput && fOptions.script.empty() &&
	                     OnTheDesktop() && !isatty(STDIN_FILENO);
	if (!windowsDecide)
		BMessenger(this).SendMessage(B_QUIT_REQUESTED);
}

void PlayerApp::_CheckWindows()
{
	// Until a window has opened (the add-ons may open none) the console
	// alone decides.
	if (CountWindows() > 0 || kit::WindowsEverOpened() == 0 || fEnding)
		return;
	fEnding = true;
	std::fprintf(stderr, "quillmere-player: the last window was closed; quitting\n");
	PostMessage(B_QUIT_REQUESTED);
}
