#ifndef TESTS_SUPPORT_WATCHDOG_H
#define TESTS_SUPPORT_WATCHDOG_H

// Waiting on other threads without sleeps: WaitUntil polls a condition and
// gives up after a timeout, so a broken loop fails its test quickly instead
// of hanging the suite.
//
//   QM_WAIT_UNTIL(counter == 10);   // fails the test (fatally) on timeout

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qmtest {

// Generous, because the sanitizer builds run many times slower; a passing
// wait returns as soon as its condition holds.
constexpr std::chrono::milliseconds kWatchdogTimeout{10000};

template <typename Predicate>
bool WaitUntil(Predicate predicate, std::chrono::milliseconds timeout = kWatchdogTimeout)
{
	auto deadline = std::chrono::steady_clock::now() + timeout;
	while (!predicate()) {
		if (std::chrono::steady_clock::now() > deadline)
			return predicate();
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
	return true;
}

} // namespace qmtest

#define QM_WAIT_UNTIL(condition)                                                                   \
	ASSERT_TRUE(qmtest::WaitUntil([&] { return static_cast<bool>(condition); }))                   \
	    << "timed out waiting for: " #condition

#define QM_EXPECT_WAIT_UNTIL(condition)                                                            \
	EXPECT_TRUE(qmtest::WaitUntil([&] { return static_cast<bool>(condition); }))                   \
	    << "timed out waiting for: " #condition

#endif
