// Every window runs its own thread: views draw and hear input there, other
// threads reach a window through its lock, and a window quit from another
// thread goes away cleanly while input for it is still arriving.

#include "DemoWindow.h"
#include "InterfaceTestSupport.h"
#include "Watchdog.h"
#include "app/WindowMessengers.h"

#include <Looper.h>
#include <Messenger.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

// Notes the thread it draws on.
class ThreadView : public BView
{
public:
	// Bounds are inclusive, so the view covers 50 by 50 pixels from the window's corner and the
	// click at 10, 10 lands on it. Without B_WILL_DRAW, Draw would not be called.
	ThreadView() : BView(BRect(0, 0, 49, 49), "thread", B_FOLLOW_NONE, B_WILL_DRAW) {}
	void Draw(BRect) override { drawThread = find_thread(NULL); }
	void MouseDown(BPoint) override { inputThread = find_thread(NULL); }
	// Starts at -1, which no real thread has, so a view that never drew fails the comparison.
	thread_id drawThread = -1;
	thread_id inputThread = -1;
};

class LoggingDemo : public test::DemoWindow
{
public:
	LoggingDemo() : test::DemoWindow(20) {}
	void MessageReceived(BMessage* message) override
	{
		log.Record(message);
		test::DemoWindow::MessageReceived(message);
	}
	qmtest::MessageLog log;
};

TEST(WindowThreadsTest, EachWindowDrawsAndHandlesInputOnItsOwnThread)
{
	test::HeadlessDisplay();
	std::vector<BWindow*> windows;
	std::vector<ThreadView*> views;
	for (int i = 0; i < 3; i++) {
		BWindow* window = new BWindow(BRect(0, 0, 99, 99), "Thread", B_TITLED_WINDOW_LOOK,
		                              B_NORMAL_WINDOW_FEEL, 0);
		views.push_back(new ThreadView);
		window->AddChild(views.back());
		window->Show();
		windows.push_back(window);
	}
	std::set<thread_id> threads;
	for (size_t i = 0; i < windows.size(); i++) {
		test::Click(windows[i], 10, 10);
		// The window's own thread writes the views' plain fields, so the test reads them only
		// after Sync and while holding the window's lock.
		ASSERT_TRUE(test::Sync(windows[i]));
		ASSERT_TRUE(windows[i]->Lock());
		thread_id thread = windows[i]->Thread();
		EXPECT_EQ(views[i]->drawThread, thread);
		EXPECT_EQ(views[i]->inputThread, thread);
		EXPECT_NE(thread, find_thread(NULL));
		threads.insert(thread);
		windows[i]->Unlock();
	}
	// The set drops duplicates, so three entries for three windows means that no two share a
	// thread.
	EXPECT_EQ(threads.size(), windows.size());
	for (BWindow* window : windows)
		test::Quit(window);
}

TEST(WindowThreadsTest, WindowsTakeInputAndDescriptionsFromManyThreadsAtOnce)
{
	test::HeadlessDisplay();
	const int kClicks = 20;
	std::vector<LoggingDemo*> windows;
	for (int i = 0; i < 3; i++) {
		windows.push_back(new LoggingDemo);
		windows.back()->Show();
	}
	std::vector<std::thread> threads;
	std::atomic<int> described{0};
	for (LoggingDemo* window : windows) {
		// The window pointer is copied because the loop variable changes with each pass. The
		// counter is shared by reference and outlives the threads, which are joined below.
		threads.emplace_back([window, &described] {
			for (int i = 0; i < kClicks; i++) {
				test::Click(window, 250, 20);               // the Play button
				// Over ten passes y steps through 5, 19, 33 and so on to 131, then starts again.
				test::Click(window, 50, 5 + (i % 10) * 14); // a row
				if (kit::DescribeWindow(window).find("BButton \"play\"") != std::string::npos)
					described++;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	// Three windows times 20 passes makes 60 descriptions, each of which has to name the button.
	EXPECT_EQ(described.load(), kClicks * int(windows.size()));
	for (LoggingDemo* window : windows) {
		QM_EXPECT_WAIT_UNTIL(window->log.Count() >= size_t(kClicks));
		ASSERT_TRUE(test::Sync(window));
		for (uint32 code : window->log.Codes())
			EXPECT_EQ(code, test::kMsgPlay);
		ASSERT_TRUE(window->Lock());
		EXPECT_GE(window->list->CurrentSelection(), 0);
		window->Quit();
	}
}

TEST(WindowThreadsTest, AWindowQuitFromAnotherThreadGoesWhileInputArrives)
{
	test::HeadlessDisplay();
	for (int round = 0; round < 5; round++) {
		test::DemoWindow* window = new test::DemoWindow(50);
		window->Show();
		// Taken before the input thread starts, so that thread needs only the id and never touches
		// the window object that Quit destroys.
		kit::DisplayWindowID id = kit::WindowDisplayID(window);
		std::atomic<bool> stop{false};
		std::thread input([id, &stop] {
			for (int i = 0; !stop; i++) {
				kit::Display::Current()->InjectMouseMove(id, test::At(float(i % 300), 40));
				kit::Display::Current()->InjectKey(id, "\x1f", 0, 0);
			}
		});
		ASSERT_TRUE(window->Lock());
		window->list->Select(3);
		window->Quit();
		EXPECT_FALSE(test::Alive(window));
		// Set only after Quit, so input is injected throughout it. The join would never return
		// without this.
		stop = true;
		input.join();
	}
}

// Another thread walks the windows while they close on their own threads (a
// console asking every window for its state as the user closes one): each
// window it reaches is either whole and locked, or gone and refused, never
// one half destroyed.
TEST(WindowThreadsTest, WindowsReachedByMessengerWhileTheyCloseAreWholeOrGone)
{
	test::HeadlessDisplay();
	std::atomic<bool> stop{false};
	std::atomic<int> locked{0};
	std::thread walker([&] {
		while (!stop) {
			for (const BMessenger& target : kit::WindowMessengers()) {
				if (!target.LockTarget())
					continue;
				BLooper* looper = NULL;
				target.Target(&looper);
				BWindow* window = dynamic_cast<BWindow*>(looper);
				ASSERT_NE(window, nullptr);
				EXPECT_STREQ("Closing", window->Title());
				locked++;
				window->Unlock();
			}
		}
	});
	for (int round = 0; round < 20; round++) {
		BWindow* window = new BWindow(BRect(0, 0, 99, 99), "Closing", B_TITLED_WINDOW_LOOK,
		                              B_NORMAL_WINDOW_FEEL, 0);
		window->Show();
		// Closed on its own thread, as the close button does.
		const BMessenger messenger(window);
		messenger.SendMessage(B_QUIT_REQUESTED);
		EXPECT_TRUE(qmtest::WaitUntil([&messenger] { return !messenger.IsValid(); }));
	}
	stop = true;
	walker.join();
	EXPECT_GT(locked.load(), 0);
}

} // namespace
