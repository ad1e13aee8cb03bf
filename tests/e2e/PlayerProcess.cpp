/*
 * Runs the player as a child process and talks to it line by line through its standard input and
 * output. The Start functions set up the descriptors, arguments and environment and fork; Send
 * writes a command, and ReadReply collects lines up to a final one. Replies carry no tag, so they
 * have to be read in the order the commands were sent, one ReadReply for each Send. Output enters
 * fBuffer through _Pump alone, whether a reply or the exit is being waited for, and _ReadLine and
 * RemainingOutput take it out. Standard error goes to a temporary file instead, which can be read
 * while the player runs.
 */
#include "PlayerProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

// Limits a whole reply, not each of its lines.
const std::chrono::seconds kReplyWatchdog(30);

// Creates an empty file and returns its name; the caller has to unlink it.
std::string TemporaryPath(const char* what)
{
	const char* base = std::getenv("TMPDIR");
	std::string path =
	    std::string(base != nullptr ? base : "/tmp") + "/quillmere-e2e-" + what + "-XXXXXX";
	// mkstemp overwrites the X's in place, so it needs a writable, null-terminated copy.
	std::vector<char> buffer(path.begin(), path.end());
	buffer.push_back('\0');
	int fd = mkstemp(buffer.data());
	if (fd >= 0)
		close(fd);
	return buffer.data();
}

// Tells where a reply ends: "ok" must be the whole line, while "error: " only has to begin it.
bool IsFinalLine(const std::string& line)
{
	return line == "ok" || line.rfind("error: ", 0) == 0;
}

} // namespace

PlayerProcess::PlayerProcess() : fErrorPath(TemporaryPath("stderr"))
{
}

PlayerProcess::~PlayerProcess()
{
	// fPid is positive only while the child has not been waited for, so a player that WaitForExit
	// has collected is not killed again. The kill comes before the join because the copying thread
	// ends only when the player's side of the terminal is closed.
	if (fPid > 0) {
		kill(fPid, SIGKILL);
		waitpid(fPid, nullptr, 0);
	}
	// Its terminal's last writer is gone: the copy ends.
	if (fErrorCopier.joinable())
		fErrorCopier.join();
	if (fInput >= 0)
		close(fInput);
	if (fOutput >= 0)
		close(fOutput);
	unlink(fErrorPath.c_str());
}

std::string PlayerProcess::BuildDir()
{
	const char* dir = std::getenv("QM_BUILD_DIR");
	return dir != nullptr ? dir : ".";
}

std::string PlayerProcess::PlayerPath()
{
	return BuildDir() + "/bin/quillmere-player";
}

std::string PlayerProcess::AddOnsDir()
{
	return BuildDir() + "/add-ons";
}

bool PlayerProcess::HasEditorAddOn()
{
	struct stat status;
	return stat((AddOnsDir() + "/quillmere.so").c_str(), &status) == 0;
}

std::string PlayerProcess::TestAddOnsDir(const char* which)
{
	return BuildDir() + "/tests/host/addons/" + which;
}

// Entries of `environment` have the form NAME=value and replace inherited variables of the same
// name. A true result means that the fork worked; a program that cannot be executed shows up later
// as exit status 127.
bool PlayerProcess::Start(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment)
{
	int input[2], output[2];
	// Close-on-exec keeps the parent's pipe ends out of the child. If the player held a write end
	// of its own input, closing the test's end would never give it an end of file.
	if (pipe2(output, O_CLOEXEC) != 0)
		return false;
	if (fTerminalInput) {
		// The player reads the terminal's side, the test writes to the
		// master's; without echo nothing piles up unread on the master.
		input[1] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
		if (input[1] < 0 || grantpt(input[1]) != 0 || unlockpt(input[1]) != 0)
			return false;
		input[0] = open(ptsname(input[1]), O_RDWR | O_NOCTTY | O_CLOEXEC);
		if (input[0] < 0)
			return false;
		termios settings;
		if (tcgetattr(input[0], &settings) == 0) {
			settings.c_lflag &= ~tcflag_t(ECHO | ECHONL);
			tcsetattr(input[0], TCSANOW, &settings);
		}
	} else if (pipe2(input, O_CLOEXEC) != 0)
		return false;
	// No O_CREAT is needed, since the constructor has made the file; truncating drops what an
	// earlier start left there.
	int errors = open(fErrorPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
	if (fTerminalErrors) {
		// The player writes to a terminal; a thread copies what it shows
		// into the error file, raw, until the player has ended.
		int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
		if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
			return false;
		int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
		if (terminal < 0)
			return false;
		termios raw;
		if (tcgetattr(terminal, &raw) == 0) {
			// Without raw mode the terminal would turn each "\n" into "\r\n" in the copy.
			cfmakeraw(&raw);
			tcsetattr(terminal, TCSANOW, &raw);
		}
		// The thread takes over the master and the error file and closes both itself. `errors` is
		// captured by value, because it is set to the terminal's side right after.
		fErrorCopier = std::thread([master, file = errors]() {
			char buffer[4096];
			for (;;) {
				ssize_t got = read(master, buffer, sizeof(buffer));
				if (got < 0 && errno == EINTR)
					continue;
				// On Linux, reading a master whose other side has no open descriptor left fails
				// with EIO, which ends the copy here.
				if (got <= 0)
					break;
				(void)!write(file, buffer, size_t(got));
			}
			close(file);
			close(master);
		});
		errors = terminal;
	}
	std::string program = PlayerPath();
	std::vector<std::string> words = {program};
	words.insert(words.end(), arguments.begin(), arguments.end());
	std::vector<char*> argv;
	// argv points into the strings of `words`, which must not change or move before the exec; envp
	// depends on `settings` in the same way.
	for (std::string& word : words)
		argv.push_back(word.data());
	argv.push_back(nullptr);
	// The environment is made before the fork: the child only calls exec.
	std::vector<std::string> settings = environment;
	for (char** variable = environ; *variable != nullptr; variable++) {
		const std::string setting = *variable;
		// The name keeps its "=", so that only whole names match: an inherited "SDL_AUDIODRIVER=x"
		// gives "SDL_AUDIODRIVER=" and yields to "SDL_AUDIODRIVER=dummy", while a variable with a
		// longer name stays.
		const std::string name = setting.substr(0, setting.find('=') + 1);
		bool replaced = false;
		for (const std::string& own : environment)
			replaced = replaced || own.compare(0, name.size(), name) == 0;
		if (!replaced)
			settings.push_back(setting);
	}
	std::vector<char*> envp;
	for (std::string& setting : settings)
		envp.push_back(setting.data());
	envp.push_back(nullptr);

	fPid = fork();
	if (fPid == 0) {
		// The copies made by dup2 do not have close-on-exec set, so these three stay open in the
		// player while the originals close.
		dup2(input[0], STDIN_FILENO);
		dup2(output[1], STDOUT_FILENO);
		dup2(errors, STDERR_FILENO);
		execve(program.c_str(), argv.data(), envp.data());
		// _exit skips the exit handlers and stdio buffers that the child has inherited from the
		// test.
		_exit(127);
	}
	// The parent must drop the child's ends: while it held output[1] open, reading the output
	// would never reach its end, and an open terminal would keep the error copier running.
	close(input[0]);
	close(output[1]);
	close(errors);
	fInput = input[1];
	fOutput = output[0];
	// A player that ended must not kill the test with SIGPIPE.
	signal(SIGPIPE, SIG_IGN);
	return fPid > 0;
}

bool PlayerProcess::StartHeadless(const std::string& addOns, const std::vector<std::string>& extra)
{
	std::vector<std::string> arguments = {"--headless", "--add-ons", addOns};
	arguments.insert(arguments.end(), extra.begin(), extra.end());
	return Start(arguments);
}

bool PlayerProcess::StartOnDesktop(const std::string& addOns, const std::vector<std::string>& extra)
{
	std::vector<std::string> arguments = {"--add-ons", addOns};
	arguments.insert(arguments.end(), extra.begin(), extra.end());
	return Start(arguments, {"SDL_AUDIODRIVER=dummy"});
}

bool PlayerProcess::StartWithAudioOutput(const std::string& addOns,
                                         const std::vector<std::string>& extra)
{
	std::vector<std::string> arguments = {"--add-ons", addOns};
	arguments.insert(arguments.end(), extra.begin(), extra.end());
	return Start(arguments, {"QM_HEADLESS=1", "SDL_AUDIODRIVER=alsa"});
}

std::string PlayerProcess::Command(const std::string& line)
{
	Send(line);
	return ReadReply();
}

void PlayerProcess::Send(const std::string& line)
{
	std::string text = line + "\n";
	EXPECT_EQ(ssize_t(text.size()), write(fInput, text.data(), text.size()))
	    << "cannot send '" << line << "'";
}

std::string PlayerProcess::ReadReply()
{
	auto deadline = std::chrono::steady_clock::now() + kReplyWatchdog;
	std::string reply;
	std::string line;
	// The lines of a reply are joined with "\n" and the final line is kept, so a caller finds "ok"
	// as the last two characters.
	while (_ReadLine(&line, deadline)) {
		reply += (reply.empty() ? "" : "\n") + line;
		if (IsFinalLine(line))
			return reply;
	}
	ADD_FAILURE() << "watchdog or end of output before a final line; got: " << reply
	              << "\nstandard error: " << ErrorOutput();
	return "";
}

void PlayerProcess::CloseInput()
{
	if (fInput >= 0)
		close(fInput);
	// Keeps the destructor from closing the descriptor a second time.
	fInput = -1;
}

// Returns the exit status, or 128 plus the signal number: a player ended by SIGKILL (9) gives 137.
// The result is -1 when the watchdog runs out or there is no child to wait for. Output that
// arrives meanwhile stays in fBuffer for RemainingOutput.
int PlayerProcess::WaitForExit(std::chrono::seconds watchdog)
{
	auto deadline = std::chrono::steady_clock::now() + watchdog;
	while (fPid > 0) {
		int status = 0;
		if (waitpid(fPid, &status, WNOHANG) == fPid) {
			fPid = -1;
			// What the player's filter passed on last is in the file once
			// the filter, the terminal's last writer, has ended.
			if (fErrorCopier.joinable())
				fErrorCopier.join();
			return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
		}
		if (std::chrono::steady_clock::now() > deadline) {
			ADD_FAILURE() << "watchdog: the player did not end; standard error: " << ErrorOutput();
			kill(fPid, SIGKILL);
			waitpid(fPid, nullptr, 0);
			fPid = -1;
			return -1;
		}
		// Keep the output pipe drained so the player never blocks on it.
		if (!_Pump(std::chrono::milliseconds(20)))
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return -1;
}

std::string PlayerProcess::RemainingOutput()
{
	// The pipe can still hold output after the player has exited, so this reads on to its end, for
	// five seconds at most.
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (!fOutputEnded && std::chrono::steady_clock::now() < deadline)
		_Pump(std::chrono::milliseconds(50));
	std::string all;
	all.swap(fBuffer);
	return all;
}

std::string PlayerProcess::ErrorOutput() const
{
	std::ifstream file(fErrorPath);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

// Searches the whole file each time, so text written before the call counts too.
bool PlayerProcess::WaitForError(const std::string& text, std::chrono::seconds watchdog)
{
	auto deadline = std::chrono::steady_clock::now() + watchdog;
	while (ErrorOutput().find(text) == std::string::npos) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return true;
}

std::string PlayerProcess::RunScript(const std::vector<std::string>& lines,
                                     const std::vector<std::string>& arguments, int* status,
                                     std::string* errors)
{
	std::string path = TemporaryPath("script");
	{
		// The inner block closes the stream, so the script is completely on disk before the player
		// starts.
		std::ofstream script(path);
		for (const std::string& line : lines)
			script << line << "\n";
	}
	PlayerProcess player;
	std::vector<std::string> all = arguments;
	all.push_back("--script");
	all.push_back(path);
	std::string output;
	if (player.Start(all)) {
		player.CloseInput();
		*status = player.WaitForExit();
		output = player.RemainingOutput();
	} else {
		*status = -1;
	}
	if (errors != nullptr)
		*errors = player.ErrorOutput();
	unlink(path.c_str());
	return output;
}

bool PlayerProcess::_ReadLine(std::string* line, std::chrono::steady_clock::time_point deadline)
{
	while (true) {
		// The buffer is searched before the deadline and the end of output are checked, so
		// complete lines that have already arrived are still handed out after either. An
		// unfinished line stays in fBuffer.
		size_t newline = fBuffer.find('\n');
		if (newline != std::string::npos) {
			*line = fBuffer.substr(0, newline);
			fBuffer.erase(0, newline + 1);
			return true;
		}
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
		    deadline - std::chrono::steady_clock::now());
		if (fOutputEnded || left.count() <= 0)
			return false;
		_Pump(left);
	}
}

// Does at most one read, and returns true only if it added bytes. False means either a timeout or
// the end of output; fOutputEnded tells them apart.
bool PlayerProcess::_Pump(std::chrono::milliseconds timeout)
{
	if (fOutputEnded)
		return false;
	pollfd fd = {fOutput, POLLIN, 0};
	// A closed pipe also wakes poll; the read then returns 0 and marks the end.
	if (poll(&fd, 1, int(timeout.count())) <= 0)
		return false;
	char chunk[4096];
	ssize_t got = read(fOutput, chunk, sizeof(chunk));
	if (got <= 0) {
		fOutputEnded = true;
		return false;
	}
	fBuffer.append(chunk, size_t(got));
	return true;
}

double PlayerProcess::CpuSeconds() const
{
	// Fields 14 and 15 of /proc/PID/stat, in clock ticks; the command name
	// before them is in parentheses and may hold spaces.
	std::ifstream stat("/proc/" + std::to_string(fPid) + "/stat");
	std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
	// The name may itself contain ")", so the last one is what ends it.
	const size_t close = text.rfind(')');
	if (close == std::string::npos)
		return -1;
	// Skipping ") " leaves field 3 as the first word, which is why the count starts at 3.
	std::istringstream fields(text.substr(close + 2));
	std::string field;
	unsigned long long user = 0, system = 0;
	for (int i = 3; i <= 15 && fields >> field; i++) {
		if (i == 14)
			user = std::stoull(field);
		if (i == 15)
			system = std::stoull(field);
	}
	// With 100 ticks a second, 30 user and 20 system ticks make 0.5 seconds.
	return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
