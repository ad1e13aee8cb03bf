#include "Console.h"

#include "OutsideText.h"
#include "PlayerController.h"
#include "Playlist.h"
#include "PlaylistRegistry.h"

#include <Application.h>
#include <Message.h>
#include <PlaylistLocker.h>
#include <Window.h>

#include "app/WindowMessengers.h"
#include "display/Display.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

const char* const kNoMediaLibrary = "file playback needs the media library, which this build lacks";

// The live playlist with that ID; false, with the message, when there is none.
bool FindPlaylist(int32 id, PlaylistPtr* handle, std::string* error)
{
	*handle = PlaylistRegistry::Default().Find(id);
	if (handle->IsValid())
		return true;
	*error = "no playlist " + std::to_string(id);
	return false;
}

// The reply of a command that succeeded: what it wrote, then "ok". Every
// field that came from outside is escaped where it was added to the output;
// what is left raw is escaped here, except the line ends.
std::string OkReply(const std::string& output)
{
	return EscapedLines(output) + "ok\n";
}

// A playlist named by the next argument, locked for the command's length.
class LockedPlaylist
{
public:
	bool Open(ConsoleLine& line)
	{
		int32 id;
		if (!line.NextInt32(&id, "playlist"))
			return false;
		fHandle = PlaylistRegistry::Default().Find(id);
		fLocker.emplace(fHandle);
		if (!fLocker->IsLocked())
			return line.Fail("no playlist " + std::to_string(id));
		return true;
	}

	Playlist* operator->() const { return PlaylistRegistry::Cast(fHandle); }

	// False with a message when the playlist has no entry with that ID.
	bool HasEntry(ConsoleLine& line, int32 id) const
	{
		if ((*this)->EntryFor(id) != nullptr)
			return true;
		return line.Fail("no entry " + std::to_string(id) + " in playlist " +
		                 std::to_string((*this)->ID()));
	}

private:
	PlaylistPtr fHandle;
	std::optional<PlaylistLocker> fLocker; // made once the playlist is known
};

std::string Format(const char* format, double value)
{
	char text[64];
	std::snprintf(text, sizeof(text), format, value);
	return text;
}

// The SECONDS NAME of `entry` and `insert`, as a virtual entry.
bool ReadVirtualEntry(ConsoleLine& line, PlaylistEntrySpec* entry)
{
	double seconds;
	std::string name;
	if (!line.NextDouble(&seconds, "seconds") || !line.Rest(&name, "name"))
		return false;
	if (seconds < 0)
		return line.Fail("a length cannot be negative");
	// Held within what an entry's 32-bit frame count can say, rather than
	// cut to it without a word.
	const double longest = PlaylistEntrySpec::MaxVirtualSeconds();
	if (!(seconds <= longest))
		return line.Fail("a length of at most " +
		                 Format("%.3f", std::floor(longest * 1000) / 1000) +
		                 " seconds can be held (an entry counts its frames in 32 bits)");
	*entry = PlaylistEntrySpec::Virtual(name, seconds);
	return true;
}

// How long `sync` waits for one looper before it reports it as stuck.
const bigtime_t kSyncTimeout = 20000000;

// Sends a sync request and waits for its reply. A looper that is gone has
// nothing left to wait for; false only when one is stuck.
bool SyncWith(const BMessenger& target)
{
	BMessage request(kit::kMsgSyncWindow);
	BMessage reply;
	return target.SendMessage(&request, &reply, B_INFINITE_TIMEOUT, kSyncTimeout) != B_TIMED_OUT;
}

} // namespace

Console::Console(PlayerController* controller, const BMessenger& application)
    : fController(controller), fApplication(application), fWait(std::make_shared<WaitState>())
{
	_AddPlaylistCommands();
	_AddPlaybackCommands();
}

void Console::AddCommand(const std::string& name, const std::string& usage, Command command,
                         Kind kind)
{
	fCommands[name] = {usage, std::move(command), kind};
}

bool Console::TakesInBatch(const std::string& text) const
{
	ConsoleLine line(text);
	std::string name;
	if (!line.Next(&name) || name[0] == '#')
		return true;
	auto found = fCommands.find(name);
	// An unknown command is answered at once, without waiting either.
	return found == fCommands.end() ? name != "quit" : found->second.kind == kNeedsNoWindow;
}

void Console::ExecuteBatch(const std::vector<std::string>& lines, std::string* reply)
{
	reply->clear();
	std::string one;
	for (size_t i = 0; i < lines.size();) {
		if (size_t taken = _AppendEntryRun(lines, i, reply)) {
			i += taken;
			continue;
		}
		Execute(lines[i++], &one);
		*reply += one;
	}
}

size_t Console::_AppendEntryRun(const std::vector<std::string>& lines, size_t first,
                                std::string* reply)
{
	// The lines are read as `entry` reads them; the run ends at the first
	// line that is not a well-formed `entry` for the same playlist, which is
	// then run on its own (and answers its own error).
	int32 playlistID = -1;
	std::vector<PlaylistEntrySpec> specs;
	for (size_t i = first; i < lines.size(); i++) {
		ConsoleLine line(lines[i]);
		std::string name;
		int32 id;
		PlaylistEntrySpec entry;
		if (!line.Next(&name) || name != "entry" || !line.NextInt32(&id, "playlist") ||
		    (i > first && id != playlistID) || !ReadVirtualEntry(line, &entry)) {
			break;
		}
		playlistID = id;
		specs.push_back(std::move(entry));
	}
	if (specs.size() < 2)
		return 0;
	PlaylistPtr handle = PlaylistRegistry::Default().Find(playlistID);
	std::vector<int32> ids;
	{
		PlaylistLocker locker(handle);
		if (!locker.IsLocked())
			return 0;
		ids = PlaylistRegistry::Cast(handle)->AddEntries(specs);
	}
	// Each line answers as `entry` run on its own would.
	for (int32 id : ids)
		*reply += OkReply(std::to_string(id) + "\n");
	return ids.size();
}

Console::Outcome Console::Execute(const std::string& text, std::string* reply)
{
	reply->clear();
	ConsoleLine line(text);
	std::string name;
	if (!line.Next(&name) || name[0] == '#')
		return kContinue;
	if (name == "quit") {
		*reply = "ok\n";
		return kQuit;
	}
	auto found = fCommands.find(name);
	if (found == fCommands.end()) {
		*reply = "error: unknown command '" + EscapedText(name) + "'\n";
		return kContinue;
	}
	std::string output;
	if (found->second.command(line, &output)) {
		*reply = OkReply(output);
	} else {
		std::string message = line.Error().empty() ? "failed" : line.Error();
		// A malformed command line is answered with the command's usage.
		if (message.rfind("missing ", 0) == 0 || message.rfind("bad ", 0) == 0 ||
		    message.rfind("too many ", 0) == 0) {
			message += " (usage: " + found->second.usage + ")";
		}
		*reply = EscapedLines(output) + "error: " + EscapedText(message) + "\n";
	}
	return kContinue;
}

void Console::Interrupt()
{
	std::lock_guard<std::mutex> lock(fWait->lock);
	fWait->interrupted = true;
	fWait->changed.notify_all();
}

bool Console::AddInBackground(int32 playlist, const std::string& path, FileLoadDone done,
                              std::string* error)
{
	PlaylistPtr handle;
	if (!FindPlaylist(playlist, &handle, error))
		return false;
	if (!fLoader) {
		*error = kNoMediaLibrary;
		return false;
	}
	_StartLoad(handle, path, std::move(done));
	return true;
}

void Console::_StartLoad(const PlaylistPtr& playlist, const std::string& path, FileLoadDone done)
{
	std::shared_ptr<WaitState> wait = fWait;
	{
		std::lock_guard<std::mutex> lock(wait->lock);
		wait->loading++;
	}
	fLoader(playlist, path, [wait, done = std::move(done)](const FileLoadResult& result) {
		if (done)
			done(result);
		std::lock_guard<std::mutex> lock(wait->lock);
		wait->loading--;
		wait->changed.notify_all();
	});
}

void Console::_AddPlaylistCommands()
{
	using namespace std::placeholders;
	AddCommand("playlists", "playlists", std::bind(&Console::_Playlists, this, _1, _2),
	           kNeedsNoWindow);
	AddCommand("new", "new", std::bind(&Console::_New, this, _1, _2), kNeedsNoWindow);
	AddCommand("delete", "delete P", std::bind(&Console::_Delete, this, _1, _2), kNeedsNoWindow);
	AddCommand("list", "list P", std::bind(&Console::_List, this, _1, _2), kNeedsNoWindow);
	AddCommand("add", "add P PATH", std::bind(&Console::_Add, this, _1, _2));
	AddCommand("entry", "entry P SECONDS NAME", std::bind(&Console::_Entry, this, _1, _2),
	           kNeedsNoWindow);
	AddCommand("insert", "insert P INDEX SECONDS NAME", std::bind(&Console::_Insert, this, _1, _2),
	           kNeedsNoWindow);
	AddCommand("remove", "remove P ID...", std::bind(&Console::_Remove, this, _1, _2),
	           kNeedsNoWindow);
	AddCommand("rename", "rename P ID NAME", std::bind(&Console::_Rename, this, _1, _2),
	           kNeedsNoWindow);
	AddCommand("clear", "clear P", std::bind(&Console::_Clear, this, _1, _2), kNeedsNoWindow);
	AddCommand("sort", "sort P", std::bind(&Console::_Sort, this, _1, _2), kNeedsNoWindow);
	AddCommand("sort-path", "sort-path P", std::bind(&Console::_SortPath, this, _1, _2),
	           kNeedsNoWindow);
	AddCommand("shuffle", "shuffle P", std::bind(&Console::_Shuffle, this, _1, _2), kNeedsNoWindow);
	AddCommand("edit", "edit P", std::bind(&Console::_Edit, this, _1, _2));
	AddCommand("wait", "wait SECONDS", std::bind(&Console::_Wait, this, _1, _2));
	AddCommand("wait-files", "wait-files", std::bind(&Console::_WaitFiles, this, _1, _2));
	AddCommand("sync", "sync", std::bind(&Console::_Sync, this, _1, _2));
	AddCommand("unload", "unload", std::bind(&Console::_Unload, this, _1, _2));
	AddCommand("help", "help", std::bind(&Console::_Help, this, _1, _2), kNeedsNoWindow);
}

void Console::_AddPlaybackCommands()
{
	using namespace std::placeholders;
	AddCommand("play", "play P [ID]", std::bind(&Console::_Play, this, _1, _2), kNeedsNoWindow);
	AddCommand("pause", "pause P", std::bind(&Console::_Pause, this, _1, _2), kNeedsNoWindow);
	AddCommand("next", "next P", std::bind(&Console::_Next, this, _1, _2), kNeedsNoWindow);
	AddCommand("prev", "prev P", std::bind(&Console::_Prev, this, _1, _2), kNeedsNoWindow);
	AddCommand("seek", "seek P SECONDS", std::bind(&Console::_Seek, this, _1, _2), kNeedsNoWindow);
	AddCommand("volume", "volume P VALUE", std::bind(&Console::_Volume, this, _1, _2),
	           kNeedsNoWindow);
}

bool Console::_Playlists(ConsoleLine& line, std::string* output)
{
	if (!NoMoreArguments(line))
		return false;
	for (const PlaylistPtr& handle : PlaylistRegistry::Default().List()) {
		if (!handle->Lock())
			continue;
		Playlist* playlist = PlaylistRegistry::Cast(handle);
		*output += std::to_string(playlist->ID()) + " " + std::to_string(playlist->CountItems()) +
		           " " + playlist->Name() + "\n";
		handle->Unlock();
	}
	return true;
}

bool Console::_New(ConsoleLine& line, std::string* output)
{
	std::string name;
	if (!line.AtEnd())
		line.Rest(&name, "name");
	PlaylistPtr handle = PlaylistRegistry::Default().Create(name);
	*output += std::to_string(PlaylistRegistry::Cast(handle)->ID()) + "\n";
	return true;
}

bool Console::_Delete(ConsoleLine& line, std::string* output)
{
	int32 id;
	if (!line.NextInt32(&id, "playlist") || !NoMoreArguments(line))
		return false;
	return PlaylistRegistry::Default().Delete(id) || line.Fail("no playlist " + std::to_string(id));
}

bool Console::_List(ConsoleLine& line, std::string* output)
{
	LockedPlaylist playlist;
	if (!playlist.Open(line) || !NoMoreArguments(line))
		return false;
	int32 current = playlist->CurrentID();
	for (int32 index = 0; index < playlist->CountItems(); index++) {
		const PlaylistEntry* entry = playlist->EntryAt(index);
		*output += (entry->ID() == current ? "* " : "  ") + std::to_string(index) + " " +
		           std::to_string(entry->ID()) + " " + Format("%.3f", entry->Length()) + " ";
		output->append(entry->Name());
		*output += "\n";
	}
	*output += std::string("state ") + PlaybackStateName(playlist->State()) + " position " +
	           Format("%.3f", playlist->Position()) + " volume " +
	           Format("%.3f", playlist->Volume()) + "\n";
	return true;
}

// Waits for its own load, without any playlist lock: the entries arrive
// batch by batch meanwhile, as an editor window shows.
bool Console::_Add(ConsoleLine& line, std::string* output)
{
	int32 id;
	PlaylistPtr handle;
	std::string path, error;
	if (!line.NextInt32(&id, "playlist"))
		return false;
	if (!FindPlaylist(id, &handle, &error))
		return line.Fail(error);
	if (!line.Rest(&path, "path"))
		return false;
	if (!fLoader)
		return line.Fail(kNoMediaLibrary);

	// Set once, under the wait state's lock.
	auto loaded = std::make_shared<std::optional<FileLoadResult>>();
	std::shared_ptr<WaitState> wait = fWait;
	_StartLoad(handle, path, [wait, loaded](const FileLoadResult& result) {
		std::lock_guard<std::mutex> lock(wait->lock);
		*loaded = result;
	});
	FileLoadResult result;
	{
		std::unique_lock<std::mutex> lock(wait->lock);
		wait->changed.wait(lock, [&]() { return loaded->has_value() || wait->interrupted; });
		if (!loaded->has_value())
			return line.Fail("interrupted while adding " + path);
		result = **loaded;
	}

	if (result.ids.empty()) {
		if (!result.problems.empty())
			return line.Fail(result.problems.front());
		return line.Fail(handle.IsValid() ? "adding " + path + " was stopped"
		                                  : "no playlist " + std::to_string(id));
	}
	std::string ids;
	for (int32 added : result.ids)
		ids += (ids.empty() ? "" : " ") + std::to_string(added);
	*output += ids + "\n";
	// Files that could not be read are named after the ones added.
	for (const std::string& problem : result.problems)
		*output += "problem: " + EscapedText(problem) + "\n";
	if (!result.skippedSummary.empty())
		*output += result.skippedSummary + "\n";
	return true;
}

bool Console::_Entry(ConsoleLine& line, std::string* output)
{
	return _AddVirtual(line, -2, output);
}

bool Console::_Insert(ConsoleLine& line, std::string* output)
{
	return _AddVirtual(line, -1, output);
}

// index -2 appends; -1 reads the index from the line.
bool Console::_AddVirtual(ConsoleLine& line, int32 index, std::string* output)
{
	LockedPlaylist playlist;
	if (!playlist.Open(line))
		return false;
	if (index == -1) {
		if (!line.NextInt32(&index, "index"))
			return false;
		if (index < 0 || index > playlist->CountItems())
			return line.Fail("index " + std::to_string(index) + " is out of range");
	}
	PlaylistEntrySpec entry;
	if (!ReadVirtualEntry(line, &entry))
		return false;
	std::vector<int32> ids = playlist->AddEntries({entry}, index);
	*output += std::to_string(ids.front()) + "\n";
	return true;
}

bool Console::_Remove(ConsoleLine& line, std::string* output)
{
	LockedPlaylist playlist;
	if (!playlist.Open(line))
		return false;
	std::vector<int32> ids;
	while (!line.AtEnd()) {
		int32 id;
		if (!line.NextInt32(&id, "entry ID") || !playlist.HasEntry(line, id))
			return false;
		ids.push_back(id);
	}
	if (ids.empty())
		return line.Fail("missing entry ID");
	playlist->RemoveEntries(ids);
	return true;
}

bool Console::_Rename(ConsoleLine& line, std::string* output)
{
	LockedPlaylist playlist;
	int32 id;
	std::string name;
	if (!playlist.Open(line) || !line.NextInt32(&id, "entry ID") || !playlist.HasEntry(line, id) ||
	    !line.Rest(&name, "name")) {
		return false;
	}
	playlist->RenameEntries({{id, name}});
	return true;
}

bool Console::_Clear(ConsoleLine& line, std::string* output)
{
	LockedPlaylist playlist;
	if (!playlist.Open(line) || !NoMoreArguments(line))
		return false;
	playlist->MakeEmpty();
	return true;
}

bool Console::_Sort(ConsoleLine& line, std::string* output)
{
	LockedPlaylist playlist;
	if (!playlist.Open(line) || !NoMoreArguments(line))
		return false;
	playlist->Sort();
	return true;
}

bool Console::_SortPath(ConsoleLine& line, std::string* output)
{
	LockedPlaylist playlist;
	if (!playlist.Open(line) || !NoMoreArguments(line))
		return false;
	playlist->SortByPath();
	return true;
}

bool Console::_Shuffle(ConsoleLine& line, std::string* output)
{
	LockedPlaylist playlist;
	if (!playlist.Open(line) || !NoMoreArguments(line))
		return false;
	playlist->Shuffle();
	return true;
}

bool Console::_Play(ConsoleLine& line, std::string* output)
{
	LockedPlaylist playlist;
	if (!playlist.Open(line))
		return false;
	if (line.AtEnd()) {
		if (playlist->CountItems() == 0)
			return line.Fail("playlist " + std::to_string(playlist->ID()) + " is empty");
		playlist->Play();
		return true;
	}
	int32 id;
	if (!line.NextInt32(&id, "entry ID") || !playlist.HasEntry(line, id) ||
	    !NoMoreArguments(line)) {
		return false;
	}
	playlist->PlayFile(id);
	return true;
}

bool Console::_Pause(ConsoleLine& line, std::string* output)
{
	LockedPlaylist playlist;
	if (!playlist.Open(line) || !NoMoreArguments(line))
		return false;
	playlist->Pause();
	return true;
}

bool Console::_Next(ConsoleLine& line, std::string* output)
{
	LockedPlaylist playlist;
	if (!playlist.Open(line) || !NoMoreArguments(line))
		return false;
	playlist->PlayNext();
	return true;
}

bool Console::_Prev(ConsoleLine& line, std::string* output)
{
	LockedPlaylist playlist;
	if (!playlist.Open(line) || !NoMoreArguments(line))
		return false;
	// As the editor's button does: no wrapping from the first entry.
	playlist->PlayPrevious(false);
	return true;
}

bool Console::_Seek(ConsoleLine& line, std::string* output)
{
	LockedPlaylist playlist;
	double seconds;
	if (!playlist.Open(line) || !line.NextDouble(&seconds, "seconds") || !NoMoreArguments(line))
		return false;
	if (playlist->CurrentID() < 0)
		return line.Fail("playlist " + std::to_string(playlist->ID()) + " has no current entry");
	playlist->SetPosition(seconds);
	return true;
}

bool Console::_Volume(ConsoleLine& line, std::string* output)
{
	LockedPlaylist playlist;
	double volume;
	if (!playlist.Open(line) || !line.NextDouble(&volume, "volume") || !NoMoreArguments(line))
		return false;
	playlist->SetVolume(float(volume));
	return true;
}

bool Console::_Edit(ConsoleLine& line, std::string* output)
{
	int32 id;
	if (!line.NextInt32(&id, "playlist") || !NoMoreArguments(line))
		return false;
	if (!PlaylistRegistry::Default().Find(id).IsValid())
		return line.Fail("no playlist " + std::to_string(id));
	if (fController->OpenEditor(id) == 0)
		return line.Fail("no add-on is watching the controller");
	return true;
}

bool Console::_Wait(ConsoleLine& line, std::string* output)
{
	double seconds;
	if (!line.NextDouble(&seconds, "seconds") || !NoMoreArguments(line))
		return false;
	if (seconds < 0 || seconds > 3600)
		return line.Fail("wait between 0 and 3600 seconds");
	std::unique_lock<std::mutex> lock(fWait->lock);
	fWait->changed.wait_for(lock, std::chrono::duration<double>(seconds),
	                        [this]() { return fWait->interrupted; });
	return true;
}

bool Console::_WaitFiles(ConsoleLine& line, std::string* output)
{
	if (!NoMoreArguments(line))
		return false;
	std::unique_lock<std::mutex> lock(fWait->lock);
	fWait->changed.wait(lock, [this]() { return fWait->loading == 0 || fWait->interrupted; });
	return true;
}

bool Console::_Sync(ConsoleLine& line, std::string* output)
{
	if (!NoMoreArguments(line))
		return false;
	// The application first: what it handles (an open-editor request) may
	// make windows, which are then waited for too.
	if (!fApplication.IsValid())
		return line.Fail("the application is not running");
	if (!SyncWith(fApplication))
		return line.Fail("the application did not answer");

	// Notifications that found a window's port full wait in the host's
	// backlogs; the windows are asked once those are delivered.
	if (!ListenerList::WaitForBacklogs(kSyncTimeout))
		return line.Fail("a window did not take its notifications");

	// A window that goes meanwhile answers at once: its messenger fails.
	for (const BMessenger& target : kit::WindowMessengers()) {
		if (!SyncWith(target))
			return line.Fail("a window did not answer");
	}
	return true;
}

bool Console::_Help(ConsoleLine& line, std::string* output)
{
	if (!NoMoreArguments(line))
		return false;
	for (const auto& [name, entry] : fCommands)
		*output += entry.usage + "\n";
	*output += "quit\n";
	return true;
}

bool Console::_Unload(ConsoleLine& line, std::string* output)
{
	if (!NoMoreArguments(line))
		return false;
	BMessage reply;
	if (fApplication.SendMessage(kMsgUnloadAddOns, &reply) != B_OK)
		return line.Fail("the application is not running");
	return true;
}
