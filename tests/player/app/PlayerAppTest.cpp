// The player's application on the desktop (a private X server): the player
// ends with its last window even when the application's port is full at the
// moment it finds the last window gone.

#include "PlayerApp.h"
#include "PlayerOptions.h"

#include "XvfbServer.h"

#include <Handler.h>
#include <Message.h>
#include <Window.h>

#include "DesktopDisplay.h"
#include "display/Display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <thread>

#include <unistd.h>

namespace {

// On the application's thread: 'hold' keeps it busy until the test lets it
// go, then looks for windows as the application's timer does; 'fill' does
// nothing.
class Holder : public BHandler
{
public:
	enum
	{
		kMsgHold = 'hold',
		kMsgFill = 'fill'
	};

	Holder() : BHandler("holder") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kMsgHold) {
			held.set_value();
			released.get_future().wait();
			BMessage check(PlayerApp::kMsgCheckWindows);
			be_app->MessageReceived(&check);
			return;
		}
		if (message->what != kMsgFill)
			BHandler::MessageReceived(message);
	}

	std::promise<void> held;
	std::promise<void> released;
};

TEST(PlayerAppTest, TheLastWindowClosedEndsThePlayerThoughThePortIsFullThen)
{
	// The server lives as long as the process, as the display does.
	static XvfbServer* server = nullptr;
	const std::string why = StartPrivateDesktop(&server);
	if (!why.empty())
		GTEST_SKIP() << why;

	char folder[] = "/tmp/quillmere-no-addons-XXXXXX";
	ASSERT_NE(mkdtemp(folder), nullptr);
	int input[2];
	ASSERT_EQ(pipe(input), 0);

	PlayerOptions options;
	options.addOnFolder = folder;
	// Named, so that the end of the input ends the player whatever the
	// windows do (the way out when the test fails).
	options.script = "test input";

	std::atomic<PlayerApp*> made{nullptr};
	std::promise<void> ended;
	std::future<void> end = ended.get_future();
	std::thread application([&]() {
		PlayerApp app(options, input[0]);
		app.PostMessage(PlayerApp::kMsgStart);
		made = &app;
		app.Run();
		made = nullptr;
		ended.set_value();
	});
	ASSERT_TRUE(Eventually([&] { return made.load() != nullptr; }));
	PlayerApp* app = made.load();
	if (kit::Display::Current()->IsHeadless()) {
		close(input[1]);
		application.join();
		GTEST_SKIP() << "no desktop display";
	}

	Holder holder;
	ASSERT_TRUE(app->Lock());
	app->AddHandler(&holder);
	app->Unlock();
	BMessage hold(Holder::kMsgHold);
	ASSERT_EQ(app->PostMessage(&hold, &holder), B_OK);
	holder.held.get_future().wait();

	// A window opens and closes while the application is busy, and its
	// port fills.
	BWindow* window = new BWindow(BRect(10, 10, 109, 109), "Last", B_TITLED_WINDOW, 0);
	ASSERT_TRUE(window->Lock());
	window->Quit();
	ASSERT_EQ(app->CountWindows(), 0);
	int posted = 0;
	for (; posted < 10000; posted++) {
		BMessage fill(Holder::kMsgFill);
		if (app->PostMessage(&fill, &holder) != B_OK)
			break;
	}
	ASSERT_LT(posted, 10000) << "the port never filled";
	holder.released.set_value();

	const bool quit = end.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
	EXPECT_TRUE(quit) << "the player did not end after its last window closed";
	close(input[1]);
	application.join();
	close(input[0]);
	rmdir(folder);
	// The display thread has done what the windows asked of it before the
	// process (and the X library with it) ends.
	static_cast<kit::DesktopDisplay*>(kit::Display::Current())->Flush();
}

} // namespace
