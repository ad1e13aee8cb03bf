// Fuzz target: the input bytes are decoded into a sequence of operations on
// the add-on as a host would drive it (an instance made through the image's
// descriptor, editor windows opened by the controller's request) and on the
// test host's playlists: host changes with their notifications, forged
// notifications with missing, extra, mistyped or out-of-range fields, play
// requests for unknown entries, button and bar messages with values that are
// not numbers, infinite or huge, mouse and key input, resizes, playlists
// deleted under open windows, windows closed, the instance destroyed with
// windows open and messages in flight.
//
// Checked for every input: nothing crashes, the sanitizers find nothing,
// nothing leaks, no window stops answering (a wait that passes its deadline
// aborts, which the fuzzer reports as a crash with the input), and after a
// final whole-list notification every open window's rows equal its
// playlist's entries.
//
// be_app runs on a thread of its own for the whole process; every input
// makes and destroys its own instance, playlists and windows, so inputs do
// not depend on each other.

#include "EditorProbe.h"
#include "TestHost.h"

#include <PlaylistNotifications.h>
#include <PluginDescriptor.h>
#include <PluginInfo.h>

#include "Editor.h"
#include "PlayListView.h"
#include "ProgBar.h"
#include "VolBar.h"

#include <AppDefs.h>
#include <Application.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include "display/Display.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads the input front to back; past the end every read gives zeros, so
// any input decodes to a finite sequence of operations.
class FuzzInput
{
public:
	FuzzInput(const uint8_t* data, size_t size) : fData(data), fSize(size), fPosition(0) {}

	bool AtEnd() const { return fPosition >= fSize; }

	uint8_t Byte() { return fPosition < fSize ? fData[fPosition++] : 0; }

	// A value in 0 .. count - 1.
	uint32 Pick(uint32 count) { return Byte() % count; }

	bool Flip() { return (Byte() & 1) != 0; }

	int32 Int32()
	{
		uint32 value = 0;
		for (int i = 0; i < 4; i++)
			value = value << 8 | Byte();
		return static_cast<int32>(value);
	}

	// Mostly the values that break arithmetic, sometimes any bit pattern.
	float Float()
	{
		switch (Pick(10)) {
		case 0:
			return std::numeric_limits<float>::quiet_NaN();
		case 1:
			return std::numeric_limits<float>::infinity();
		case 2:
			return -std::numeric_limits<float>::infinity();
		case 3:
			return 1e30f;
		case 4:
			return -1;
		case 5:
			return std::numeric_limits<float>::denorm_min();
		case 6: {
			const uint32 bits = static_cast<uint32>(Int32());
			float value;
			memcpy(&value, &bits, sizeof(value));
			return value;
		}
		default:
			return Byte() / 100.0f;
		}
	}

	std::string Bytes(size_t maxLength)
	{
		const size_t length = Pick(static_cast<uint32>(maxLength) + 1);
		std::string text;
		for (size_t i = 0; i < length && !AtEnd(); i++)
			text += static_cast<char>(Byte());
		return text;
	}

private:
	const uint8_t* fData;
	size_t fSize;
	size_t fPosition;
};

void Fail(const char* what, const std::string& detail = std::string())
{
	fprintf(stderr, "editor fuzzer: %s %s\n", what, detail.c_str());
	abort();
}

const int32 kPlaylistCount = 2;

// The add-on's codes, listed here so that the fuzzer also sends them with
// the wrong fields.
const uint32 kNotificationCodes[] = {PLAYLIST_ITEMS_ADDED,    PLAYLIST_ITEMS_REMOVED,
                                     PLAYLIST_EMPTIED,        PLAYLIST_CURRENT_CHANGED,
                                     PLAYLIST_REORDERED,      PLAYLIST_NAMES_CHANGED,
                                     CONTROLLER_OPEN_EDITOR,  kMsgVolumeRequest,
                                     kMsgPositionRequest,     kMsgTick,
                                     B_MOUSE_DOWN,            B_KEY_DOWN};
const uint32 kButtonCodes[] = {kMsgSortByName,   kMsgSortByPath,        kMsgRandomize,
                               kMsgRemoveCurrent, kMsgRemoveAll,         kMsgPlay,
                               kMsgPause,         kMsgPlayPrevious,      kMsgPlayNext,
                               kMsgScrollToSelection};
const char* const kFieldNames[] = {"ID", "index", "Playlist", "vol", "prog", "where", "bytes"};

// Spots of the editor's layout: rows, the scroll bar, every button and both
// bars' hit bands, and points outside the window.
const BPoint kSpots[] = {BPoint(20, 5),     BPoint(20, 30),    BPoint(20, 590),
                         BPoint(380, 10),   BPoint(380, 590),  BPoint(450, 20),
                         BPoint(450, 50),   BPoint(450, 80),   BPoint(450, 110),
                         BPoint(450, 140),  BPoint(410, 170),  BPoint(450, 170),
                         BPoint(488, 170),  BPoint(410, 210),  BPoint(450, 210),
                         BPoint(488, 210),  BPoint(450, 260),  BPoint(450, 290),
                         BPoint(450, 320),  BPoint(450, 350),  BPoint(450, 380),
                         BPoint(-50, -50),  BPoint(900, 300),  BPoint(450, 5000)};

const char* const kKeys[] = {"a", "B", "z", "7", " ", "-", "\x1e", "\x1f", "\x1c", "\x1d",
                             "\x01", "\x04", "\x0b", "\x0c", "\x09", "\x0a", "\x1b", "\xc3\xa9",
                             "\xff", "\xe2\x99"};

const float kRates[] = {44100, 0, -44100, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity(), 1e-30f, 1};
const uint32 kFrameCounts[] = {0, 44100 * 200, 0xffffffff, 1, 44100 * 3};

class Session
{
public:
	explicit Session(FuzzInput& input) : fInput(input), fInstance(NULL), fSyncEach(true)
	{
		fInfo.controller = &fController;
		fInfo.host_version = 1;
		fInfo.host_name = "fuzz host";
		for (int32 k = 0; k < kPlaylistCount; k++) {
			fPlaylists[k] = TestHost::CreatePlaylist();
			fPlaylistIDs[k] = fPlaylists[k]->PlaylistID();
			fDeleted[k] = false;
			fLockFails[k] = false;
			fUnlisted[k] = false;
			const uint32 initial = fInput.Pick(6);
			for (uint32 i = 0; i < initial; i++)
				fPlaylists[k]->Append(("Entry " + std::to_string(i)).c_str());
		}
		_CreateInstance();
		_Open(0);
	}

	~Session()
	{
		_DestroyInstance();
		for (int32 k = 0; k < kPlaylistCount; k++) {
			if (!EditorProbe::WaitGone(fWindows[k]))
				Fail("a window did not quit when the instance was destroyed");
		}
		// Messages still addressed to the gone watcher are dropped there.
		if (EditorProbe::Sync(be_app_messenger) != EditorProbe::kSynced)
			Fail("the application stopped answering");
		// Windows opened while their playlist refused its lock never became
		// listeners and are not tracked here; they go with the instance too.
		const bigtime_t deadline = system_time() + EditorProbe::kTimeout;
		while (be_app->CountWindows() > 0) {
			if (system_time() > deadline)
				Fail("windows outlived the instance");
			snooze(500);
		}
		TestHost::Reset();
	}

	void Run()
	{
		while (!fInput.AtEnd())
			_Step();
		_CheckMirrors();
	}

private:
	enum
	{
		kOpHostAdd,
		kOpHostRemove,
		kOpHostRename,
		kOpHostCurrent,
		kOpHostReorder,
		kOpHostPlayback,
		kOpForgedNotification,
		kOpPlayRequest,
		kOpButton,
		kOpBarRequest,
		kOpTick,
		kOpMouse,
		kOpKey,
		kOpResize,
		kOpDeletePlaylist,
		kOpCloseWindow,
		kOpOpenEditor,
		kOpBadOpenRequest,
		kOpDestroyInstance,
		kOpToggleSync,
		kOpLockFails,
		kOpCount
	};

	void _Step()
	{
		const uint32 op = fInput.Pick(kOpCount);
		const int32 k = fInput.Pick(kPlaylistCount);
		TestPlaylist* playlist = fDeleted[k] ? NULL : fPlaylists[k];
		switch (op) {
		case kOpHostAdd:
			if (playlist != NULL)
				_HostAdd(playlist);
			break;
		case kOpHostRemove:
			if (playlist != NULL) {
				std::vector<int32> ids;
				const uint32 count = 1 + fInput.Pick(3);
				for (uint32 i = 0; i < count; i++)
					ids.push_back(_PickID(playlist));
				playlist->RemoveIDs(ids);
			}
			break;
		case kOpHostRename:
			if (playlist != NULL)
				playlist->Rename(_PickID(playlist), _Name().c_str());
			break;
		case kOpHostCurrent:
			if (playlist != NULL)
				playlist->SetCurrent(static_cast<int8>(fInput.Byte()) % 8);
			break;
		case kOpHostReorder:
			if (playlist != NULL)
				_HostReorder(playlist);
			break;
		case kOpHostPlayback:
			if (playlist != NULL) {
				if (fInput.Flip())
					playlist->SetHostVolume(fInput.Float());
				else
					playlist->SetHostPosition(fInput.Float());
			}
			break;
		case kOpForgedNotification:
			_Send(k, _ForgedMessage(k));
			break;
		case kOpPlayRequest: {
			BMessage request(kMsgPlaySelectedEntry);
			request.AddInt32("ID", playlist != NULL ? _PickID(playlist) : fInput.Int32());
			_Send(k, request);
			break;
		}
		case kOpButton:
			_Send(k, BMessage(kButtonCodes[fInput.Pick(sizeof(kButtonCodes) / sizeof(uint32))]));
			break;
		case kOpBarRequest:
			_Send(k, _BarRequest());
			break;
		case kOpTick:
			_Send(k, BMessage(kMsgTick));
			break;
		case kOpMouse:
			_Send(k, _MouseMessage());
			break;
		case kOpKey:
			_Send(k, _KeyMessage());
			break;
		case kOpResize: {
			// Sizes a user can drag a window to.
			const float width = static_cast<float>(fInput.Int32() % 1200);
			const float height = static_cast<float>(fInput.Int32() % 1200);
			_Send(k, EditorProbe::Resize(width, height));
			break;
		}
		case kOpDeletePlaylist:
			if (playlist != NULL) {
				TestHost::DeletePlaylist(fPlaylistIDs[k]);
				fDeleted[k] = true;
			}
			break;
		case kOpCloseWindow:
			_Close(k);
			break;
		case kOpOpenEditor:
			_Open(k);
			break;
		case kOpBadOpenRequest:
			_BadOpenRequest(k);
			break;
		case kOpDestroyInstance:
			_DestroyInstance();
			if (fInput.Flip())
				_CreateInstance();
			break;
		case kOpToggleSync:
			fSyncEach = !fSyncEach;
			break;
		case kOpLockFails:
			if (playlist != NULL) {
				fLockFails[k] = fInput.Flip();
				playlist->SetLockFails(fLockFails[k]);
			}
			break;
		}
	}

	// #pragma mark - the host's side

	void _HostAdd(TestPlaylist* playlist)
	{
		const uint32 count = 1 + fInput.Pick(4);
		if (fInput.Pick(4) == 0) {
			playlist->AppendMany(static_cast<int32>(count) * 8);
			return;
		}
		for (uint32 i = 0; i < count; i++) {
			const float rate = kRates[fInput.Pick(sizeof(kRates) / sizeof(float))];
			const uint32 frames = kFrameCounts[fInput.Pick(sizeof(kFrameCounts) / sizeof(uint32))];
			const int32 index = static_cast<int8>(fInput.Byte()) % 12;
			playlist->Insert(index, _Name().c_str(), rate, frames);
		}
	}

	void _HostReorder(TestPlaylist* playlist)
	{
		const uint32 how = fInput.Pick(5);
		if (how == 4) {
			playlist->Reverse();
			return;
		}
		if (!playlist->Lock())
			return;
		switch (how) {
		case 0:
			playlist->Sort();
			break;
		case 1:
			playlist->SortByPath();
			break;
		case 2:
			playlist->Shuffle();
			break;
		case 3:
			playlist->MakeEmpty();
			break;
		}
		playlist->Unlock();
	}

	// An entry of the playlist, or an ID it does not have.
	int32 _PickID(TestPlaylist* playlist)
	{
		std::vector<TestEntry> entries = playlist->Entries();
		const uint8_t choice = fInput.Byte();
		if (entries.empty() || choice >= 200)
			return choice % 2 == 0 ? -1 - static_cast<int32>(choice) : fInput.Int32();
		return entries[choice % entries.size()].id;
	}

	// Empty, plain, long, arbitrary bytes (not always UTF-8) and non-ASCII
	// names.
	std::string _Name()
	{
		switch (fInput.Pick(6)) {
		case 0:
			return std::string();
		case 1:
			return "Track " + std::to_string(fInput.Byte());
		case 2:
			return std::string(300 + fInput.Byte(), 'W');
		case 3:
			return fInput.Bytes(24);
		case 4:
			return "\xff\xfe\xc3(\xe2\x82";
		default:
			return "\xc3\x9c" "n" "\xc3\xaf" "c" "\xc3\xb8" "d" "\xc3\xa9" " " "\xe2\x99\xab";
		}
	}

	// #pragma mark - messages to the windows

	void _Send(int32 k, const BMessage& message)
	{
		if (!fWindows[k].IsValid())
			return;
		fWindows[k].SendMessage(const_cast<BMessage*>(&message));
		if (fSyncEach)
			_Sync(k);
	}

	void _Sync(int32 k)
	{
		if (EditorProbe::Sync(fWindows[k]) == EditorProbe::kHung)
			Fail("an editor window stopped answering");
	}

	void _AddField(BMessage& message, const char* name, int32 k)
	{
		// The right type, or a type the handler does not expect.
		const uint32 count = fInput.Pick(4);
		const uint32 type = fInput.Pick(5);
		for (uint32 i = 0; i < count; i++) {
			switch (type) {
			case 0:
			case 1:
				message.AddInt32(name, _ForgedValue(k));
				break;
			case 2:
				message.AddFloat(name, fInput.Float());
				break;
			case 3:
				message.AddString(name, fInput.Bytes(8).c_str());
				break;
			default:
				message.AddInt64(name, static_cast<int64>(fInput.Int32()) * (1 << 20));
				break;
			}
		}
	}

	int32 _ForgedValue(int32 k)
	{
		switch (fInput.Pick(5)) {
		case 0:
			return fPlaylistIDs[fInput.Pick(kPlaylistCount)];
		case 1:
			return fDeleted[k] ? fInput.Int32() : _PickID(fPlaylists[k]);
		case 2:
			return std::numeric_limits<int32>::max();
		case 3:
			return std::numeric_limits<int32>::min();
		default:
			return fInput.Int32();
		}
	}

	BMessage _ForgedMessage(int32 k)
	{
		const uint32 choice = fInput.Pick(sizeof(kNotificationCodes) / sizeof(uint32) + 1);
		BMessage message(choice < sizeof(kNotificationCodes) / sizeof(uint32)
		                     ? kNotificationCodes[choice]
		                     : static_cast<uint32>(fInput.Int32()));
		const uint32 fields = fInput.Pick(4);
		for (uint32 i = 0; i < fields; i++)
			_AddField(message, kFieldNames[fInput.Pick(sizeof(kFieldNames) / sizeof(char*))], k);
		return message;
	}

	BMessage _BarRequest()
	{
		const bool volume = fInput.Flip();
		BMessage request(volume ? static_cast<uint32>(kMsgVolumeRequest)
		                        : static_cast<uint32>(kMsgPositionRequest));
		const char* field = volume ? "vol" : "prog";
		switch (fInput.Pick(4)) {
		case 0:
			break;
		case 1:
			request.AddInt32(field, fInput.Int32());
			break;
		default:
			request.AddFloat(field, fInput.Float());
			break;
		}
		return request;
	}

	BMessage _MouseMessage()
	{
		const uint32 whats[] = {B_MOUSE_DOWN, B_MOUSE_MOVED, B_MOUSE_UP};
		const uint32 what = whats[fInput.Pick(3)];
		BPoint where = kSpots[fInput.Pick(sizeof(kSpots) / sizeof(BPoint))];
		where.x += static_cast<int8>(fInput.Byte()) / 8.0f;
		where.y += static_cast<int8>(fInput.Byte()) / 8.0f;
		const uint32 buttons = fInput.Pick(4);
		BMessage message = EditorProbe::Mouse(what, where, buttons, 1 + fInput.Pick(2));
		// Now and then a message that lacks what a display always sends.
		if (fInput.Pick(8) == 0)
			message.RemoveName(fInput.Flip() ? "where" : "buttons");
		return message;
	}

	BMessage _KeyMessage()
	{
		std::string bytes = fInput.Pick(6) == 0 ? fInput.Bytes(6)
		                                        : kKeys[fInput.Pick(sizeof(kKeys) / sizeof(char*))];
		BMessage message = EditorProbe::Key(bytes.c_str(), fInput.Byte(), fInput.Pick(2) * B_SHIFT_KEY);
		if (fInput.Pick(8) == 0)
			message.RemoveName("bytes");
		return message;
	}

	// #pragma mark - instance and windows

	void _CreateInstance()
	{
		plugin_descriptor** list = get_plugin_list();
		void* instance = NULL;
		list[0]->create_fn(&instance, "", "", 0, &fInfo, NULL);
		fInstance = instance;
	}

	void _DestroyInstance()
	{
		if (fInstance == NULL)
			return;
		get_plugin_list()[0]->destroy_fn(NULL, fInstance);
		fInstance = NULL;
		for (int32 k = 0; k < kPlaylistCount; k++) {
			if (!EditorProbe::WaitGone(fWindows[k]))
				Fail("a window did not quit when the instance was destroyed");
		}
	}

	void _Open(int32 k)
	{
		fController.OpenEditor(fPlaylistIDs[k]);
		if (EditorProbe::Sync(be_app_messenger) != EditorProbe::kSynced)
			Fail("the application stopped answering");
		if (!fDeleted[k] && fInstance != NULL) {
			fUnlisted[k] = fUnlisted[k] || fLockFails[k];
			BMessenger window = EditorProbe::WindowOf(fPlaylists[k]);
			// A window whose playlist refused the lock did not register as
			// a listener and cannot be found this way.
			if (!window.IsValid() && !fWindows[k].IsValid() && !fUnlisted[k])
				Fail("the open-editor request opened no window");
			if (window.IsValid())
				fWindows[k] = window;
		}
	}

	void _Close(int32 k)
	{
		if (!fWindows[k].IsValid())
			return;
		// The user clicks the close control; the window quits and deletes
		// itself without telling anyone.
		fWindows[k].SendMessage(B_QUIT_REQUESTED);
		if (!EditorProbe::WaitGone(fWindows[k]))
			Fail("a closed window did not quit");
	}

	void _BadOpenRequest(int32 k)
	{
		BMessage request(fInput.Pick(4) == 0 ? static_cast<uint32>(fInput.Int32())
		                                     : static_cast<uint32>(CONTROLLER_OPEN_EDITOR));
		switch (fInput.Pick(4)) {
		case 0:
			break;
		case 1:
			request.AddInt32("Playlist", fInput.Int32());
			break;
		case 2:
			request.AddString("Playlist", "1");
			break;
		default:
			request.AddInt32("Playlist", fPlaylistIDs[k]);
			request.AddInt32("Playlist", fInput.Int32());
			break;
		}
		fController.SendToWatchers(&request);
		if (EditorProbe::Sync(be_app_messenger) != EditorProbe::kSynced)
			Fail("the application stopped answering");
		// A well-formed request among the malformed ones may have opened
		// the playlist's window.
		if (!fWindows[k].IsValid() && !fDeleted[k])
			fWindows[k] = EditorProbe::WindowOf(fPlaylists[k]);
	}

	// #pragma mark - the final check

	void _CheckMirrors()
	{
		for (int32 k = 0; k < kPlaylistCount; k++) {
			if (fDeleted[k] || !fWindows[k].IsValid())
				continue;
			fPlaylists[k]->SetLockFails(false);
			// Commands still queued may change the playlist; once they are
			// handled, nothing changes it any more.
			if (EditorProbe::Sync(fWindows[k]) == EditorProbe::kHung)
				Fail("an editor window stopped answering");
			BMessage whole(PLAYLIST_REORDERED);
			fWindows[k].SendMessage(&whole);
			if (EditorProbe::Sync(fWindows[k]) != EditorProbe::kSynced)
				Fail("an editor window stopped answering");

			std::vector<MirroredRow> rows;
			if (!EditorProbe::ReadRows(fWindows[k], &rows))
				Fail("an editor window has no list");
			const std::vector<MirroredRow> entries = EditorProbe::RowsOf(fPlaylists[k]);
			if (rows != entries) {
				Fail("rows differ from the playlist",
				     "rows: " + EditorProbe::Describe(rows) +
				         " entries: " + EditorProbe::Describe(entries));
			}
		}
	}

	FuzzInput& fInput;
	TestController fController;
	plugin_info fInfo;
	void* fInstance;
	bool fSyncEach;
	TestPlaylist* fPlaylists[kPlaylistCount];
	int32 fPlaylistIDs[kPlaylistCount];
	bool fDeleted[kPlaylistCount];
	bool fLockFails[kPlaylistCount];
	// Whether a window may have opened unregistered, its playlist refusing
	// the lock.
	bool fUnlisted[kPlaylistCount];
	BMessenger fWindows[kPlaylistCount];
};

// be_app for the whole process, on a thread of its own, with windows on the
// headless display.
class FuzzApplication : public BApplication
{
public:
	FuzzApplication() : BApplication("application/x-vnd.quillmere-fuzz") {}

	// BApplication hooks
	void ReadyToRun() override { fReady.set_value(); }

	static void Start()
	{
		kit::Display::UseHeadless();
		FuzzApplication* application = new FuzzApplication();
		std::future<void> ready = application->fReady.get_future();
		sThread = std::thread([application]() { application->Run(); });
		ready.wait();
	}

	static void Stop()
	{
		if (be_app->Lock())
			be_app->Quit();
		sThread.join();
		delete be_app;
	}

private:
	std::promise<void> fReady;
	static std::thread sThread;
};

std::thread FuzzApplication::sThread;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
	FuzzApplication::Start();
	// Before the statics go, so that be_app's thread has ended by then.
	atexit(FuzzApplication::Stop);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FuzzInput input(data, size);
	Session session(input);
	session.Run();
	return 0;
}
