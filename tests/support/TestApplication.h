#ifndef TESTS_SUPPORT_TEST_APPLICATION_H
#define TESTS_SUPPORT_TEST_APPLICATION_H

// be_app for a test: TestApplication makes a BApplication and runs it on a
// background thread until the object goes out of scope, then quits it,
// waits for its thread and deletes it. be_app is process-wide, so when one
// already exists the object uses it and leaves it alone.
//
//   TEST(Editor, Opens) {
//       qmtest::TestApplication app;   // be_app runs from here on
//       ...
//   }
//
// Threads: construct and destroy on the test's thread.

#include "Watchdog.h"

#include <Application.h>

#include <atomic>
#include <thread>

namespace qmtest {

class TestApplication
{
public:
	explicit TestApplication(const char* signature = "application/x-vnd.quillmere-test")
	{
		if (be_app != NULL)
			return;
		fApp = new App(signature, &fReady);
		fThread = std::thread([app = fApp] { app->Run(); });
		EXPECT_TRUE(WaitUntil([this] { return fReady.load(); }))
		    << "the test application did not start";
	}

	~TestApplication()
	{
		if (fApp == NULL)
			return;
		if (fApp->Lock())
			fApp->Quit();
		fThread.join();
		delete fApp;
	}

	BApplication* Application() const { return be_app; }

	// Whether this object made (and will delete) be_app.
	bool OwnsApplication() const { return fApp != NULL; }

private:
	TestApplication(const TestApplication&) = delete;
	TestApplication& operator=(const TestApplication&) = delete;

	class App : public BApplication
	{
	public:
		App(const char* signature, std::atomic<bool>* ready)
		    : BApplication(signature), fReady(ready)
		{
		}

		// BApplication hooks
		void ReadyToRun() override { *fReady = true; }

	private:
		std::atomic<bool>* fReady;
	};

	App* fApp = NULL;
	std::thread fThread;
	std::atomic<bool> fReady{false};
};

} // namespace qmtest

#endif
