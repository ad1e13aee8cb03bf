// The controller: watchers registered under its lock receive the
// open-editor request; watchers that are gone are dropped.

#include "NotificationRecorder.h"

#include "PlayerController.h"

#include <PlaylistNotifications.h>

#include <gtest/gtest.h>

namespace {

TEST(PlayerControllerTest, TheOpenEditorRequestReachesEveryWatcher)
{
	PlayerController controller;
	NotificationRecorder* first = NotificationRecorder::Start();
	NotificationRecorder* second = NotificationRecorder::Start();
	ASSERT_TRUE(controller.Lock());
	EXPECT_EQ(B_OK, controller.AddWatcher(first));
	EXPECT_EQ(B_OK, controller.AddWatcher(second));
	controller.Unlock();

	EXPECT_EQ(2, controller.OpenEditor(7));
	for (NotificationRecorder* watcher : {first, second}) {
		std::vector<BMessage> messages = watcher->WaitFor(1);
		ASSERT_EQ(1u, messages.size());
		EXPECT_EQ(uint32(CONTROLLER_OPEN_EDITOR), messages[0].what);
		EXPECT_EQ((std::vector<int32>{7}), NotificationRecorder::Values(messages[0], "Playlist"));
	}

	ASSERT_TRUE(controller.Lock());
	EXPECT_EQ(B_OK, controller.RemoveWatcher(first));
	EXPECT_NE(B_OK, controller.RemoveWatcher(first));
	controller.Unlock();
	EXPECT_EQ(1, controller.OpenEditor(8));
	EXPECT_EQ(1u, first->Drain().size());
	EXPECT_EQ(2u, second->WaitFor(2).size());

	NotificationRecorder::QuitRecorder(first);
	NotificationRecorder::QuitRecorder(second);
}

TEST(PlayerControllerTest, AWatcherThatIsGoneIsDropped)
{
	PlayerController controller;
	NotificationRecorder* doomed = NotificationRecorder::Start();
	BHandler loose("no looper");
	ASSERT_TRUE(controller.Lock());
	EXPECT_EQ(B_OK, controller.AddWatcher(doomed));
	EXPECT_NE(B_OK, controller.AddWatcher(&loose));
	EXPECT_NE(B_OK, controller.AddWatcher(nullptr));
	controller.Unlock();
	NotificationRecorder::QuitRecorder(doomed);

	EXPECT_EQ(0, controller.OpenEditor(1));
	EXPECT_EQ(0, controller.CountWatchers());
}

// The lock is recursive: a watcher registering itself may already hold it.
TEST(PlayerControllerTest, TheLockIsRecursive)
{
	PlayerController controller;
	ASSERT_TRUE(controller.Lock());
	ASSERT_TRUE(controller.Lock());
	EXPECT_EQ(0, controller.CountWatchers());
	controller.Unlock();
	controller.Unlock();
}

} // namespace
