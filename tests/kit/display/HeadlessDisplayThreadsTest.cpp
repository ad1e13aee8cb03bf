// Several windows present frames and receive injected input at once, from
// several threads: each window gets all of its messages, in the order they
// were injected from one thread, and its own pixels.

#include "HeadlessDisplay.h"

#include "MessageCollector.h"

#include <InterfaceDefs.h>
#include <Point.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace kit;

namespace {

TEST(HeadlessDisplayThreadsTest, WindowsPresentAndReceiveInputConcurrently)
{
	const int kWindows = 4, kMoves = 200;
	HeadlessDisplay display;
	std::vector<std::unique_ptr<CollectorScope>> targets;
	std::vector<DisplayWindowID> windows;
	for (int i = 0; i < kWindows; i++) {
		targets.push_back(std::make_unique<CollectorScope>());
		windows.push_back(display.AddWindow(targets.back()->Messenger(), "w", RectF{0, 0, 99, 99}));
	}

	std::vector<std::thread> threads;
	for (int i = 0; i < kWindows; i++) {
		// One thread injects, another presents, as the console and a window
		// thread do.
		threads.emplace_back([&, i]() {
			for (int m = 0; m < kMoves; m++) {
				const int row = m / 100;
				display.InjectMouseMove(windows[i], PointF{float(m % 100), float(row)});
			}
		});
		threads.emplace_back([&, i]() {
			PixelBuffer frame;
			frame.Resize(100, 100);
			for (int f = 0; f < 50; f++) {
				frame.pixels[0] = 0xFF000000u | uint32(i << 8) | uint32(f);
				display.PresentFrame(windows[i], frame, RectF{0, 0, 0, 0});
				display.Snapshot(windows[(i + 1) % kWindows]);
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();

	for (int i = 0; i < kWindows; i++) {
		ASSERT_TRUE((*targets[i])->WaitFor(kMoves)) << i;
		auto messages = (*targets[i])->Messages();
		ASSERT_EQ(messages.size(), size_t(kMoves));
		for (int m = 0; m < kMoves; m++) {
			BPoint where;
			ASSERT_EQ(messages[m].FindPoint("where", &where), B_OK);
			EXPECT_EQ(where.x, float(m % 100));
			const int row = m / 100;
			EXPECT_EQ(where.y, float(row));
		}
		EXPECT_EQ(display.Snapshot(windows[i]).PixelAt(0, 0), 0xFF000000u | uint32(i << 8) | 49u);
	}
}

} // namespace
