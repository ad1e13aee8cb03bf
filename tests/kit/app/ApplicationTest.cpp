// BApplication: be_app and be_app_messenger, Run() on any thread, quitting,
// and the windows it counts.

#include <Application.h>
#include <Looper.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>

#include "WindowList.h"

#include "MessageLog.h"
#include "TestApplication.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class TestApp : public BApplication
{
public:
	TestApp() : BApplication("application/x-vnd.quillmere-app-test") {}

	std::atomic<int> readyCount{0};
	std::atomic<thread_id> readyThread{-1};
	std::atomic<int> received{0};

	// BApplication hooks
	void ReadyToRun() override
	{
		// The thread first: a test that sees the count may read it at once.
		readyThread = find_thread(NULL);
		readyCount++;
	}

	// BHandler hooks
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'ping')
			received++;
		else
			BApplication::MessageReceived(message);
	}
};

TEST(BApplication, SetsBeAppAndRunsOnTheCallingThread)
{
	ASSERT_EQ(be_app, nullptr);
	TestApp* app = new TestApp;
	EXPECT_EQ(app->InitCheck(), B_OK);
	EXPECT_EQ(be_app, app);
	EXPECT_TRUE(be_app_messenger.IsValid());
	EXPECT_TRUE(BMessenger("application/x-vnd.quillmere-app-test").IsValid());

	// Messages posted before Run() wait for it.
	EXPECT_EQ(be_app_messenger.SendMessage('ping'), B_OK);
	thread_id runThread = -1;
	thread_id returned = 0;
	std::thread runner([&] {
		runThread = find_thread(NULL);
		returned = app->Run();
	});
	QM_WAIT_UNTIL(app->received == 1 && app->readyCount == 1);
	EXPECT_EQ(app->Thread(), app->readyThread);
	EXPECT_FALSE(app->IsLaunching());

	ASSERT_TRUE(app->Lock());
	app->Quit();
	runner.join();
	EXPECT_EQ(returned, runThread);
	EXPECT_EQ(app->readyCount, 1);
	delete app;
	EXPECT_EQ(be_app, nullptr);
	EXPECT_FALSE(be_app_messenger.IsValid());
}

TEST(BApplication, OnlyOneApplicationAtATime)
{
	qmtest::TestApplication first;
	ASSERT_TRUE(first.OwnsApplication());
	BApplication* before = be_app;
	status_t error = B_OK;
	BApplication second("application/x-vnd.quillmere-second", &error);
	EXPECT_EQ(error, B_ALREADY_RUNNING);
	EXPECT_EQ(be_app, before);
	// The test application object reuses a running be_app.
	qmtest::TestApplication nested;
	EXPECT_FALSE(nested.OwnsApplication());
}

TEST(BApplication, QuitRequestedEndsRun)
{
	TestApp* app = new TestApp;
	std::atomic<bool> returned{false};
	std::thread runner([&] {
		app->Run();
		returned = true;
	});
	QM_WAIT_UNTIL(app->readyCount == 1);
	ASSERT_EQ(be_app_messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
	QM_WAIT_UNTIL(returned);
	runner.join();
	delete app;
}

// A stand-in for a window: a looper that registers itself in the window
// list, and refuses to quit when told to.
class FakeWindow : public BLooper
{
public:
	explicit FakeWindow(bool agrees, std::atomic<int>* destroyed)
	    : BLooper("fake window"), fAgrees(agrees), fDestroyed(destroyed)
	{
		kit::RegisterWindow(reinterpret_cast<BWindow*>(this), this);
		Run();
	}
	~FakeWindow() override
	{
		kit::UnregisterWindow(reinterpret_cast<BWindow*>(this));
		(*fDestroyed)++;
	}

	// BLooper hooks
	bool QuitRequested() override { return fAgrees; }

private:
	bool fAgrees;
	std::atomic<int>* fDestroyed;
};

TEST(BApplication, QuitRequestedAsksEveryWindow)
{
	qmtest::TestApplication app;
	std::atomic<int> destroyed{0};
	new FakeWindow(true, &destroyed);
	FakeWindow* stubborn = new FakeWindow(false, &destroyed);
	new FakeWindow(true, &destroyed);
	EXPECT_EQ(be_app->CountWindows(), 3);
	EXPECT_EQ(be_app->WindowAt(1), reinterpret_cast<BWindow*>(stubborn));
	EXPECT_EQ(be_app->WindowAt(3), nullptr);

	// The first window quits, the second refuses, so the application stays
	// and the third is not asked.
	ASSERT_TRUE(be_app->Lock());
	EXPECT_FALSE(be_app->QuitRequested());
	be_app->Unlock();
	EXPECT_EQ(destroyed, 1);
	EXPECT_EQ(be_app->CountWindows(), 2);

	ASSERT_TRUE(stubborn->Lock());
	stubborn->Quit();
	ASSERT_TRUE(be_app->Lock());
	EXPECT_TRUE(be_app->QuitRequested());
	be_app->Unlock();
	EXPECT_EQ(destroyed, 3);
	EXPECT_EQ(be_app->CountWindows(), 0);
}

TEST(BApplication, RepliesWithoutATargetGoToTheApplication)
{
	class Asker : public BApplication
	{
	public:
		Asker() : BApplication("application/x-vnd.quillmere-replies") {}
		std::atomic<int> replies{0};
		void MessageReceived(BMessage* message) override
		{
			if (message->what == B_REPLY && message->IsReply())
				replies++;
		}
	};
	class Answerer : public BLooper
	{
	public:
		Answerer() { Run(); }
		void MessageReceived(BMessage* message) override { message->SendReply(B_REPLY); }
	};
	Asker* app = new Asker;
	std::thread runner([app] { app->Run(); });
	Answerer* answerer = new Answerer;
	EXPECT_EQ(answerer->PostMessage('ask '), B_OK);
	QM_WAIT_UNTIL(app->replies == 1);
	ASSERT_TRUE(answerer->Lock());
	answerer->Quit();
	ASSERT_TRUE(app->Lock());
	app->Quit();
	runner.join();
	delete app;
}

TEST(BApplication, ARunnerMadeBeforeRunTicksOnTheApplicationsThread)
{
	// The pulse runner exists before the application runs: the pulses that
	// fell due meanwhile wait in its port, and later ones come on time, all
	// handled on the thread that called Run().
	class Pulsing : public BApplication
	{
	public:
		Pulsing() : BApplication("application/x-vnd.quillmere-pulse") {}
		std::atomic<int> pulses{0};
		std::atomic<thread_id> pulseThread{-1};
		void Pulse() override
		{
			pulseThread = find_thread(NULL);
			pulses++;
		}
	};
	Pulsing* app = new Pulsing;
	app->SetPulseRate(2000);
	snooze(7000);
	std::atomic<thread_id> runThread{-1};
	std::thread runner([&] {
		runThread = find_thread(NULL);
		app->Run();
	});
	QM_WAIT_UNTIL(app->pulses >= 3);
	QM_WAIT_UNTIL(app->pulses >= 6);
	EXPECT_EQ(app->pulseThread, runThread);
	ASSERT_TRUE(app->Lock());
	app->Quit();
	runner.join();
	delete app;
}

} // namespace
