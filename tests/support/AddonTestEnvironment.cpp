// Every add-on test program runs be_app on a thread of its own, started
// before the first test and quit after the last.

#include "TestHost.h"

#include <gtest/gtest.h>

namespace {

class AddonTestEnvironment : public ::testing::Environment
{
public:
	void SetUp() override { TestApplication::Start(); }
	void TearDown() override { TestApplication::Stop(); }
};

::testing::Environment* const sEnvironment =
    ::testing::AddGlobalTestEnvironment(new AddonTestEnvironment);

} // namespace
