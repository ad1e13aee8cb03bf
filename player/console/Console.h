#ifndef PLAYER_CONSOLE_H
#define PLAYER_CONSOLE_H

#include "ConsoleLine.h"
#include "FileLoadResult.h"

#include <Messenger.h>
#include <PlaylistPtr.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class PlayerController;

// The player's console: one command per line, each answered by zero or more
// lines and then "ok" or "error: MESSAGE". A bad command is an error reply,
// never a crash. The playlist commands live here; other command sets (the
// windows and input) add theirs with AddCommand. player/README.md lists the
// commands and their output.
//
// Threads: Execute is called by one thread at a time (the console thread);
// Interrupt and AddInBackground may be called from any thread; SetFileLoader
// before any of them.
class Console
{
public:
	// Told the result of one load, once, on whatever thread ended it.
	typedef std::function<void(const FileLoadResult& result)> FileLoadDone;
	// Starts adding the audio files named by a path (a file, a folder, a
	// playlist file) to the playlist, and returns at once; done follows. A
	// result with no IDs has the reason as its first problem.
	typedef std::function<void(const PlaylistPtr& playlist, const std::string& path,
	                           FileLoadDone done)>
	    FileLoader;
	// A command: reads its arguments from the line, appends its output
	// lines to *output; false (with line.Fail) for an error.
	typedef std::function<bool(ConsoleLine& line, std::string* output)> Command;

	enum Outcome
	{
		kContinue,
		kQuit
	};

	enum
	{
		// Sent to the application, which replies once it has destroyed every
		// add-on instance.
		kMsgUnloadAddOns = 'QPul'
	};

	// application: where `unload` is sent (an invalid messenger makes it an
	// error).
	Console(PlayerController* controller, const BMessenger& application);

	// How a command may be run. kNeedsNoWindow: it works on the player's own
	// state and waits for no window, application or load, so that a run of
	// such lines already read may be taken as one batch (ExecuteBatch).
	enum Kind
	{
		kNeedsNoWindow,
		kWaits
	};

	void AddCommand(const std::string& name, const std::string& usage, Command command,
	                Kind kind = kWaits);
	void SetFileLoader(FileLoader loader) { fLoader = std::move(loader); }

	// Starts adding a path's files to the playlist as `add` does, without
	// waiting; `wait-files` waits for it. False, with the reason in *error,
	// when there is no such playlist or no loader.
	bool AddInBackground(int32 playlist, const std::string& path, FileLoadDone done,
	                     std::string* error);

	// Runs one line and leaves the whole reply, every line ending in a
	// newline, in *reply. Blank lines and lines starting with '#' are not
	// commands and give no reply.
	Outcome Execute(const std::string& line, std::string* reply);
	// True when the line may join a batch: a command that needs no window,
	// a blank line or a comment.
	bool TakesInBatch(const std::string& line) const;
	// Runs lines that each TakesInBatch, in order, and leaves their replies
	// one after the other in *reply, each exactly as Execute gives it. A run
	// of `entry` lines on one playlist is appended in one go, so that a
	// window on it is told once about the whole run.
	void ExecuteBatch(const std::vector<std::string>& lines, std::string* reply);
	// Ends a running `wait`, `wait-files` or `add` now, and every later one
	// at once.
	void Interrupt();

private:
	struct Entry
	{
		std::string usage;
		Command command;
		Kind kind;
	};

	// Appends the run of `entry` lines for one playlist that starts at
	// lines[first], and leaves their replies in *reply; returns how many
	// lines it took (0 when lines[first] does not start such a run, or the
	// playlist is gone: the line is then run on its own).
	size_t _AppendEntryRun(const std::vector<std::string>& lines, size_t first, std::string* reply);

	void _AddPlaylistCommands();
	void _AddPlaybackCommands();

	bool _Playlists(ConsoleLine& line, std::string* output);
	bool _New(ConsoleLine& line, std::string* output);
	bool _Delete(ConsoleLine& line, std::string* output);
	bool _List(ConsoleLine& line, std::string* output);
	bool _Add(ConsoleLine& line, std::string* output);
	bool _Entry(ConsoleLine& line, std::string* output);
	bool _Insert(ConsoleLine& line, std::string* output);
	bool _Remove(ConsoleLine& line, std::string* output);
	bool _Rename(ConsoleLine& line, std::string* output);
	bool _Clear(ConsoleLine& line, std::string* output);
	bool _Sort(ConsoleLine& line, std::string* output);
	bool _SortPath(ConsoleLine& line, std::string* output);
	bool _Shuffle(ConsoleLine& line, std::string* output);
	bool _Play(ConsoleLine& line, std::string* output);
	bool _Pause(ConsoleLine& line, std::string* output);
	bool _Next(ConsoleLine& line, std::string* output);
	bool _Prev(ConsoleLine& line, std::string* output);
	bool _Seek(ConsoleLine& line, std::string* output);
	bool _Volume(ConsoleLine& line, std::string* output);
	bool _Edit(ConsoleLine& line, std::string* output);
	bool _Wait(ConsoleLine& line, std::string* output);
	bool _WaitFiles(ConsoleLine& line, std::string* output);
	bool _Unload(ConsoleLine& line, std::string* output);
	bool _Help(ConsoleLine& line, std::string* output);
	bool _Sync(ConsoleLine& line, std::string* output);

	bool _AddVirtual(ConsoleLine& line, int32 index, std::string* output);
	// Starts the load, counted until its done has run.
	void _StartLoad(const PlaylistPtr& playlist, const std::string& path, FileLoadDone done);

	// What the waiting commands wait for. Shared with the loads' done
	// callbacks, which may run after the console is gone.
	struct WaitState
	{
		std::mutex lock;
		std::condition_variable changed;
		bool interrupted = false;
		int32 loading = 0; // loads started and not yet done
	};

	PlayerController* fController;
	BMessenger fApplication;
	FileLoader fLoader;
	std::map<std::string, Entry> fCommands;
	std::shared_ptr<WaitState> fWait;
};

#endif
