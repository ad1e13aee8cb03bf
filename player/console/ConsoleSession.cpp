#include "ConsoleSession.h"

#include "Console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

ConsoleSession::ConsoleSession(Console& console, int fd, FILE* output,
                               std::function<void(End)> ended)
    : fConsole(console), fInput(fd), fOutput(output), fEnded(std::move(ended))
{
	if (pipe(fStopPipe) != 0)
		fStopPipe[0] = fStopPipe[1] = -1;
}

ConsoleSession::~ConsoleSession()
{
	Stop();
	for (int fd : fStopPipe) {
		if (fd >= 0)
			close(fd);
	}
}

void ConsoleSession::Start()
{
	if (!fThread.joinable())
		fThread = std::thread(&ConsoleSession::_Run, this);
}

void ConsoleSession::Stop()
{
	if (!fThread.joinable())
		return;
	char byte = 0;
	if (fStopPipe[1] >= 0 && write(fStopPipe[1], &byte, 1) < 0) {
		// The pipe is only a wake-up; the interrupt below still ends a wait.
	}
	fConsole.Interrupt();
	fThread.join();
}

void ConsoleSession::_Run()
{
	std::string line;
	End end = kEndOfInput;
	while (true) {
		if (!_ReadLine(&line)) {
			end = fEndOfInput ? kEndOfInput : kStopped;
			break;
		}
		std::string reply;
		Console::Outcome outcome = fConsole.Execute(line, &reply);
		if (fBeforeReply)
			fBeforeReply();
		std::fputs(reply.c_str(), fOutput);
		std::fflush(fOutput);
		if (outcome == Console::kQuit) {
			end = kQuitCommand;
			break;
		}
	}
	if (end != kStopped && fEnded)
		fEnded(end);
}

bool ConsoleSession::_ReadLine(std::string* line)
{
	while (true) {
		size_t newline = fBuffer.find('\n');
		if (newline != std::string::npos) {
			*line = fBuffer.substr(0, newline);
			fBuffer.erase(0, newline + 1);
			return true;
		}
		if (fEndOfInput) {
			if (fBuffer.empty())
				return false;
			// A last line without its newline is still a command.
			line->swap(fBuffer);
			fBuffer.clear();
			return true;
		}
		pollfd fds[2] = {{fInput, POLLIN, 0}, {fStopPipe[0], POLLIN, 0}};
		int count = poll(fds, fStopPipe[0] >= 0 ? 2 : 1, -1);
		if (count < 0) {
			if (errno == EINTR)
				continue;
			fEndOfInput = true;
			continue;
		}
		if (fStopPipe[0] >= 0 && (fds[1].revents & POLLIN) != 0)
			return false;
		char chunk[4096];
		ssize_t got = read(fInput, chunk, sizeof(chunk));
		if (got < 0 && (errno == EINTR || errno == EAGAIN))
			continue;
		if (got <= 0)
			fEndOfInput = true;
		else
			fBuffer.append(chunk, size_t(got));
	}
}
