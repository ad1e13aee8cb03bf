// The image's boundary with the host: the descriptor list read before any
// instance exists, the instance's entry points, and the watcher that opens
// one editor window per playlist. Every case runs twice: through the image
// the loader opens (add-ons/quillmere.so, resolving its host references
// from this program) and through the same code linked into this program.

#include "PlaylistEditorWatcher.h"
#include "Plugin.h"
#include "TestHost.h"
#include "Watchdog.h"

#include <PlaylistNotifications.h>
#include <PluginDescriptor.h>
#include <PluginInfo.h>

#include <Application.h>
#include <Window.h>
#include <image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum EntrySource
{
	kThroughImage,
	kLinked
};

std::string ImagePath()
{
	const char* buildDir = getenv("QM_BUILD_DIR");
	return std::string(buildDir != NULL ? buildDir : ".") + "/add-ons/quillmere.so";
}

class WatcherTest : public ::testing::TestWithParam<EntrySource>
{
protected:
	void SetUp() override
	{
		if (GetParam() == kThroughImage) {
			image = load_add_on(ImagePath().c_str());
			ASSERT_GT(image, 0) << ImagePath();
			void* symbol = NULL;
			ASSERT_EQ(get_image_symbol(image, "get_plugin_list", B_SYMBOL_TYPE_TEXT, &symbol),
			          B_OK);
			list = reinterpret_cast<get_plugin_list_fn>(symbol)();
		} else
			list = get_plugin_list();
		ASSERT_NE(list, nullptr);
		info.controller = &controller;
		info.host_version = 1;
		info.host_name = "test host";
	}

	void TearDown() override
	{
		if (instance != NULL)
			Destroy();
		TestHost::Reset();
		// The image stays loaded: windows it made may still be finishing on
		// their own threads in a failing case.
	}

	void Create() { ops = list[0]->create_fn(&instance, "first", "second", 42, &info, NULL); }

	void Destroy()
	{
		list[0]->destroy_fn(NULL, instance);
		instance = NULL;
	}

	PlaylistEditorWatcher* Watcher() const { return static_cast<PlaylistEditorWatcher*>(instance); }

	bool SyncApplication() { return SyncLooper(be_app_messenger); }

	static bool IsActive(const BMessenger& window)
	{
		if (!window.LockTarget())
			return false;
		BLooper* looper = NULL;
		window.Target(&looper);
		BWindow* target = dynamic_cast<BWindow*>(looper);
		const bool active = target != NULL && target->IsActive();
		looper->Unlock();
		return active;
	}

	// The windows listening to the playlist that still exist.
	static std::vector<BMessenger> LiveWindows(TestPlaylist* playlist)
	{
		std::vector<BMessenger> live;
		for (const BMessenger& listener : playlist->Listeners()) {
			if (listener.IsValid())
				live.push_back(listener);
		}
		return live;
	}

	TestPlaylist* PlaylistWithEntries()
	{
		TestPlaylist* playlist = TestHost::CreatePlaylist();
		playlist->Append("one");
		playlist->Append("two");
		return playlist;
	}

	image_id image = -1;
	plugin_descriptor** list = NULL;
	TestController controller;
	plugin_info info = {};
	void* instance = NULL;
	plugin_instance_ops* ops = NULL;
};

TEST_P(WatcherTest, DescriptorListBeforeAnyInstance)
{
	ASSERT_NE(list[0], nullptr);
	EXPECT_EQ(list[1], nullptr);
	const plugin_descriptor& descriptor = *list[0];
	EXPECT_EQ(descriptor.magic, 0x66616365u);
	EXPECT_EQ(descriptor.layout_version, 4u);
	EXPECT_STREQ(descriptor.id, "PlaylistEditor");
	EXPECT_EQ(descriptor.version, 1u);
	EXPECT_EQ(descriptor.flags, 0x10u);
	EXPECT_STREQ(descriptor.name, "Quillmere");
	EXPECT_EQ(descriptor.about_fn, nullptr);
	EXPECT_EQ(descriptor.configure_fn, nullptr);
	EXPECT_NE(descriptor.create_fn, nullptr);
	EXPECT_NE(descriptor.destroy_fn, nullptr);
	if (GetParam() == kLinked) {
		EXPECT_EQ(descriptor.create_fn, &getplugin);
		EXPECT_EQ(descriptor.destroy_fn, &destroyplugin);
	}

	// Two lines: what the plug-in is, then who made it.
	const std::string about = descriptor.about_text;
	const size_t newline = about.find('\n');
	ASSERT_NE(newline, std::string::npos);
	EXPECT_EQ(about.find('\n', newline + 1), std::string::npos);
	EXPECT_GT(newline, 0u);
	EXPECT_NE(about.find("playlist window"), std::string::npos);
	EXPECT_NE(about.find("the Quillmere developers", newline), std::string::npos);
}

TEST_P(WatcherTest, CreateJoinsTheApplicationAndTheController)
{
	Create();
	ASSERT_NE(ops, nullptr);
	EXPECT_EQ(ops->magic, 0x66696C74u);
	EXPECT_EQ(ops->layout_version, 4u);
	EXPECT_EQ(ops->op_1, nullptr);
	EXPECT_EQ(ops->op_2, nullptr);
	EXPECT_EQ(ops->op_3, nullptr);
	EXPECT_EQ(ops->op_4, nullptr);
	ASSERT_NE(instance, nullptr);

	EXPECT_EQ(controller.AddCount(), 1);
	EXPECT_EQ(controller.LockCount(), 1);
	EXPECT_EQ(controller.LockDepth(), 0);
	ASSERT_EQ(controller.Watchers().size(), 1u);
	BHandler* watcher = controller.Watchers()[0];
	EXPECT_EQ(watcher, static_cast<BHandler*>(Watcher()));
	EXPECT_EQ(watcher->Looper(), be_app);
	EXPECT_EQ(watcher->Name(), nullptr);
	EXPECT_EQ(Watcher()->CountEditors(), 0);

	Destroy();
	EXPECT_EQ(controller.RemoveCount(), 1);
	EXPECT_TRUE(controller.Watchers().empty());
	EXPECT_EQ(controller.LockDepth(), 0);
}

TEST_P(WatcherTest, DestroyingNothingDoesNothing)
{
	list[0]->destroy_fn(NULL, NULL);
	EXPECT_EQ(controller.RemoveCount(), 0);
}

TEST_P(WatcherTest, TwoRequestsOpenOneWindowAndActivateIt)
{
	Create();
	TestPlaylist* playlist = PlaylistWithEntries();
	controller.OpenEditor(playlist->PlaylistID());
	ASSERT_TRUE(SyncApplication());
	ASSERT_EQ(LiveWindows(playlist).size(), 1u);
	const BMessenger window = LiveWindows(playlist)[0];

	// The user brings another window to the front.
	BWindow* other =
	    new BWindow(BRect(0, 0, 50, 50), "other", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	other->Show();
	const BMessenger otherWindow(other);
	ASSERT_TRUE(other->Lock());
	other->Activate(true);
	other->Unlock();
	QM_WAIT_UNTIL(IsActive(otherWindow));
	// The editor learns of it by a message of its own.
	QM_WAIT_UNTIL(!IsActive(window));

	controller.OpenEditor(playlist->PlaylistID());
	ASSERT_TRUE(SyncApplication());
	ASSERT_TRUE(SyncLooper(window));
	EXPECT_EQ(LiveWindows(playlist).size(), 1u);
	EXPECT_EQ(playlist->Listeners().size(), 1u);
	EXPECT_EQ(Watcher()->CountEditors(), 1);

	QM_EXPECT_WAIT_UNTIL(IsActive(window));
	QM_EXPECT_WAIT_UNTIL(!IsActive(otherWindow));

	ASSERT_TRUE(other->Lock());
	other->Quit();
}

TEST_P(WatcherTest, ClosedWindowIsPrunedAndReplaced)
{
	Create();
	TestPlaylist* playlist = PlaylistWithEntries();
	controller.OpenEditor(playlist->PlaylistID());
	ASSERT_TRUE(SyncApplication());
	ASSERT_EQ(LiveWindows(playlist).size(), 1u);

	// The user closes the window; it deletes itself without a word.
	const BMessenger closed = LiveWindows(playlist)[0];
	ASSERT_EQ(closed.SendMessage(B_QUIT_REQUESTED), B_OK);
	ASSERT_TRUE(qmtest::WaitUntil([&]() { return !closed.IsValid(); }));
	EXPECT_EQ(Watcher()->CountEditors(), 1);

	controller.OpenEditor(playlist->PlaylistID());
	ASSERT_TRUE(SyncApplication());
	EXPECT_EQ(LiveWindows(playlist).size(), 1u);
	EXPECT_EQ(playlist->Listeners().size(), 2u);
	EXPECT_EQ(Watcher()->CountEditors(), 1);
}

TEST_P(WatcherTest, RequestMeetingTheUsersCloseOpensANewWindow)
{
	Create();
	TestPlaylist* playlist = PlaylistWithEntries();
	controller.OpenEditor(playlist->PlaylistID());
	ASSERT_TRUE(SyncApplication());
	ASSERT_EQ(LiveWindows(playlist).size(), 1u);
	const BMessenger closing = LiveWindows(playlist)[0];

	// The user closes the window while it is busy, and the host asks for
	// the playlist's editor before the window has handled the close. This
	// thread stands in for the application thread, and holds the window
	// meanwhile as its work would.
	BLooper* looper = NULL;
	ASSERT_TRUE(be_app->Lock());
	ASSERT_TRUE(closing.LockTarget());
	closing.Target(&looper);
	ASSERT_EQ(closing.SendMessage(B_QUIT_REQUESTED), B_OK);
	BMessage request(CONTROLLER_OPEN_EDITOR);
	request.AddInt32("Playlist", playlist->PlaylistID());
	Watcher()->MessageReceived(&request);
	looper->Unlock();
	be_app->Unlock();

	// The window closes as the user asked, and the request opens another.
	QM_WAIT_UNTIL(!closing.IsValid());
	QM_EXPECT_WAIT_UNTIL(LiveWindows(playlist).size() == 1u);
	ASSERT_TRUE(SyncApplication());
	EXPECT_EQ(LiveWindows(playlist).size(), 1u);
}

TEST_P(WatcherTest, WindowAtAReusedAddressIsNotTakenForTheClosedOne)
{
	Create();
	TestPlaylist* first = PlaylistWithEntries();
	TestPlaylist* second = PlaylistWithEntries();
	controller.OpenEditor(first->PlaylistID());
	ASSERT_TRUE(SyncApplication());
	const BMessenger closed = LiveWindows(first)[0];
	ASSERT_EQ(closed.SendMessage(B_QUIT_REQUESTED), B_OK);
	ASSERT_TRUE(qmtest::WaitUntil([&]() { return !closed.IsValid(); }));

	// The second window is likely to be built where the first one was.
	controller.OpenEditor(second->PlaylistID());
	ASSERT_TRUE(SyncApplication());
	controller.OpenEditor(first->PlaylistID());
	ASSERT_TRUE(SyncApplication());
	EXPECT_EQ(LiveWindows(first).size(), 1u);
	EXPECT_EQ(LiveWindows(second).size(), 1u);
	EXPECT_EQ(Watcher()->CountEditors(), 2);

	// Each live window is quit exactly once.
	Destroy();
	EXPECT_TRUE(LiveWindows(first).empty());
	EXPECT_TRUE(LiveWindows(second).empty());
}

TEST_P(WatcherTest, RequestsThatNameNoUsablePlaylistChangeNothing)
{
	Create();
	TestPlaylist* deleted = PlaylistWithEntries();
	const int32 deletedID = deleted->PlaylistID();
	TestHost::DeletePlaylist(deletedID);
	TestPlaylist* valid = PlaylistWithEntries();

	BMessage noField(CONTROLLER_OPEN_EDITOR);
	BMessage wrongType(CONTROLLER_OPEN_EDITOR);
	wrongType.AddString("Playlist", "1");
	BMessage gone(CONTROLLER_OPEN_EDITOR);
	gone.AddInt32("Playlist", deletedID);
	BMessage unknown(CONTROLLER_OPEN_EDITOR);
	unknown.AddInt32("Playlist", 987654);
	BMessage otherCode('abcd');
	otherCode.AddInt32("Playlist", valid->PlaylistID());
	for (BMessage* message : {&noField, &wrongType, &gone, &unknown, &otherCode})
		controller.SendToWatchers(message);
	ASSERT_TRUE(SyncApplication());

	EXPECT_EQ(Watcher()->CountEditors(), 0);
	EXPECT_TRUE(valid->Listeners().empty());
	EXPECT_EQ(be_app->CountWindows(), 0);
}

TEST_P(WatcherTest, DestroyQuitsEveryOpenWindow)
{
	Create();
	std::vector<TestPlaylist*> playlists;
	for (int32 i = 0; i < 3; i++) {
		playlists.push_back(PlaylistWithEntries());
		controller.OpenEditor(playlists.back()->PlaylistID());
	}
	ASSERT_TRUE(SyncApplication());
	std::vector<BMessenger> windows;
	for (TestPlaylist* playlist : playlists) {
		ASSERT_EQ(LiveWindows(playlist).size(), 1u);
		windows.push_back(LiveWindows(playlist)[0]);
	}
	EXPECT_EQ(be_app->CountWindows(), 3);

	Destroy();
	for (const BMessenger& window : windows)
		EXPECT_FALSE(window.IsValid());
	EXPECT_EQ(be_app->CountWindows(), 0);
	EXPECT_EQ(controller.RemoveCount(), 1);
}

TEST_P(WatcherTest, WindowShowsThePlaylist)
{
	Create();
	TestPlaylist* playlist = PlaylistWithEntries();
	playlist->SetCurrent(1);
	controller.OpenEditor(playlist->PlaylistID());
	ASSERT_TRUE(SyncApplication());
	ASSERT_EQ(LiveWindows(playlist).size(), 1u);
	const BMessenger window = LiveWindows(playlist)[0];
	ASSERT_TRUE(SyncLooper(window));
	// The window asked for the entries and for the current one's length.
	const PlaylistCalls calls = playlist->Calls();
	EXPECT_EQ(calls.nameForItem, 2);
	EXPECT_FALSE(calls.getInfo.empty());
	EXPECT_EQ(playlist->LockDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, WatcherTest, ::testing::Values(kThroughImage, kLinked),
                         [](const ::testing::TestParamInfo<EntrySource>& info) {
	                         return std::string(info.param == kThroughImage ? "ThroughImage"
	                                                                        : "Linked");
                         });

} // namespace
