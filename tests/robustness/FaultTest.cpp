// Faults the add-on has to survive inside a host: a playlist deleted while
// its window is open, notifications addressed to a window that has closed,
// the instance destroyed while windows are open and messages are on their
// way, names that are empty, huge or not UTF-8, and entries whose file_info
// makes no sense. Windows are opened the way the host opens them: through
// the instance made by the image's descriptor and the controller's request.

#include "EditorProbe.h"
#include "TestHost.h"

#include "Editor.h"
#include "PlayListView.h"
#include "ProgBar.h"
#include "VolBar.h"

#include <PlaylistNotifications.h>
#include <PluginDescriptor.h>
#include <PluginInfo.h>

#include <AppDefs.h>
#include <Application.h>
#include <InterfaceDefs.h>
#include <Looper.h>
#include <StatusBar.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

struct BarState
{
	float value;
	float maximum;
	std::string text;
};

class FaultTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		info.controller = &controller;
		info.host_version = 1;
		info.host_name = "fault host";
		CreateInstance();
	}

	void TearDown() override
	{
		DestroyInstance();
		EXPECT_TRUE(NoWindowsLeft()) << "windows outlived the instance";
		TestHost::Reset();
	}

	// A window leaves the application's count just after its messenger
	// stops working, on its own thread; this waits for that.
	static bool NoWindowsLeft()
	{
		const bigtime_t deadline = system_time() + EditorProbe::kTimeout;
		while (be_app->CountWindows() > 0) {
			if (system_time() > deadline)
				return false;
			snooze(1000);
		}
		return true;
	}

	void CreateInstance()
	{
		get_plugin_list()[0]->create_fn(&instance, "", "", 0, &info, NULL);
		ASSERT_NE(instance, nullptr);
	}

	void DestroyInstance()
	{
		if (instance == NULL)
			return;
		get_plugin_list()[0]->destroy_fn(NULL, instance);
		instance = NULL;
	}

	BMessenger Open(TestPlaylist* playlist)
	{
		controller.OpenEditor(playlist->PlaylistID());
		EXPECT_EQ(EditorProbe::Sync(be_app_messenger), EditorProbe::kSynced);
		BMessenger window = EditorProbe::WindowOf(playlist);
		EXPECT_EQ(EditorProbe::Sync(window), EditorProbe::kSynced);
		return window;
	}

	static void Deliver(const BMessenger& window, BMessage message)
	{
		ASSERT_EQ(window.SendMessage(&message), B_OK);
		ASSERT_EQ(EditorProbe::Sync(window), EditorProbe::kSynced);
	}

	static void ExpectMirrors(const BMessenger& window, TestPlaylist* playlist)
	{
		std::vector<MirroredRow> rows;
		ASSERT_TRUE(EditorProbe::ReadRows(window, &rows));
		const std::vector<MirroredRow> entries = EditorProbe::RowsOf(playlist);
		EXPECT_TRUE(rows == entries) << "rows: " << EditorProbe::Describe(rows)
		                             << "\nentries: " << EditorProbe::Describe(entries);
	}

	static BarState Bar(const BMessenger& window, const char* name)
	{
		BarState state{-1, -1, std::string()};
		if (!window.LockTarget())
			return state;
		BLooper* looper = NULL;
		window.Target(&looper);
		BWindow* editor = dynamic_cast<BWindow*>(looper);
		BStatusBar* bar = dynamic_cast<BStatusBar*>(editor->FindView(name));
		if (bar != NULL) {
			state.value = bar->CurrentValue();
			state.maximum = bar->MaxValue();
			state.text = bar->Text() != NULL ? bar->Text() : "";
		}
		looper->Unlock();
		return state;
	}

	static void Close(const BMessenger& window)
	{
		ASSERT_EQ(window.SendMessage(B_QUIT_REQUESTED), B_OK);
		ASSERT_TRUE(EditorProbe::WaitGone(window)) << "the window did not quit";
	}

	TestController controller;
	plugin_info info{};
	void* instance = NULL;
};

// Every message an editor window handles, well formed, and input that
// reaches its list, buttons and bars.
std::vector<BMessage> EveryMessage(int32 playlistID, int32 entryID)
{
	std::vector<BMessage> messages;
	BMessage added(PLAYLIST_ITEMS_ADDED);
	added.AddInt32("ID", entryID + 100);
	added.AddInt32("index", 0);
	messages.push_back(added);
	BMessage removed(PLAYLIST_ITEMS_REMOVED);
	removed.AddInt32("ID", entryID);
	messages.push_back(removed);
	BMessage current(PLAYLIST_CURRENT_CHANGED);
	current.AddInt32("Playlist", playlistID);
	messages.push_back(current);
	BMessage play(kMsgPlaySelectedEntry);
	play.AddInt32("ID", entryID);
	messages.push_back(play);
	BMessage renamed(PLAYLIST_NAMES_CHANGED);
	renamed.AddInt32("ID", entryID);
	messages.push_back(renamed);
	for (uint32 what :
	     {kMsgSortByName, kMsgSortByPath, kMsgRandomize, kMsgRemoveCurrent, kMsgRemoveAll, kMsgPlay,
	      kMsgPause, kMsgPlayPrevious, kMsgPlayNext, kMsgScrollToSelection, kMsgTick}) {
		messages.push_back(BMessage(what));
	}
	BMessage volume(kMsgVolumeRequest);
	volume.AddFloat("vol", 0.5f);
	messages.push_back(volume);
	BMessage position(kMsgPositionRequest);
	position.AddFloat("prog", 0);
	messages.push_back(position);
	// A click on the second row, on "Sort by Name", in the volume bar's
	// band, and a letter typed into the list.
	for (BPoint where : {BPoint(30, 20), BPoint(450, 20), BPoint(450, 170)}) {
		messages.push_back(EditorProbe::Mouse(B_MOUSE_DOWN, where, B_PRIMARY_MOUSE_BUTTON));
		messages.push_back(EditorProbe::Mouse(B_MOUSE_UP, where, 0));
	}
	messages.push_back(EditorProbe::Key("e"));
	messages.push_back(EditorProbe::Key("\x1f"));
	// A whole-list re-read empties the list before it fails to lock the
	// playlist, and emptying needs no lock: both come last, so the rows can
	// be compared before them.
	messages.push_back(BMessage(PLAYLIST_REORDERED));
	messages.push_back(BMessage(PLAYLIST_EMPTIED));
	return messages;
}

// The host deletes the playlist while its window is open: from then on every
// handler fails to lock it and drops its message, the window keeps
// answering, and it still closes cleanly.
TEST_F(FaultTest, PlaylistDeletedWhileItsWindowIsOpen)
{
	TestPlaylist* playlist = TestHost::CreatePlaylist();
	const int32 playlistID = playlist->PlaylistID();
	for (const char* name : {"alpha", "beta", "gamma"})
		playlist->Append(name, 44100, 44100 * 10);
	playlist->SetCurrent(1);
	const int32 entryID = playlist->Entries()[1].id;
	BMessenger window = Open(playlist);
	std::vector<MirroredRow> before;
	ASSERT_TRUE(EditorProbe::ReadRows(window, &before));
	ASSERT_EQ(before.size(), 3u);

	// The window's handle keeps the object; the host's registry lets go.
	TestHost::DeletePlaylist(playlistID);
	ASSERT_EQ(EditorProbe::Sync(window), EditorProbe::kSynced);
	playlist->ClearCalls();

	std::vector<BMessage> messages = EveryMessage(playlistID, entryID);
	for (size_t i = 0; i < messages.size(); i++) {
		SCOPED_TRACE("message " + std::to_string(i));
		Deliver(window, messages[i]);
		if (messages[i].what != PLAYLIST_EMPTIED && messages[i].what != PLAYLIST_REORDERED) {
			std::vector<MirroredRow> rows;
			ASSERT_TRUE(EditorProbe::ReadRows(window, &rows));
			EXPECT_TRUE(rows == before) << EditorProbe::Describe(rows);
		}
	}

	// Nothing but refused locks reached the playlist.
	const PlaylistCalls calls = playlist->Calls();
	EXPECT_EQ(calls.lock, calls.failedLock);
	EXPECT_EQ(calls.unlock, 0);
	EXPECT_EQ(calls.countItems + calls.idForItemAt + calls.nameForItem + calls.currentIndex +
	              calls.currentID + calls.play + calls.pause + calls.playNext + calls.sort +
	              calls.sortByPath + calls.shuffle + calls.makeEmpty + calls.position +
	              calls.volume,
	          0);
	EXPECT_TRUE(calls.playFile.empty());
	EXPECT_TRUE(calls.remove.empty());
	EXPECT_TRUE(calls.setPosition.empty());
	EXPECT_TRUE(calls.setVolume.empty());
	EXPECT_TRUE(calls.getInfo.empty());

	// A request for the deleted playlist opens nothing.
	controller.OpenEditor(playlistID);
	ASSERT_EQ(EditorProbe::Sync(be_app_messenger), EditorProbe::kSynced);
	EXPECT_EQ(be_app->CountWindows(), 1);

	Close(window);
	EXPECT_TRUE(NoWindowsLeft());
}

// The host goes on notifying a window that closed without unregistering:
// every notification fails cleanly at the messenger, and the next window
// for the playlist mirrors it from scratch.
TEST_F(FaultTest, NotificationsAfterTheWindowClosed)
{
	TestPlaylist* playlist = TestHost::CreatePlaylist();
	std::vector<int32> ids = playlist->AppendMany(20);
	BMessenger window = Open(playlist);
	Close(window);

	playlist->Append("late");
	playlist->Insert(0, "first");
	playlist->RemoveIDs({ids[3], ids[4], 999999});
	playlist->Rename(ids[5], "renamed");
	playlist->SetCurrent(2);
	playlist->Reverse();
	ASSERT_TRUE(playlist->Lock());
	playlist->Sort();
	playlist->Shuffle();
	playlist->PlayFile(ids[7]);
	playlist->Unlock();
	BMessage late(PLAYLIST_ITEMS_ADDED);
	late.AddInt32("ID", ids[0]);
	late.AddInt32("index", 0);
	EXPECT_NE(window.SendMessage(&late), B_OK);

	BMessenger reopened = Open(playlist);
	ASSERT_TRUE(reopened.IsValid());
	EXPECT_NE(reopened, window);
	ExpectMirrors(reopened, playlist);

	ASSERT_TRUE(playlist->Lock());
	playlist->MakeEmpty();
	playlist->Unlock();
	ASSERT_EQ(EditorProbe::Sync(reopened), EditorProbe::kSynced);
	ExpectMirrors(reopened, playlist);
}

// The host destroys the instance while its windows are busy: host threads
// change the playlists, requests to open editors and commands, ticks and
// input are queued in every window. Every window quits, nothing is touched
// after it has gone, and a new instance works.
TEST_F(FaultTest, InstanceDestroyedWithWindowsOpenAndMessagesInFlight)
{
	const int32 kWindows = 3;
	const int32 kRounds = 4;
	std::vector<TestPlaylist*> playlists;
	for (int32 i = 0; i < kWindows; i++) {
		playlists.push_back(TestHost::CreatePlaylist());
		playlists.back()->AppendMany(50);
	}

	for (int32 round = 0; round < kRounds; round++) {
		SCOPED_TRACE("round " + std::to_string(round));
		std::vector<BMessenger> windows;
		for (TestPlaylist* playlist : playlists)
			windows.push_back(Open(playlist));

		std::atomic<bool> stop{false};
		std::vector<std::thread> hosts;
		for (TestPlaylist* playlist : playlists) {
			hosts.emplace_back([playlist, &stop]() {
				for (int32 n = 0; !stop; n++) {
					std::vector<TestEntry> entries = playlist->Entries();
					switch (n % 5) {
					case 0:
						playlist->AppendMany(3);
						break;
					case 1:
						if (entries.size() > 20)
							playlist->RemoveIDs({entries[n % entries.size()].id});
						break;
					case 2:
						if (!entries.empty())
							playlist->Rename(entries[0].id, ("n" + std::to_string(n)).c_str());
						break;
					case 3:
						playlist->SetCurrent(n % 7);
						break;
					default:
						playlist->Reverse();
						break;
					}
				}
			});
		}

		for (int32 n = 0; n < 200; n++) {
			const BMessenger& window = windows[n % kWindows];
			const uint32 commands[] = {kMsgSortByName, kMsgPlayNext, kMsgTick, kMsgRandomize,
			                           kMsgPlayPrevious};
			window.SendMessage(commands[n % 5]);
			BMessage click =
			    EditorProbe::Mouse(B_MOUSE_DOWN, BPoint(40, 5 + n % 300), B_PRIMARY_MOUSE_BUTTON);
			window.SendMessage(&click);
			if (n % 20 == 0)
				controller.OpenEditor(playlists[n % kWindows]->PlaylistID());
		}
		DestroyInstance();
		for (const BMessenger& window : windows)
			EXPECT_TRUE(EditorProbe::WaitGone(window)) << "a window outlived its instance";

		stop = true;
		for (std::thread& host : hosts)
			host.join();
		ASSERT_EQ(EditorProbe::Sync(be_app_messenger), EditorProbe::kSynced);
		EXPECT_TRUE(NoWindowsLeft());
		CreateInstance();
	}

	for (TestPlaylist* playlist : playlists)
		ExpectMirrors(Open(playlist), playlist);
}

struct NameCase
{
	const char* what;
	std::string name;
};

std::vector<NameCase> NameCases()
{
	std::string wide;
	while (wide.size() < (1 << 20))
		wide += "\xc3\xa9";
	return {
	    {"empty", ""},
	    {"a megabyte", std::string(1 << 20, 'M')},
	    {"a megabyte of two-byte characters", wide},
	    {"bytes that never start a character", "\xff\xfe\xfd"},
	    {"a truncated sequence", "Caf\xc3"},
	    {"an encoded surrogate", "\xed\xa0\x80 half"},
	    {"an overlong slash", "\xc0\xaf"},
	    {"stray continuation bytes", "ok\x80\x80ok"},
	    {"control characters", "tab\there\nnew line\x1b"},
	};
}

class HostNameTest : public FaultTest, public ::testing::WithParamInterface<NameCase>
{
};

// Whatever bytes the host calls an entry, the row carries exactly them, the
// window draws them, and keys, clicks and renames work around them.
TEST_P(HostNameTest, RowsCarryWhatTheHostNames)
{
	const std::string& name = GetParam().name;
	TestPlaylist* playlist = TestHost::CreatePlaylist();
	playlist->Append("alpha");
	const int32 odd = playlist->Append(name.c_str());
	playlist->Append("omega");
	BMessenger window = Open(playlist);
	ExpectMirrors(window, playlist);

	// Select the odd row, jump by letters past it, and click it.
	BMessage play(kMsgPlaySelectedEntry);
	play.AddInt32("ID", odd);
	Deliver(window, play);
	Deliver(window, EditorProbe::Key("o"));
	Deliver(window, EditorProbe::Key(name.substr(0, 1).c_str()));
	Deliver(window, EditorProbe::Mouse(B_MOUSE_DOWN, BPoint(40, 20), B_PRIMARY_MOUSE_BUTTON));
	Deliver(window, EditorProbe::Mouse(B_MOUSE_UP, BPoint(40, 20), 0));
	Deliver(window, EditorProbe::Resize(700, 300));

	playlist->Rename(playlist->Entries()[0].id, name.c_str());
	playlist->Rename(odd, "plain");
	playlist->Append(name.c_str());
	ASSERT_EQ(EditorProbe::Sync(window), EditorProbe::kSynced);
	ExpectMirrors(window, playlist);
	Close(window);
}

INSTANTIATE_TEST_SUITE_P(Names, HostNameTest, ::testing::ValuesIn(NameCases()),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
	                         std::string text;
	                         for (char c : std::string(info.param.what))
		                         text += isalnum(static_cast<unsigned char>(c)) ? c : '_';
	                         return text;
                         });

struct InfoCase
{
	const char* what;
	float rate;
	uint32 frames;
	// The bar's maximum once the entry plays: its length in seconds where
	// that is a number, 0 where it is not.
	float length;
};

const InfoCase kInfoCases[] = {
    {"rate zero", 0, 44100 * 60, 0},
    {"negative rate", -44100, 44100 * 60, 0},
    {"rate not a number", kNaN, 44100 * 60, 0},
    {"infinite rate", kInfinity, 44100 * 60, 0},
    {"rate so small the length overflows", 1e-38f, 0xffffffff, 0},
    {"largest count", 44100, 0xffffffff, static_cast<float>(0xffffffffu) / 44100},
    {"no frames", 44100, 0, 0},
};

class FileInfoTest : public FaultTest, public ::testing::WithParamInterface<InfoCase>
{
};

// An entry whose file_info gives no usable length plays with a position
// bar whose maximum is a finite, non-negative number, and no request or
// host position then moves the bar outside it or reaches the host with a
// position outside it.
TEST_P(FileInfoTest, PositionBarStaysUsable)
{
	const InfoCase& info = GetParam();
	TestPlaylist* playlist = TestHost::CreatePlaylist();
	playlist->Append("before", 44100, 44100 * 5);
	const int32 odd = playlist->Append("odd", info.rate, info.frames);
	BMessenger window = Open(playlist);

	BMessage play(kMsgPlaySelectedEntry);
	play.AddInt32("ID", odd);
	Deliver(window, play);
	BarState bar = Bar(window, "ProgBar");
	EXPECT_FLOAT_EQ(bar.maximum, info.length);
	EXPECT_EQ(bar.value, 0);

	playlist->ClearCalls();
	for (float position : {info.length, info.length + 1, -1.0f, kNaN, kInfinity, 1e30f}) {
		BMessage request(kMsgPositionRequest);
		request.AddFloat("prog", position);
		Deliver(window, request);
	}
	for (double host : {1e30, -5.0, static_cast<double>(kNaN), static_cast<double>(kInfinity),
	                    static_cast<double>(info.length)}) {
		playlist->SetHostPosition(host);
		Deliver(window, BMessage(kMsgTick));
		bar = Bar(window, "ProgBar");
		EXPECT_TRUE(bar.value >= 0 && bar.value <= bar.maximum) << bar.value;
		EXPECT_EQ(bar.text.rfind("Time: ", 0), 0u) << bar.text;
	}
	for (double position : playlist->Calls().setPosition)
		EXPECT_TRUE(position >= 0 && position <= info.length) << position;
	Close(window);
}

INSTANTIATE_TEST_SUITE_P(Infos, FileInfoTest, ::testing::ValuesIn(kInfoCases),
                         [](const ::testing::TestParamInfo<InfoCase>& info) {
	                         std::string text;
	                         for (char c : std::string(info.param.what))
		                         text += isalnum(static_cast<unsigned char>(c)) ? c : '_';
	                         return text;
                         });

// A host volume outside 0 .. 2, or not a number, leaves the volume bar
// within its range with a composed text, and a request that is not a
// number never reaches the host.
TEST_F(FaultTest, VolumeOutsideTheBarsRange)
{
	TestPlaylist* playlist = TestHost::CreatePlaylist();
	playlist->Append("only");
	BMessenger window = Open(playlist);
	for (float volume : {kNaN, kInfinity, -kInfinity, -1.0f, 1e30f, 2.0f, 0.25f}) {
		SCOPED_TRACE(volume);
		playlist->SetHostVolume(volume);
		Deliver(window, BMessage(kMsgTick));
		const BarState bar = Bar(window, "VolBar");
		EXPECT_TRUE(bar.value >= 0 && bar.value <= 2) << bar.value;
		EXPECT_EQ(bar.text.rfind("Vol: ", 0), 0u) << bar.text;
	}
	playlist->ClearCalls();
	for (float volume : {kNaN, kInfinity, -1.0f, 3.0f}) {
		BMessage request(kMsgVolumeRequest);
		request.AddFloat("vol", volume);
		Deliver(window, request);
	}
	EXPECT_TRUE(playlist->Calls().setVolume.empty());
	Close(window);
}

} // namespace
