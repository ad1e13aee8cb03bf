// Eight editor windows on eight playlists under load for a few seconds:
// host threads add, remove, rename, sort, shuffle and play as fast as they
// can, the windows' ticks run, and user threads click rows, buttons and
// bars and type keys into the windows. A watchdog aborts the program when
// nothing makes progress (a deadlock) instead of letting it hang. At the
// end every window mirrors its playlist.
//
// The load lasts a fixed time, not a fixed number of operations, so the
// test takes as long on a slow sanitizer build as on a fast one; it prints
// how many operations it held per second.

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

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

const int32 kWindowCount = 8;
const int32 kUserThreads = 2;
const int32 kInitialEntries = 60;
// Playlists are trimmed back when they grow past this.
const size_t kMaxEntries = 250;
// Host changes made between two waits for the playlist's window.
const int64 kHostBurst = 64;
// User actions between two waits for a window.
const int64 kUserBurst = 16;
const auto kLoadTime = std::chrono::seconds(3);
// No operation anywhere for this long means a deadlock.
const auto kStallLimit = std::chrono::seconds(60);

// Aborts the program, naming what it waited for, when the progress counter
// stops moving; a deadlocked window or host thread could not be joined, so
// failing the test by an assertion is not possible.
class Watchdog
{
public:
	explicit Watchdog(std::function<int64()> progress)
	    : fProgress(std::move(progress)), fThread([this]() { _Run(); })
	{
	}

	~Watchdog()
	{
		{
			std::lock_guard<std::mutex> guard(fLock);
			fDone = true;
		}
		fWake.notify_all();
		fThread.join();
	}

	void SetPhase(const char* phase)
	{
		std::lock_guard<std::mutex> guard(fLock);
		fPhase = phase;
	}

private:
	void _Run()
	{
		std::unique_lock<std::mutex> guard(fLock);
		int64 last = fProgress();
		auto lastChange = std::chrono::steady_clock::now();
		while (!fDone) {
			fWake.wait_for(guard, std::chrono::milliseconds(100));
			const int64 now = fProgress();
			if (now != last) {
				last = now;
				lastChange = std::chrono::steady_clock::now();
			} else if (std::chrono::steady_clock::now() - lastChange > kStallLimit) {
				fprintf(stderr, "stress watchdog: no progress for %lld s while %s: deadlock\n",
				        static_cast<long long>(kStallLimit.count()), fPhase);
				abort();
			}
		}
	}

	std::function<int64()> fProgress;
	std::mutex fLock;
	std::condition_variable fWake;
	bool fDone = false;
	const char* fPhase = "starting";
	std::thread fThread;
};

class StressTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		info.controller = &controller;
		info.host_version = 1;
		info.host_name = "stress host";
		get_plugin_list()[0]->create_fn(&instance, "", "", 0, &info, NULL);
		ASSERT_NE(instance, nullptr);
	}

	void TearDown() override
	{
		if (instance != NULL)
			get_plugin_list()[0]->destroy_fn(NULL, instance);
		for (const BMessenger& window : windows)
			EXPECT_TRUE(EditorProbe::WaitGone(window));
		TestHost::Reset();
	}

	void HostLoop(TestPlaylist* playlist, const BMessenger& window, uint32 seed)
	{
		std::mt19937 random(seed);
		for (int64 n = 1; !stop; n++) {
			HostStep(playlist, random);
			hostOperations++;
			// The host goes only as fast as its window follows, so that the
			// rate measured is one the windows hold rather than the growth
			// of their queues.
			if (n % kHostBurst == 0 && EditorProbe::Sync(window) == EditorProbe::kHung) {
				fprintf(stderr, "stress: an editor window stopped answering\n");
				abort();
			}
		}
	}

	void HostStep(TestPlaylist* playlist, std::mt19937& random)
	{
		std::vector<TestEntry> entries = playlist->Entries();
		auto anyID = [&]() { return entries.empty() ? -1 : entries[random() % entries.size()].id; };
		if (entries.size() > kMaxEntries) {
			std::vector<int32> doomed;
			for (int i = 0; i < 40; i++)
				doomed.push_back(anyID());
			playlist->RemoveIDs(doomed);
			return;
		}
		switch (random() % 14) {
		case 0:
			playlist->AppendMany(1 + random() % 5, "Added ");
			break;
		case 1:
			playlist->Append(("Track " + std::to_string(random() % 1000)).c_str(), 44100,
			                 44100 * (random() % 300));
			break;
		case 2:
			playlist->RemoveIDs({anyID(), anyID()});
			break;
		case 3:
			playlist->Rename(anyID(), ("Renamed " + std::to_string(random() % 1000)).c_str());
			break;
		case 4:
		case 5:
		case 6:
		case 7:
		case 8: {
			if (!playlist->Lock())
				break;
			const uint32 which = random() % 5;
			if (which == 0)
				playlist->Sort();
			else if (which == 1)
				playlist->SortByPath();
			else if (which == 2)
				playlist->Shuffle();
			else if (which == 3)
				playlist->PlayFile(anyID());
			else
				playlist->PlayNext();
			playlist->Unlock();
			break;
		}
		case 9:
			playlist->Reverse();
			break;
		case 10:
			playlist->SetCurrent(static_cast<int32>(random() % (entries.size() + 2)) - 1);
			break;
		case 11:
			playlist->SetHostPosition(random() % 200);
			break;
		case 12:
			playlist->SetHostVolume((random() % 21) / 10.0f);
			break;
		default:
			// Rarely everything goes at once.
			if (random() % 20 == 0 && playlist->Lock()) {
				playlist->MakeEmpty();
				playlist->Unlock();
			}
			break;
		}
	}

	void UserLoop(uint32 seed)
	{
		std::mt19937 random(seed);
		for (int64 n = 0; !stop; n++) {
			const BMessenger& window = windows[random() % kWindowCount];
			UserStep(window, random);
			userOperations++;
			// Now and then wait for the window: it must keep answering.
			if (n % kUserBurst == 0 && EditorProbe::Sync(window) == EditorProbe::kHung) {
				fprintf(stderr, "stress: an editor window stopped answering\n");
				abort();
			}
		}
	}

	void UserStep(const BMessenger& window, std::mt19937& random)
	{
		// Button and bar centres of the editor's right-hand column.
		static const float kButtonRows[] = {20, 50, 80, 110, 260, 290, 320, 350, 380};
		static const char* const kKeys[] = {"a", "R", "T", "7", "\x1e", "\x1f", "\x01", "\x04"};
		switch (random() % 8) {
		case 0:
		case 1: {
			const BPoint where(40, 2 + random() % 590);
			Post(window, EditorProbe::Mouse(B_MOUSE_DOWN, where, B_PRIMARY_MOUSE_BUTTON));
			Post(window, EditorProbe::Mouse(B_MOUSE_UP, where, 0));
			break;
		}
		case 2: {
			// "Remove All" (the fifth button) stays out: the host threads'
			// own rare emptying is enough.
			const float y = kButtonRows[random() % 9];
			const BPoint where(450, y);
			Post(window, EditorProbe::Mouse(B_MOUSE_DOWN, where, B_PRIMARY_MOUSE_BUTTON));
			Post(window, EditorProbe::Mouse(B_MOUSE_UP, where, 0));
			break;
		}
		case 3: {
			// A drag along one of the bars' bands.
			const float y = random() % 2 == 0 ? 170 : 210;
			Post(window, EditorProbe::Mouse(B_MOUSE_DOWN, BPoint(412 + random() % 70, y),
			                                B_PRIMARY_MOUSE_BUTTON));
			Post(window, EditorProbe::Mouse(B_MOUSE_MOVED, BPoint(380 + random() % 140, y),
			                                B_PRIMARY_MOUSE_BUTTON));
			Post(window, EditorProbe::Mouse(B_MOUSE_UP, BPoint(420, y), 0));
			break;
		}
		case 4:
			Post(window, EditorProbe::Key(kKeys[random() % 8]));
			break;
		case 5:
			Post(window, BMessage(kMsgTick));
			break;
		case 6: {
			// A play request, sometimes for an entry that has just gone.
			BMessage request(kMsgPlaySelectedEntry);
			request.AddInt32("ID", 1 + random() % 400);
			Post(window, request);
			break;
		}
		default:
			Post(window, EditorProbe::Resize(400 + random() % 400, 300 + random() % 400));
			break;
		}
	}

	static void Post(const BMessenger& window, BMessage message) { window.SendMessage(&message); }

	// Waits until no window has anything left that changes its playlist:
	// commands queued by the users change the host, whose notifications
	// then queue behind the wait.
	void Settle()
	{
		for (int round = 0; round < 4; round++) {
			for (const BMessenger& window : windows) {
				ASSERT_EQ(EditorProbe::Sync(window), EditorProbe::kSynced);
				settleSteps++;
			}
		}
	}

	TestController controller;
	plugin_info info{};
	void* instance = NULL;
	std::vector<TestPlaylist*> playlists;
	std::vector<BMessenger> windows;
	std::atomic<bool> stop{false};
	std::atomic<int64> hostOperations{0};
	std::atomic<int64> userOperations{0};
	std::atomic<int64> settleSteps{0};
};

TEST_F(StressTest, EightWindowsUnderBusyHostsMirrorTheirPlaylists)
{
	for (int32 i = 0; i < kWindowCount; i++) {
		TestPlaylist* playlist = TestHost::CreatePlaylist();
		playlist->AppendMany(kInitialEntries);
		playlist->SetCurrent(i);
		playlists.push_back(playlist);
		controller.OpenEditor(playlist->PlaylistID());
	}
	ASSERT_EQ(EditorProbe::Sync(be_app_messenger), EditorProbe::kSynced);
	for (TestPlaylist* playlist : playlists) {
		windows.push_back(EditorProbe::WindowOf(playlist));
		ASSERT_TRUE(windows.back().IsValid());
	}

	{
		// Everything that moves counts as progress.
		Watchdog watchdog([this]() { return hostOperations + userOperations + settleSteps; });

		watchdog.SetPhase("under load");
		const auto start = std::chrono::steady_clock::now();
		std::vector<std::thread> threads;
		for (int32 i = 0; i < kWindowCount; i++)
			threads.emplace_back([this, i]() { HostLoop(playlists[i], windows[i], 1000 + i); });
		for (int32 i = 0; i < kUserThreads; i++)
			threads.emplace_back([this, i]() { UserLoop(2000 + i); });
		std::this_thread::sleep_for(kLoadTime);
		stop = true;
		for (std::thread& thread : threads)
			thread.join();
		const double seconds =
		    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

		const double rate = (hostOperations + userOperations) / seconds;
		printf("stress: %lld host and %lld user operations in %.2f s: %.0f operations/s\n",
		       static_cast<long long>(hostOperations.load()),
		       static_cast<long long>(userOperations.load()), seconds, rate);
		RecordProperty("operations_per_second", std::to_string(static_cast<int64>(rate)));

		watchdog.SetPhase("settling");
		Settle();
		// A whole-list change brings every window to its playlist's order:
		// entries added ahead of a whole-list re-read are appended, as the
		// host's additions always are.
		for (TestPlaylist* playlist : playlists)
			playlist->Reverse();
		Settle();
	}

	EXPECT_GT(hostOperations.load(), 0);
	EXPECT_GT(userOperations.load(), 0);
	for (int32 i = 0; i < kWindowCount; i++) {
		SCOPED_TRACE("window " + std::to_string(i));
		std::vector<MirroredRow> rows;
		ASSERT_TRUE(EditorProbe::ReadRows(windows[i], &rows));
		const std::vector<MirroredRow> entries = EditorProbe::RowsOf(playlists[i]);
		EXPECT_TRUE(rows == entries) << "rows: " << EditorProbe::Describe(rows)
		                             << "\nentries: " << EditorProbe::Describe(entries);
	}
}

} // namespace
