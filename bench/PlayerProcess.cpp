#include "PlayerProcess.h"

#include <OS.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The player next to this program: bin/quillmere-player.
std::string PlayerPath()
{
	char self[4096];
	const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
	if (length <= 0)
		return "quillmere-player";
	std::string path(self, size_t(length));
	return path.substr(0, path.rfind('/') + 1) + "quillmere-player";
}

} // namespace

double ProcessStatusMegabytes(pid_t pid, const char* field)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	const size_t length = std::strlen(field);
	while (std::getline(status, line)) {
		if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
			return std::stod(line.substr(length + 1)) / 1024.0;
	}
	return 0;
}

PlayerProcess::~PlayerProcess()
{
	Quit();
}

bool PlayerProcess::Start(const std::vector<std::string>& arguments, std::string* error)
{
	const std::string player = PlayerPath();
	// The player opens its windows through the add-on it finds beside it.
	const std::string addOn = player.substr(0, player.rfind('/') + 1) + "../add-ons/quillmere.so";
	if (access(player.c_str(), X_OK) != 0) {
		*error = "no player at " + player;
		return false;
	}
	if (access(addOn.c_str(), R_OK) != 0) {
		*error = "no add-on for the player at " + addOn;
		return false;
	}
	int input[2], output[2];
	if (pipe(input) != 0)
		return false;
	if (pipe(output) != 0) {
		close(input[0]);
		close(input[1]);
		return false;
	}
	std::vector<char*> argv;
	argv.push_back(const_cast<char*>(player.c_str()));
	argv.push_back(const_cast<char*>("--headless"));
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	fPID = fork();
	if (fPID == 0) {
		dup2(input[0], STDIN_FILENO);
		dup2(output[1], STDOUT_FILENO);
		const int null = open("/dev/null", O_WRONLY);
		dup2(null, STDERR_FILENO);
		close(input[1]);
		close(output[0]);
		execv(player.c_str(), argv.data());
		_exit(127);
	}
	close(input[0]);
	close(output[1]);
	fInput = input[1];
	fOutput = output[0];
	// A player that could not start ends at once; one that runs answers.
	if (fPID < 0 || !Run("sync\n")) {
		*error = "the player did not start: " + player;
		Quit();
		return false;
	}
	return true;
}

bool PlayerProcess::Send(const std::string& lines)
{
	// A player that has gone closed the pipe: the write fails with EPIPE
	// (this program ignores SIGPIPE, BenchMain.cpp).
	return fInput >= 0 && write(fInput, lines.data(), lines.size()) == ssize_t(lines.size());
}

bool PlayerProcess::Run(const std::string& lines)
{
	return Send(lines) && WaitForReplies(int(std::count(lines.begin(), lines.end(), '\n')));
}

bool PlayerProcess::WaitForReplies(int count)
{
	while (count > 0) {
		const size_t newline = fRead.find('\n');
		if (newline == std::string::npos) {
			char chunk[4096];
			const ssize_t got = fOutput >= 0 ? read(fOutput, chunk, sizeof(chunk)) : -1;
			if (got <= 0)
				return false;
			fRead.append(chunk, size_t(got));
			continue;
		}
		const std::string line = fRead.substr(0, newline);
		fRead.erase(0, newline + 1);
		if (line == "ok" || line.rfind("error:", 0) == 0)
			count--;
	}
	return true;
}

double PlayerProcess::StatusMegabytes(const char* field) const
{
	return ProcessStatusMegabytes(fPID, field);
}

void PlayerProcess::Quit()
{
	if (fPID <= 0)
		return;
	if (!Send("quit\n"))
		kill(fPID, SIGTERM);
	close(fInput);
	fInput = -1;
	// The player's last replies are not waited for.
	close(fOutput);
	fOutput = -1;
	int status = 0;
	waitpid(fPID, &status, 0);
	fPID = -1;
}
