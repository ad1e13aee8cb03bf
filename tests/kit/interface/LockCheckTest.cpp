// Calls that need their looper's or window's lock, made without it: the
// sanitizer and debug builds stop the program there with the caller's
// stack, as the platform stops in its debugger; a release build reports
// the first call of each kind and ignores the call.

#include "InterfaceTestSupport.h"

#include "LockCheck.h"

#include <Handler.h>
#include <Looper.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A looper and a shown window, whose threads hold their locks only while
// they handle a message: the test's thread holds neither.
class LockCheckTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		GTEST_FLAG_SET(death_test_style, "threadsafe");
		test::HeadlessDisplay();
		fLooper = new BLooper("unlocked looper");
		fLooper->AddHandler(&fOwned);
		fLooper->Run();
		fWindow = new BWindow(BRect(0, 0, 99, 99), "unlocked", B_TITLED_WINDOW_LOOK,
		                      B_NORMAL_WINDOW_FEEL, 0);
		fView = new BView(BRect(0, 0, 49, 49), "view", B_FOLLOW_LEFT_TOP, B_WILL_DRAW);
		fWindow->AddChild(fView);
		fWindow->Show();
		ASSERT_TRUE(test::Sync(fWindow));
	}

	void TearDown() override
	{
		test::Quit(fWindow);
		if (fLooper->Lock())
			fLooper->Quit();
	}

	struct Case
	{
		const char* call;
		std::function<void()> make;
		// Whether the call, ignored, left things as they were.
		std::function<bool()> ignored;
	};

	std::vector<Case> Cases()
	{
		return {
		    {"BLooper::AddHandler", [this] { fLooper->AddHandler(&fHandler); },
		     [this] { return fHandler.Looper() == NULL; }},
		    {"BLooper::RemoveHandler", [this] { fLooper->RemoveHandler(&fOwned); },
		     [this] { return fOwned.Looper() == fLooper; }},
		    {"BView::AddChild", [this] { fView->AddChild(&fChild); },
		     [this] { return fChild.Parent() == NULL; }},
		    {"BView::RemoveChild", [this] { fWindow->RemoveChild(fView); },
		     [this] { return fView->Window() == fWindow; }},
		    {"BView::Invalidate", [this] { fView->Invalidate(); }, [] { return true; }},
		    {"BView drawing", [this] { fView->FillRect(BRect(0, 0, 9, 9)); }, [] { return true; }},
		};
	}

	BLooper* fLooper = nullptr;
	BWindow* fWindow = nullptr;
	BView* fView = nullptr;
	BHandler fHandler{"loose handler"};
	BHandler fOwned{"owned handler"};
	BView fChild{BRect(0, 0, 9, 9), "child", B_FOLLOW_LEFT_TOP, 0};
};

TEST_F(LockCheckTest, ACallWithoutTheLockStopsTheProgramWithTheCallersStack)
{
	if (!kit::LockChecksStop())
		GTEST_SKIP() << "a release build reports the call instead";
	for (const Case& c : Cases())
		EXPECT_DEATH(c.make(), std::string(c.call) + ": the looper must be locked; called from")
		    << c.call;
}

TEST_F(LockCheckTest, AReleaseBuildReportsEachKindOfCallOnceAndIgnoresIt)
{
	if (kit::LockChecksStop())
		GTEST_SKIP() << "this build stops the program instead";
	for (const Case& c : Cases()) {
		testing::internal::CaptureStderr();
		c.make();
		c.make();
		const std::string reported = testing::internal::GetCapturedStderr();
		const std::string line = std::string(c.call) + ": the looper must be locked";
		EXPECT_NE(reported.find(line), std::string::npos) << c.call;
		EXPECT_EQ(reported.find(line), reported.rfind(line)) << c.call << " reported twice";
		EXPECT_TRUE(c.ignored()) << c.call;
	}
}

} // namespace
