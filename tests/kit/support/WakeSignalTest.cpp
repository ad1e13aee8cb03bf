// The looper's wake-up signal: one thread waiting for what others post, each
// post followed by a Notify() once the mutex is let go.

#include "WakeSignal.h"

#include <gtest/gtest.h>

#include <OS.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Many posters notify a waiter that waits with a deadline a second away:
// every post must wake it long before that. A Notify() held up between its
// steps while the waiter woke and began its next wait once took that wait's
// mark away and woke nobody, so the waiter slept through posts until its
// deadline (a looper without runners: for ever).
TEST(WakeSignalTest, EveryPostWakesTheWaiter)
{
	const int kPosters = 6;
	const int kPostsEach = 1000000;
	const int kTotal = kPosters * kPostsEach;
	std::mutex mutex;
	kit::WakeSignal signal;
	int posted = 0;
	std::atomic<int> stalls{0};

	std::thread waiter([&] {
		std::unique_lock<std::mutex> guard(mutex);
		int seen = 0;
		while (seen < kTotal) {
			if (posted > seen) {
				seen = posted;
				continue;
			}
			const bigtime_t start = system_time();
			signal.Wait(guard, start + 1000000);
			// Woken by its deadline with posts waiting: a Notify() was lost.
			if (system_time() - start >= 900000 && posted > seen)
				stalls++;
		}
	});
	std::vector<std::thread> posters;
	for (int i = 0; i < kPosters; i++) {
		posters.emplace_back([&] {
			for (int n = 0; n < kPostsEach; n++) {
				{
					std::lock_guard<std::mutex> guard(mutex);
					posted++;
				}
				signal.Notify();
			}
		});
	}
	for (std::thread& poster : posters)
		poster.join();
	waiter.join();
	EXPECT_EQ(stalls.load(), 0);
}

} // namespace
