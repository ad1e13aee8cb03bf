#ifndef TESTS_E2E_PLAYER_PROCESS_H
#define TESTS_E2E_PLAYER_PROCESS_H

// Runs bin/quillmere-player of the build being tested as a child process
// and talks to its console: commands go to its standard input, replies are
// read from its standard output up to their final "ok" or "error: ..."
// line, and its standard error is collected in a file. Every wait has a
// watchdog, so a player that hangs fails the test instead of stalling it.
//
// Threads: one test thread uses a process.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

class PlayerProcess
{
public:
	PlayerProcess();
	~PlayerProcess();

	// The build's folders (from QM_BUILD_DIR).
	static std::string BuildDir();
	static std::string PlayerPath();
	// The build's add-ons folder, with the Quillmere add-on.
	static std::string AddOnsDir();
	// Whether the build made the add-on (the tests of the editor in the
	// player skip when it did not).
	static bool HasEditorAddOn();
	// A folder with the test add-on that reports its life on standard error.
	static std::string TestAddOnsDir(const char* which = "good");

	// Whether the next Start gives the player a terminal for its standard
	// input (a pseudo-terminal without echo, as when a user starts it from
	// a shell) instead of a pipe.
	void UseTerminalInput(bool terminal) { fTerminalInput = terminal; }
	// Whether the next Start gives the player a terminal for its standard
	// error (what it writes there is still what ErrorOutput gives, the
	// terminal's line discipline aside: no translation of newlines).
	void UseTerminalErrors(bool terminal) { fTerminalErrors = terminal; }

	// Starts the player with these arguments (after the program name), in
	// the test's environment with these "NAME=VALUE" settings added or
	// replaced.
	bool Start(const std::vector<std::string>& arguments,
	           const std::vector<std::string>& environment = {});
	// --headless --add-ons FOLDER, then the extra arguments.
	bool StartHeadless(const std::string& addOns, const std::vector<std::string>& extra = {});
	// --add-ons FOLDER, then the extra arguments, on the desktop DISPLAY
	// names, with SDL's dummy audio driver: its output opens and plays
	// nothing, so no sound device is needed and none is used.
	bool StartOnDesktop(const std::string& addOns, const std::vector<std::string>& extra = {});

	// --add-ons FOLDER, then the extra arguments, on the headless display but
	// with the default audio output (the tests' ALSA null device, see
	// cmake/QmTest.cmake), so that files play through SDL's real audio path.
	bool StartWithAudioOutput(const std::string& addOns,
	                          const std::vector<std::string>& extra = {});

	// Sends one command and returns its whole reply, lines joined with
	// newlines; "" (and a test failure) when the watchdog fires or the
	// player ends first.
	std::string Command(const std::string& line);
	void Send(const std::string& line);
	std::string ReadReply();

	// The player's process ID while it runs.
	pid_t Pid() const { return fPid; }
	// The processor time the player has used so far, user and system, in
	// seconds; negative when it cannot be read.
	double CpuSeconds() const;

	// Closes the player's standard input.
	void CloseInput();
	// Waits for the player to end; its exit status, or -1 when the watchdog
	// fired (the player is then killed).
	int WaitForExit(std::chrono::seconds watchdog = std::chrono::seconds(30));
	// Everything the player wrote to standard output that no reply took.
	std::string RemainingOutput();
	// What the player wrote to standard error so far.
	std::string ErrorOutput() const;
	// Waits until standard error holds the text (watchdog: false).
	bool WaitForError(const std::string& text,
	                  std::chrono::seconds watchdog = std::chrono::seconds(20));

	// Runs a whole script with --script and returns its standard output;
	// *status gets the exit status.
	static std::string RunScript(const std::vector<std::string>& lines,
	                             const std::vector<std::string>& arguments, int* status,
	                             std::string* errors = nullptr);

private:
	bool _ReadLine(std::string* line, std::chrono::steady_clock::time_point deadline);
	// Reads what the player has written so far into the buffer; false when
	// nothing came within the timeout.
	bool _Pump(std::chrono::milliseconds timeout);

	pid_t fPid = -1;
	int fInput = -1;
	int fOutput = -1;
	std::string fErrorPath;
	std::string fBuffer;
	bool fOutputEnded = false;
	bool fTerminalInput = false;
	bool fTerminalErrors = false;
	// Copies the terminal's output into the error file while the player runs.
	std::thread fErrorCopier;
};

#endif
