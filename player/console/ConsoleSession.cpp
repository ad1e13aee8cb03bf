#include "ConsoleSession.h"

#include "Console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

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
	bool haveLine = false; // line was read and is still to be run
	std::vector<std::string> batch;
	std::string reply;
	End end = kEndOfInput;
	while (true) {
		if (!haveLine && !_ReadLine(&line, true)) {
			end = !fInputError.empty() ? kInputError : fEndOfInput ? kEndOfInput : kStopped;
			break;
		}
		haveLine = false;
		if (!fConsole.TakesInBatch(line)) {
			Console::Outcome outcome = fConsole.Execute(line, &reply);
			_Reply(reply);
			if (outcome == Console::kQuit) {
				end = kQuitCommand;
				break;
			}
			continue;
		}
		batch.clear();
		batch.push_back(std::exchange(line, std::string()));
		while (batch.size() < kMaxBatchLines && _ReadLine(&line, false)) {
			if (!fConsole.TakesInBatch(line)) {
				haveLine = true;
				break;
			}
			batch.push_back(std::exchange(line, std::string()));
		}
		fConsole.ExecuteBatch(batch, &reply);
		_Reply(reply);
	}
	if (end != kStopped && fEnded)
		fEnded(end);
}

void ConsoleSession::_Reply(const std::string& reply)
{
	if (fBeforeReply)
		fBeforeReply();
	std::fwrite(reply.data(), 1, reply.size(), fOutput);
	std::fflush(fOutput);
}

bool ConsoleSession::_TakeLine(size_t end, size_t skip, std::string* line)
{
	line->assign(fBuffer, fStart, end - fStart);
	fStart = end + skip;
	fScanned = fStart;
	// The lines taken are dropped once they are half the buffer, so that
	// reading many short lines moves each byte a bounded number of times.
	if (fStart > fBuffer.size() / 2) {
		fBuffer.erase(0, fStart);
		fScanned -= fStart;
		fStart = 0;
	}
	if (fFirstLine && line->compare(0, 3, "\xEF\xBB\xBF") == 0)
		line->erase(0, 3);
	fFirstLine = false;
	return true;
}

bool ConsoleSession::_RefuseLongLine()
{
	fInputError = "a line is longer than " + std::to_string(kMaxLineBytes) + " bytes";
	_Reply("error: " + fInputError + "; the rest of the input is not read\n");
	return false;
}

// Each byte is looked at once for a newline, however long the line. The
// limit is on the line itself, wherever its newline falls in what one read
// brought. A call that does not wait leaves what it cannot settle at once
// (a line too long, an error, a stop) to the next call that waits.
bool ConsoleSession::_ReadLine(std::string* line, bool wait)
{
	while (true) {
		size_t newline = fBuffer.find('\n', fScanned);
		if (newline != std::string::npos) {
			if (newline - fStart > kMaxLineBytes)
				return wait && _RefuseLongLine();
			return _TakeLine(newline, 1, line);
		}
		fScanned = fBuffer.size();
		if (fBuffer.size() - fStart > kMaxLineBytes)
			return wait && _RefuseLongLine();
		if (fEndOfInput) {
			if (fStart == fBuffer.size())
				return false;
			// A last line without its newline is still a command.
			return _TakeLine(fBuffer.size(), 0, line);
		}
		pollfd fds[2] = {{fInput, POLLIN, 0}, {fStopPipe[0], POLLIN, 0}};
		const nfds_t watched = wait && fStopPipe[0] >= 0 ? 2 : 1;
		int count = poll(fds, watched, wait ? -1 : 0);
		if (!wait && (count <= 0 || (fds[0].revents & (POLLIN | POLLHUP)) == 0))
			return false;
		if (count < 0) {
			if (errno == EINTR)
				continue;
			fEndOfInput = true;
			continue;
		}
		if (watched == 2 && (fds[1].revents & POLLIN) != 0)
			return false;
		char chunk[65536];
		ssize_t got = read(fInput, chunk, sizeof(chunk));
		if (got < 0) {
			if (!wait)
				return false;
			if (errno == EINTR || errno == EAGAIN)
				continue;
			fInputError = std::strerror(errno);
			return false;
		}
		if (got == 0)
			fEndOfInput = true;
		else
			fBuffer.append(chunk, size_t(got));
	}
}
