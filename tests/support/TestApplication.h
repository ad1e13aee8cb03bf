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

#include "ApplicationThread.h"

#include <Application.h>

#include <gtest/gtest.h>

namespace qmtest {

class TestApplication
{
public:
	explicit TestApplication(const char* signature = "application/x-vnd.quillmere-test")
	{
		if (be_app != NULL)
			return;
		fOwns = true;
		EXPECT_TRUE(ApplicationThread::Start(signature)) << "the test application did not start";
	}

	~TestApplication()
	{
		if (fOwns)
			ApplicationThread::Stop(ApplicationThread::kQuitAtOnce);
	}

	BApplication* Application() const { return be_app; }

	// Whether this object made (and will delete) be_app.
	bool OwnsApplication() const { return fOwns; }

private:
	TestApplication(const TestApplication&) = delete;
	TestApplication& operator=(const TestApplication&) = delete;

	bool fOwns = false;
};

} // namespace qmtest

#endif
