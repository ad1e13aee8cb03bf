// Every add-on test program runs be_app on a thread of its own, started
// before the first test and quit after the last.

#include "TestApplication.h"

#include "display/Display.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class AddonTestEnvironment : public ::testing::Environment
{
public:
	void SetUp() override
	{
		kit::Display::UseHeadless();
		fApplication =
		    std::make_unique<qmtest::TestApplication>("application/x-vnd.quillmere-addon-test");
	}

	void TearDown() override { fApplication.reset(); }

private:
	std::unique_ptr<qmtest::TestApplication> fApplication;
};

::testing::Environment* const sEnvironment =
    ::testing::AddGlobalTestEnvironment(new AddonTestEnvironment);

} // namespace
