// What drawing labels of megabytes costs a window: a label is measured and
// shaped only as far as it can show (and a little past the edge), so forty
// rows of a megabyte each keep a few megabytes, as rows of a thousand
// characters would, not the tens of megabytes (and seconds) of measuring
// every label whole; the pen still moves past the part that shows.

#include "InterfaceTestSupport.h"

#include "AllocatedBytes.h"

#include <gtest/gtest.h>

#include <View.h>
#include <Window.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// Draws its labels one under the other, and keeps where the pen ended
// after each.
class LabelsView : public BView
{
public:
	LabelsView(BRect frame, std::vector<std::string> labels)
	    : BView(frame, "labels", B_FOLLOW_ALL, B_WILL_DRAW), fLabels(std::move(labels))
	{
	}

	void Draw(BRect) override
	{
		float y = 12;
		for (const std::string& label : fLabels) {
			DrawString(label.c_str(), BPoint(2, y));
			lastPen = PenLocation().x;
			y += 14;
		}
		draws++;
	}

	std::atomic<float> lastPen{0};
	std::atomic<int> draws{0};

private:
	std::vector<std::string> fLabels;
};

std::vector<std::string> Labels(size_t count, size_t size)
{
	std::vector<std::string> labels;
	for (size_t n = 0; n < count; n++) {
		std::string label = "Row " + std::to_string(n) + " ";
		while (label.size() < size)
			label += "word " + std::to_string(label.size()) + " ";
		labels.push_back(label.substr(0, size));
	}
	return labels;
}

TEST(HugeLabelTest, FortyRowsOfAMegabyteCostWhatShows)
{
	test::HeadlessDisplay();
	auto heldBy = [](std::vector<std::string> labels, float* pen) {
		BWindow* window = new BWindow(BRect(50, 50, 449, 649), "labels", B_TITLED_WINDOW_LOOK,
		                              B_NORMAL_WINDOW_FEEL, 0);
		LabelsView* view = new LabelsView(window->Bounds(), std::move(labels));
		window->AddChild(view);
		const size_t before = qmtest::AllocatedBytes();
		window->Show();
		EXPECT_TRUE(test::Sync(window));
		const size_t after = qmtest::AllocatedBytes();
		EXPECT_GE(view->draws.load(), 1);
		*pen = view->lastPen;
		test::Quit(window);
		return after > before ? after - before : 0;
	};
	float shortPen = 0, hugePen = 0;
	// The first window pays for the fonts and the window's own buffers.
	heldBy(Labels(40, 120), &shortPen);
	const size_t shortRows = heldBy(Labels(40, 120), &shortPen);
	const size_t hugeRows = heldBy(Labels(40, 1 << 20), &hugePen);
	EXPECT_LT(hugeRows, shortRows + (size_t(8) << 20)) << shortRows;
	// The pen lies past the view's right edge, where nothing shows.
	EXPECT_GT(hugePen, 400);
	EXPECT_GT(shortPen, 100);
}

} // namespace
