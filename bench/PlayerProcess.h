#ifndef BENCH_PLAYER_PROCESS_H
#define BENCH_PLAYER_PROCESS_H

// The real player (bin/quillmere-player, next to this program, with the
// add-on beside it) run headless as a child process, its console on two
// pipes.
//
// Threads: used by the benchmark thread alone.

#include <sys/types.h>

#include <string>
#include <vector>

// A field of /proc/PID/status in megabytes ("VmHWM", "VmRSS"); 0 when
// there is none.
double ProcessStatusMegabytes(pid_t pid, const char* field);

class PlayerProcess
{
public:
	PlayerProcess() = default;
	// Quits the player (Quit).
	~PlayerProcess();
	PlayerProcess(const PlayerProcess&) = delete;
	PlayerProcess& operator=(const PlayerProcess&) = delete;

	// Starts the player with these arguments after --headless; false, with
	// why in *error, when the player or its add-on is missing or the player
	// ended at once.
	bool Start(const std::vector<std::string>& arguments, std::string* error);
	// Writes console lines; false when the player has gone.
	bool Send(const std::string& lines);
	// Writes console lines, each a command, and reads the console's replies
	// until every one of them has been answered; false when the player has
	// gone.
	bool Run(const std::string& lines);
	// A field of the player's /proc/PID/status in megabytes ("VmHWM").
	double StatusMegabytes(const char* field) const;
	pid_t ID() const { return fPID; }
	// Sends `quit` and waits for the player to end.
	void Quit();

private:
	// Reads the console's replies until `count` more commands have been
	// answered (lines "ok" or "error: ..."); false when the player has gone.
	bool WaitForReplies(int count);

	pid_t fPID = -1;
	int fInput = -1;  // the player's standard input
	int fOutput = -1; // its standard output
	std::string fRead;
};

#endif
