#include "EditorSession.h"

#include "Disposer.h"
#include "Editor.h"
#include "PlayListView.h"
#include "Playlist.h"
#include "PlaylistRegistry.h"

#include "display/Display.h"

#include <Message.h>
#include <OS.h>

#include <cstdio>
#include <cstdlib>

namespace {

const bigtime_t kSyncTimeout = 60000000;

// A bench that loses its window cannot measure anything: stop loudly.
void Require(bool condition, const char* what)
{
	if (!condition) {
		std::fprintf(stderr, "quillmere-bench: %s\n", what);
		std::abort();
	}
}

} // namespace

EditorSession::EditorSession(int32 entries) : fHost(NULL), fWindow(NULL)
{
	fPlaylist = PlaylistRegistry::Default().Create("Bench");
	fHost = PlaylistRegistry::Cast(fPlaylist);
	std::vector<PlaylistEntrySpec> specs;
	specs.reserve(entries);
	for (int32 n = 0; n < entries; n++) {
		PlaylistEntrySpec entry = PlaylistEntrySpec::Virtual(EntryName(n), 180 + n % 120);
		entry.path = "/music/" + entry.name + ".flac";
		specs.push_back(std::move(entry));
	}
	fHost->AddEntries(specs);
}

EditorSession::~EditorSession()
{
	Close();
	const int32 id = fHost->ID();
	fHost = NULL;
	fPlaylist = PlaylistPtr();
	PlaylistRegistry::Default().Delete(id);
}

std::string EditorSession::EntryName(int32 n)
{
	static const char* const kArtists[] = {"Alder Quartet", "Brass Lantern", "Cold Harbour",
	                                       "Driftwood",     "Ember Lane",    "Fennel"};
	char name[64];
	std::snprintf(name, sizeof(name), "%s - Song %d", kArtists[n % 6], n);
	return name;
}

void EditorSession::Open()
{
	fWindow = new Editor(fPlaylist);
	fMessenger = BMessenger(fWindow);
	Require(Sync(), "the editor window does not answer");
}

void EditorSession::Close()
{
	if (fWindow == NULL)
		return;
	if (fMessenger.LockTarget())
		fWindow->Quit();
	const bigtime_t deadline = system_time() + kSyncTimeout;
	while (fMessenger.IsValid() && system_time() < deadline)
		snooze(1000);
	Require(!fMessenger.IsValid(), "the editor window does not quit");
	fWindow = NULL;
}

bool EditorSession::Sync()
{
	BMessage sync(kit::kMsgSyncWindow);
	BMessage reply;
	const status_t status = fMessenger.SendMessage(&sync, &reply, kSyncTimeout, kSyncTimeout);
	return status == B_OK || status == B_NO_REPLY;
}

bool EditorSession::Deliver(BMessage* message)
{
	return fMessenger.SendMessage(message) == B_OK && Sync();
}

bool EditorSession::HoldWindow()
{
	return fWindow->Lock();
}

void EditorSession::ReleaseWindow()
{
	fWindow->Unlock();
}

void EditorSession::SettleHost()
{
	Disposer::Default().Flush();
}

PlayListView* EditorSession::List() const
{
	return dynamic_cast<PlayListView*>(fWindow->FindView("PlayListView"));
}

std::vector<int32> EditorSession::IDs()
{
	std::vector<int32> ids;
	if (!fHost->Lock())
		return ids;
	const int32 count = fHost->CountItems();
	ids.reserve(count);
	for (int32 i = 0; i < count; i++)
		ids.push_back(fHost->IDForItemAt(i));
	fHost->Unlock();
	return ids;
}
