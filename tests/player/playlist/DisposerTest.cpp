// What the playlists are done with is destroyed on the disposer's thread,
// in the order handed over, and Flush waits for it.

#include "Disposer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

// Records, when destroyed, its number and the thread that destroyed it.
struct Witness
{
	struct Log
	{
		std::mutex lock;
		std::vector<int> order;
		std::vector<std::thread::id> threads;
	};

	Witness(Log* log, int number) : log(log), number(number) {}
	Witness(Witness&& other) noexcept : log(other.log), number(other.number)
	{
		other.log = nullptr;
	}
	~Witness()
	{
		if (log == nullptr)
			return;
		std::lock_guard<std::mutex> guard(log->lock);
		log->order.push_back(number);
		log->threads.push_back(std::this_thread::get_id());
	}

	Log* log;
	int number;
};

TEST(DisposerTest, DestroysOffTheCallersThreadInOrder)
{
	Witness::Log log;
	for (int batch = 0; batch < 3; batch++) {
		std::vector<Witness> garbage;
		for (int i = 0; i < 4; i++)
			garbage.emplace_back(&log, batch * 4 + i);
		Disposer::Default().Dispose(std::move(garbage));
	}
	Disposer::Default().Flush();

	std::lock_guard<std::mutex> guard(log.lock);
	ASSERT_EQ(12u, log.order.size());
	for (int i = 0; i < 12; i++)
		EXPECT_EQ(i, log.order[i]);
	for (const std::thread::id& thread : log.threads)
		EXPECT_NE(std::this_thread::get_id(), thread);
}

} // namespace
