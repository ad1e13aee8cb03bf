#include "LibraryChatter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A line the filter answers instead of passing on.
const char kFlushMarker[] = "\x01quillmere-player flush";
const char* const kChatterPrefixes[] = {
    "ALSA lib ",       // the sound library's configuration search
    "Note: ",          // the MP3 decoder: resyncing, illegal headers
    "Warning: ",       // the MP3 decoder
    "[src/libmpg123/", // the MP3 decoder's source-located warnings
};

void WriteAll(int fd, const char* data, size_t size)
{
	while (size > 0) {
		ssize_t written = write(fd, data, size);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return;
		data += written;
		size -= size_t(written);
	}
}

// The filter process: reads the player's standard error until every writer
// has closed it (the player has ended), passing lines on.
[[noreturn]] void Filter(int input, int output, int ack)
{
	// The terminal's interrupt ends the player; the filter still passes on
	// what the player wrote until then.
	signal(SIGINT, SIG_IGN);
	signal(SIGQUIT, SIG_IGN);
	signal(SIGTERM, SIG_IGN);
	std::string pending;
	char buffer[4096];
	for (;;) {
		ssize_t count = read(input, buffer, sizeof(buffer));
		if (count < 0 && errno == EINTR)
			continue;
		if (count <= 0)
			break;
		pending.append(buffer, size_t(count));
		size_t start = 0;
		for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
			std::string line = pending.substr(start, end - start);
			if (line == kFlushMarker)
				WriteAll(ack, "!", 1);
			else if (!LibraryChatter::IsChatter(line))
				WriteAll(output, pending.data() + start, end - start + 1);
		}
		pending.erase(0, start);
		// A line redrawn in place ("\rread 5 of 10 files") has no newline
		// until the last time: it goes out as it comes, so that a terminal
		// shows each redraw. The libraries' lines never start so.
		if (!pending.empty() && pending[0] == '\r') {
			WriteAll(output, pending.data(), pending.size());
			pending.clear();
		}
	}
	if (!pending.empty() && !LibraryChatter::IsChatter(pending))
		WriteAll(output, pending.data(), pending.size());
	_exit(0);
}

} // namespace

bool LibraryChatter::IsChatter(const std::string& line)
{
	for (const char* prefix : kChatterPrefixes) {
		if (line.compare(0, std::strlen(prefix), prefix) == 0)
			return true;
	}
	return false;
}

bool LibraryChatter::StandardErrorIsTerminal() const
{
	return fStarted ? fTerminal : isatty(STDERR_FILENO) != 0;
}

bool LibraryChatter::Start()
{
	fTerminal = isatty(STDERR_FILENO) != 0;
	int lines[2], acks[2];
	if (pipe2(lines, O_CLOEXEC) != 0)
		return false;
	if (pipe2(acks, O_CLOEXEC) != 0) {
		close(lines[0]);
		close(lines[1]);
		return false;
	}
	int output = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
	pid_t filter = output >= 0 ? fork() : -1;
	if (filter == 0) {
		close(lines[1]);
		close(acks[0]);
		// Only the filter's own ends stay open: the player's standard input
		// and output end when the player does.
		close(STDIN_FILENO);
		close(STDOUT_FILENO);
		close(STDERR_FILENO);
		Filter(lines[0], output, acks[1]);
	}
	close(lines[0]);
	close(acks[1]);
	if (filter < 0) {
		if (output >= 0)
			close(output);
		close(lines[1]);
		close(acks[0]);
		return false;
	}
	close(output);
	dup2(lines[1], STDERR_FILENO);
	close(lines[1]);
	fAck = acks[0];
	fStarted = true;
	return true;
}

void LibraryChatter::Flush()
{
	if (fAck < 0)
		return;
	std::fflush(stderr);
	std::string marker = std::string(kFlushMarker) + "\n";
	WriteAll(STDERR_FILENO, marker.data(), marker.size());
	pollfd answer = {fAck, POLLIN, 0};
	char byte;
	if (poll(&answer, 1, 1000) == 1)
		(void)!read(fAck, &byte, 1);
}
