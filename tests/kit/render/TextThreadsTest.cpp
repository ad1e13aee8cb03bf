// Window threads measure text at the same time; every thread must get the
// answers a single thread gets.

#include "render/Canvas.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace kit;

namespace {

TEST(TextThreadsTest, ConcurrentMeasuringAgreesWithOneThread)
{
	std::vector<std::string> texts;
	for (int i = 0; i < 200; i++)
		texts.push_back("Track " + std::to_string(i * 7919) + " \xC3\xA9t\xC3\xA9");
	FontSpec plain, bold;
	bold.style = "Bold";
	std::vector<float> expected;
	for (const std::string& text : texts)
		expected.push_back(StringWidth(plain, text.c_str()) + StringWidth(bold, text.c_str()));

	std::atomic<int> mismatches{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&, t]() {
			FontSpec sized;
			sized.size = float(10 + t);
			for (int round = 0; round < 3; round++) {
				for (size_t i = 0; i < texts.size(); i++) {
					StringWidth(sized, texts[i].c_str());
					GetFontMetrics(sized);
					float width =
					    StringWidth(plain, texts[i].c_str()) + StringWidth(bold, texts[i].c_str());
					// A tolerance rather than equality: the 32-bit build computes
					// in x87 registers with excess precision.
					if (std::fabs(width - expected[i]) > 0.001f)
						mismatches++;
				}
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
