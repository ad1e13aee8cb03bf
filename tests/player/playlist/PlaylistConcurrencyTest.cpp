// The playlist shared between threads: editors reading under the lock while
// the host changes it, a deletion while handles are in use, and the
// transport thread starting the next entry.

#include "NotificationRecorder.h"

#include "Playlist.h"
#include "PlaylistRegistry.h"

#include <FileInfo.h>
#include <Looper.h>
#include <Message.h>
#include <PlaylistNotifications.h>

#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Readers walk the list under the lock and check that what they read is
// consistent while a writer adds, removes, renames and reorders.
TEST(PlaylistConcurrencyTest, ReadersSeeAConsistentListWhileItChanges)
{
	PlaylistPtr handle = PlaylistRegistry::Default().Create("shared");
	Playlist* playlist = PlaylistRegistry::Cast(handle);
	NotificationRecorder* recorder = NotificationRecorder::Start();
	ASSERT_TRUE(playlist->Lock());
	playlist->AddListener(recorder);
	playlist->Unlock();

	std::atomic<bool> done{false};
	std::atomic<int> inconsistencies{0};
	std::vector<std::thread> readers;
	for (int r = 0; r < 3; r++) {
		readers.emplace_back([&, handle]() {
			while (!done) {
				if (!handle->Lock())
					break;
				for (int32 i = 0; i < handle->CountItems(); i++) {
					int32 id = handle->IDForItemAt(i);
					if (id < 0 || playlist->IndexOf(id) != i || handle->NameForItem(id)[0] == '\0')
						inconsistencies++;
					file_info info;
					handle->GetInfo(id, &info);
				}
				int32 current = handle->CurrentIndex();
				if (current >= handle->CountItems())
					inconsistencies++;
				handle->Unlock();
			}
		});
	}

	for (int round = 0; round < 200; round++) {
		std::vector<int32> ids = playlist->AddEntries({PlaylistEntrySpec::Virtual("x", 1),
		                                               PlaylistEntrySpec::Virtual("y", 2),
		                                               PlaylistEntrySpec::Virtual("z", 3)});
		playlist->RenameEntries({{ids[1], "renamed"}});
		ASSERT_TRUE(playlist->Lock());
		playlist->Shuffle();
		playlist->PlayFile(ids[2]);
		playlist->Remove(ids[0]);
		playlist->Sort();
		playlist->Unlock();
		if (round % 50 == 49) {
			ASSERT_TRUE(playlist->Lock());
			playlist->MakeEmpty();
			playlist->Unlock();
		}
	}
	done = true;
	for (std::thread& reader : readers)
		reader.join();
	EXPECT_EQ(0, inconsistencies.load());

	PlaylistRegistry::Default().Delete(playlist->ID());
	NotificationRecorder::QuitRecorder(recorder);
}

// Threads holding handles keep calling Lock() while the host deletes the
// playlist: each either gets the lock on the live playlist or false, and
// the object is freed once, by the last handle.
TEST(PlaylistConcurrencyTest, DeletingWhileOthersHoldHandles)
{
	for (int round = 0; round < 20; round++) {
		PlaylistPtr handle = PlaylistRegistry::Default().Create("deleted under use");
		Playlist* playlist = PlaylistRegistry::Cast(handle);
		playlist->AddEntries(
		    {PlaylistEntrySpec::Virtual("a", 30), PlaylistEntrySpec::Virtual("b", 30)});
		std::atomic<bool> start{false};
		std::vector<std::thread> users;
		for (int u = 0; u < 4; u++) {
			users.emplace_back([&start, copy = handle]() {
				while (!start) {
				}
				for (int i = 0; i < 200; i++) {
					if (!copy->Lock()) {
						EXPECT_FALSE(copy.IsValid());
						return;
					}
					copy->PlayNext();
					copy->Position();
					copy->Unlock();
				}
			});
		}
		start = true;
		PlaylistRegistry::Default().Delete(playlist->ID());
		handle = PlaylistPtr();
		for (std::thread& user : users)
			user.join();
	}
}

// Short entries play to their end and the next one starts, announced by
// current-changed; after the last one playback stops.
TEST(PlaylistConcurrencyTest, TheNextEntryStartsAtTheEnd)
{
	PlaylistPtr handle = PlaylistRegistry::Default().Create("advancing");
	Playlist* playlist = PlaylistRegistry::Cast(handle);
	std::vector<int32> ids = playlist->AddEntries({PlaylistEntrySpec::Virtual("short 1", 0.05),
	                                               PlaylistEntrySpec::Virtual("short 2", 0.05),
	                                               PlaylistEntrySpec::Virtual("short 3", 0.05)});
	NotificationRecorder* recorder = NotificationRecorder::Start();
	ASSERT_TRUE(playlist->Lock());
	playlist->AddListener(recorder);
	playlist->Play();
	playlist->Unlock();

	std::vector<BMessage> messages = recorder->WaitFor(2);
	for (const BMessage& message : messages) {
		EXPECT_EQ(uint32(PLAYLIST_CURRENT_CHANGED), message.what);
		EXPECT_EQ((std::vector<int32>{playlist->ID()}),
		          NotificationRecorder::Values(message, "Playlist"));
	}

	// Wait, with a watchdog, for the last entry to end.
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	bool stopped = false;
	while (!stopped && std::chrono::steady_clock::now() < deadline) {
		ASSERT_TRUE(playlist->Lock());
		stopped = playlist->State() == kPlaybackStopped;
		playlist->Unlock();
		if (!stopped)
			std::this_thread::yield();
	}
	ASSERT_TRUE(stopped) << "watchdog: playback never reached the end";
	ASSERT_TRUE(playlist->Lock());
	EXPECT_EQ(ids[2], playlist->CurrentID());
	EXPECT_EQ(0.0, playlist->Position());
	playlist->Unlock();

	PlaylistRegistry::Default().Delete(playlist->ID());
	NotificationRecorder::QuitRecorder(recorder);
}

// Playback does not wait for the playlist's lock: while another thread
// holds it, the entry that ends is followed by the next one all the same
// (its position counts on); the playlist makes that entry current, with its
// notification, once the lock is free.
TEST(PlaylistConcurrencyTest, PlaybackGoesOnWhileTheLockIsHeld)
{
	PlaylistPtr handle = PlaylistRegistry::Default().Create("held");
	Playlist* playlist = PlaylistRegistry::Cast(handle);
	std::vector<int32> ids = playlist->AddEntries(
	    {PlaylistEntrySpec::Virtual("short", 0.05), PlaylistEntrySpec::Virtual("long", 30)});
	NotificationRecorder* recorder = NotificationRecorder::Start();
	ASSERT_TRUE(playlist->Lock());
	playlist->AddListener(recorder);
	playlist->PlayFile(ids[0]);
	// Held across the first entry's end.
	std::this_thread::sleep_for(std::chrono::milliseconds(400));
	// The second entry plays: a position past the first one's length.
	EXPECT_GT(playlist->Position(), 0.2);
	EXPECT_EQ(ids[0], playlist->CurrentID());
	EXPECT_EQ(kPlaybackPlaying, playlist->State());
	playlist->Unlock();

	// The click's notification, then the playlist following the transport.
	std::vector<BMessage> messages = recorder->WaitFor(2);
	ASSERT_EQ(2u, messages.size());
	EXPECT_EQ(uint32(PLAYLIST_CURRENT_CHANGED), messages[1].what);
	ASSERT_TRUE(playlist->Lock());
	EXPECT_EQ(ids[1], playlist->CurrentID());
	EXPECT_GT(playlist->Position(), 0.2);
	playlist->Unlock();

	PlaylistRegistry::Default().Delete(playlist->ID());
	NotificationRecorder::QuitRecorder(recorder);
}

// The position follows the clock while playing and holds while paused.
TEST(PlaylistConcurrencyTest, PositionAdvancesWhilePlaying)
{
	PlaylistPtr handle = PlaylistRegistry::Default().Create("clock");
	Playlist* playlist = PlaylistRegistry::Cast(handle);
	playlist->AddEntries({PlaylistEntrySpec::Virtual("long", 3600)});
	ASSERT_TRUE(playlist->Lock());
	playlist->SetPosition(100);
	playlist->Play();
	playlist->Unlock();

	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	double position = 0;
	while (position <= 100.01 && std::chrono::steady_clock::now() < deadline) {
		ASSERT_TRUE(playlist->Lock());
		position = playlist->Position();
		playlist->Unlock();
		std::this_thread::yield();
	}
	EXPECT_GT(position, 100.01) << "watchdog: the position did not move";

	ASSERT_TRUE(playlist->Lock());
	playlist->Pause();
	double paused = playlist->Position();
	playlist->Unlock();
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	ASSERT_TRUE(playlist->Lock());
	EXPECT_EQ(paused, playlist->Position());
	EXPECT_EQ(kPlaybackPaused, playlist->State());
	playlist->Unlock();

	PlaylistRegistry::Default().Delete(playlist->ID());
}

// What is announced while the lock is held goes out when the outermost
// hold ends, so a listener woken by it finds the playlist free.
TEST(PlaylistConcurrencyTest, NotificationsWaitForTheLockToBeReleased)
{
	PlaylistPtr handle = PlaylistRegistry::Default().Create("held");
	Playlist* playlist = PlaylistRegistry::Cast(handle);
	NotificationRecorder* recorder = NotificationRecorder::Start();
	ASSERT_TRUE(playlist->Lock());
	playlist->AddListener(recorder);
	ASSERT_TRUE(playlist->Lock());
	const std::vector<int32> ids = playlist->AddEntries({PlaylistEntrySpec::Virtual("a", 1)});
	playlist->RenameEntries({{ids[0], "b"}});
	playlist->Unlock();
	// Still held once: nothing has been sent.
	EXPECT_TRUE(recorder->Drain().empty());
	playlist->Unlock();

	const std::vector<BMessage> messages = recorder->Drain();
	std::vector<uint32> codes;
	for (const BMessage& message : messages)
		codes.push_back(message.what);
	EXPECT_EQ((std::vector<uint32>{PLAYLIST_ITEMS_ADDED, PLAYLIST_CURRENT_CHANGED,
	                               PLAYLIST_NAMES_CHANGED}),
	          codes);
	NotificationRecorder::QuitRecorder(recorder);
	PlaylistRegistry::Default().Delete(playlist->ID());
}

// Threads changing the playlist at once: a listener that applies every
// notification in the order it arrives ends with the playlist's own order,
// which it could not if two threads' notifications overtook each other.
TEST(PlaylistConcurrencyTest, NotificationsFromManyThreadsKeepTheirOrder)
{
	PlaylistPtr handle = PlaylistRegistry::Default().Create("ordered");
	Playlist* playlist = PlaylistRegistry::Cast(handle);
	NotificationRecorder* recorder = NotificationRecorder::Start();
	ASSERT_TRUE(playlist->Lock());
	playlist->AddListener(recorder);
	playlist->Unlock();

	std::vector<std::thread> writers;
	for (int w = 0; w < 4; w++) {
		writers.emplace_back([playlist, w]() {
			for (int round = 0; round < 50; round++) {
				const std::vector<int32> ids = playlist->AddEntries(
				    {PlaylistEntrySpec::Virtual("w", 1), PlaylistEntrySpec::Virtual("x", 1)},
				    round % 3 == 0 ? 0 : -1);
				if ((round + w) % 2 == 0)
					playlist->RemoveEntries({ids[0]});
			}
		});
	}
	for (std::thread& writer : writers)
		writer.join();

	std::vector<int32> mirrored;
	for (const BMessage& message : recorder->Drain()) {
		if (message.what == PLAYLIST_ITEMS_ADDED) {
			const std::vector<int32> added = NotificationRecorder::Values(message, "ID");
			const std::vector<int32> at = NotificationRecorder::Values(message, "index");
			for (size_t i = 0; i < added.size(); i++) {
				ASSERT_LE(size_t(at[i]), mirrored.size());
				mirrored.insert(mirrored.begin() + at[i], added[i]);
			}
		} else if (message.what == PLAYLIST_ITEMS_REMOVED) {
			for (int32 id : NotificationRecorder::Values(message, "ID")) {
				auto found = std::find(mirrored.begin(), mirrored.end(), id);
				ASSERT_NE(found, mirrored.end()) << "removed before it was added: " << id;
				mirrored.erase(found);
			}
		}
	}
	std::vector<int32> actual;
	ASSERT_TRUE(playlist->Lock());
	for (int32 i = 0; i < playlist->CountItems(); i++)
		actual.push_back(playlist->IDForItemAt(i));
	playlist->Unlock();
	EXPECT_EQ(actual, mirrored);
	NotificationRecorder::QuitRecorder(recorder);
	PlaylistRegistry::Default().Delete(playlist->ID());
}

// A listener that takes the playlist's lock for every notification and is
// slow about it, as a window re-reading a long list is: its port fills
// while writers hold the lock and go on changing the playlist. No writer
// may wait for that listener while it holds a lock the listener needs, and
// every notification still arrives, once and in order.
class SlowLockingListener : public BLooper
{
public:
	explicit SlowLockingListener(Playlist* playlist) : BLooper("slow listener"), fPlaylist(playlist)
	{
		Run();
	}

	// BHandler hooks
	void MessageReceived(BMessage* message) override
	{
		if (message->what != PLAYLIST_ITEMS_ADDED && message->what != PLAYLIST_ITEMS_REMOVED)
			return;
		ASSERT_TRUE(fPlaylist->Lock());
		snooze(300);
		fPlaylist->Unlock();
		std::lock_guard<std::mutex> guard(fMutex);
		if (message->what == PLAYLIST_ITEMS_ADDED) {
			const std::vector<int32> added = NotificationRecorder::Values(*message, "ID");
			const std::vector<int32> at = NotificationRecorder::Values(*message, "index");
			for (size_t i = 0; i < added.size(); i++) {
				ASSERT_LE(size_t(at[i]), fMirrored.size());
				fMirrored.insert(fMirrored.begin() + at[i], added[i]);
			}
		} else {
			for (int32 id : NotificationRecorder::Values(*message, "ID")) {
				auto found = std::find(fMirrored.begin(), fMirrored.end(), id);
				ASSERT_NE(found, fMirrored.end()) << "removed before it was added: " << id;
				fMirrored.erase(found);
			}
		}
	}

	std::vector<int32> Mirrored()
	{
		std::lock_guard<std::mutex> guard(fMutex);
		return fMirrored;
	}

private:
	Playlist* fPlaylist;
	std::mutex fMutex;
	std::vector<int32> fMirrored;
};

TEST(PlaylistConcurrencyTest, ASlowListenerWithAFullPortHoldsUpNoWriter)
{
	PlaylistPtr handle = PlaylistRegistry::Default().Create("slow listener");
	Playlist* playlist = PlaylistRegistry::Cast(handle);
	SlowLockingListener* listener = new SlowLockingListener(playlist);
	ASSERT_TRUE(playlist->Lock());
	playlist->AddListener(listener);
	playlist->Unlock();

	// More notifications than the listener's port holds, sent while the
	// listener waits for the lock the writers hold.
	std::vector<std::thread> writers;
	for (int w = 0; w < 4; w++) {
		writers.emplace_back([playlist, w]() {
			for (int round = 0; round < 100; round++) {
				ASSERT_TRUE(playlist->Lock());
				const std::vector<int32> ids = playlist->AddEntries(
				    {PlaylistEntrySpec::Virtual("w", 1), PlaylistEntrySpec::Virtual("x", 1)},
				    round % 3 == 0 ? 0 : -1);
				if ((round + w) % 2 == 0)
					playlist->RemoveEntries({ids[0]});
				playlist->Unlock();
			}
		});
	}
	for (std::thread& writer : writers)
		writer.join();

	std::vector<int32> actual;
	ASSERT_TRUE(playlist->Lock());
	for (int32 i = 0; i < playlist->CountItems(); i++)
		actual.push_back(playlist->IDForItemAt(i));
	playlist->Unlock();
	QM_EXPECT_WAIT_UNTIL(listener->Mirrored() == actual);
	ASSERT_TRUE(listener->Lock());
	listener->Quit();
	PlaylistRegistry::Default().Delete(playlist->ID());
}

} // namespace
