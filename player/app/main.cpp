// The reference player: quillmere-player [--headless] [--verbose]
// [--add-ons DIR] [--script FILE] [PATH ...]. See player/README.md.

#include "LibraryChatter.h"
#include "MediaLibrary.h"
#include "OutsideText.h"
#include "PlayerApp.h"
#include "PlayerOptions.h"
#include "PlaylistRegistry.h"

#include "display/Display.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
	PlayerOptions options;
	std::string error;
	if (!options.Parse(argc, argv, &error)) {
		std::fprintf(stderr, "quillmere-player: %s\n%s\n", error.c_str(), PlayerOptions::Usage());
		return 2;
	}
	if (options.help) {
		std::printf("%s\n", PlayerOptions::Usage());
		return 0;
	}
	// Before any thread starts: the filter is a process of its own.
	LibraryChatter chatter;
	if (!options.verbose)
		chatter.Start();

	int input = STDIN_FILENO;
	if (!options.script.empty()) {
		// Opened without blocking (a named pipe without a writer would hold
		// the open for ever) and checked on the opened descriptor: only a
		// regular file is read, as with every other input.
		input = open(options.script.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
		struct stat status;
		const char* why = nullptr;
		if (input < 0)
			why = std::strerror(errno);
		else if (fstat(input, &status) != 0)
			why = std::strerror(errno);
		else if (S_ISDIR(status.st_mode))
			why = "is a folder";
		else if (!S_ISREG(status.st_mode))
			why = "not a regular file";
		else if (fcntl(input, F_SETFL, fcntl(input, F_GETFL) & ~O_NONBLOCK) != 0)
			why = std::strerror(errno);
		if (why != nullptr) {
			if (input >= 0)
				close(input);
			std::fprintf(stderr, "quillmere-player: cannot open script %s: %s\n",
			             EscapedText(options.script).c_str(), why);
			chatter.Flush();
			return 1;
		}
	}
	if (options.headless)
		kit::Display::UseHeadless();

	// The audio output comes up on this thread before any window exists;
	// headless runs (tests, scripts) play on the clock.
	MediaLibrary media;
	media.SetProgressInPlace(chatter.StandardErrorIsTerminal());
	if (!options.headless) {
		std::string why;
		if (!media.OpenOutput(&why))
			std::fprintf(stderr, "quillmere-player: %s; playing on the clock\n", why.c_str());
	}
	int status = 0;
	{
		PlayerApp application(options, input);
		// A reply comes after what the player said on standard error while
		// running its command, as it would without the filter.
		application.SetBeforeReply([&chatter]() { chatter.Flush(); });
		media.AttachTo(application.PlayerConsole());
		application.MakeFirstPlaylist();
		application.PostMessage(PlayerApp::kMsgStart);
		application.Run();
		status = application.ExitStatus();
	}
	// A load still going is abandoned after the file it is reading.
	media.StopLoading();
	PlaylistRegistry::Default().DeleteAll();
	media.CloseOutput();
	if (input != STDIN_FILENO)
		close(input);
	chatter.Flush();
	return status;
}
