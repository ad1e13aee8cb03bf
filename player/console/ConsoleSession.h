#ifndef PLAYER_CONSOLE_SESSION_H
#define PLAYER_CONSOLE_SESSION_H

#include <cstdio>
#include <functional>
#include <string>
#include <thread>

class Console;

// Feeds a console from a file descriptor (standard input or a script) on a
// thread of its own and writes each reply, flushed, to an output stream. A
// line that waits for something (`sync`, `wait`, a window command) is run
// on its own and answered before the next is read. Lines that need no
// window and are already there to read (a script, a paste) are run as one
// batch of up to kMaxBatchLines (Console::ExecuteBatch) and their replies
// written together, in order, one reply for each line; typed lines arrive
// one at a time and are answered one at a time. It ends at `quit` or at the
// end of the input, and tells its owner which.
//
// Threads: Start and Stop are called by the owner's thread; the callback
// runs on the session thread. Stop interrupts a pending read or `wait`.
class ConsoleSession
{
public:
	enum End
	{
		kQuitCommand,
		kEndOfInput,
		kStopped,
		// The input could not be read, or held a line longer than
		// kMaxLineBytes: InputError() says why.
		kInputError
	};

	// The longest command line read; a longer one is answered with an error
	// and ends the input (a script of /dev/zero would otherwise grow the
	// buffer without end).
	static constexpr size_t kMaxLineBytes = 16 * 1024 * 1024;
	// The most lines run as one batch.
	static constexpr size_t kMaxBatchLines = 4096;

	// The session reads fd but does not close it.
	ConsoleSession(Console& console, int fd, FILE* output, std::function<void(End)> ended);
	~ConsoleSession();

	// Called on the session's thread before each reply is written (before
	// Start): the player makes sure there that what it wrote to standard
	// error while running the command is out before the reply.
	void SetBeforeReply(std::function<void()> beforeReply)
	{
		fBeforeReply = std::move(beforeReply);
	}

	void Start();
	void Stop();
	// Why the input ended with kInputError, one line; valid once ended.
	const std::string& InputError() const { return fInputError; }

private:
	void _Run();
	// Writes a reply and flushes it.
	void _Reply(const std::string& reply);
	// The next line: false at the end of the input, on an error, or when
	// stopped. Without wait, only a line that can be had without waiting
	// for input: false when none is there yet (a line too long, the end, an
	// error or a stop is then left to the next call that waits).
	bool _ReadLine(std::string* line, bool wait);
	// The line from fStart to end, then skip bytes (its newline) passed over.
	bool _TakeLine(size_t end, size_t skip, std::string* line);
	// Answers a line longer than kMaxLineBytes and ends the input: false.
	bool _RefuseLongLine();

	Console& fConsole;
	int fInput;
	FILE* fOutput;
	std::function<void(End)> fEnded;
	std::function<void()> fBeforeReply;
	std::thread fThread;
	int fStopPipe[2] = {-1, -1};
	std::string fBuffer;
	size_t fStart = 0;   // where the next line starts in fBuffer
	size_t fScanned = 0; // fBuffer up to here holds no newline after fStart
	bool fFirstLine = true;
	bool fEndOfInput = false;
	std::string fInputError;
};

#endif
