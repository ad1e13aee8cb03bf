// A window describes what it shows as text: its views depth first with
// class, name and frame, and what a user reads in them.

#include "DemoWindow.h"
#include "InterfaceTestSupport.h"

#include <gtest/gtest.h>

// Checks the text kit::DescribeWindow gives for a window, in three situations. A demo window is
// compared as a whole string, which pins down order, indentation and marks; a second window is
// searched for single lines, covering rows that draw themselves, fractional frames and subclasses;
// a window that has quit must yield nothing. Expected rows are computed from the items' real
// heights, so the tests don't depend on one font size.
class WindowDescriptionTest : public testing::Test
{
protected:
	void SetUp() override { test::HeadlessDisplay(); }
};

// A row class of the application's own (outside any namespace, as the
// add-on's are): the description reads what it
// draws without any hook.
class LabelItem : public BListItem
{
public:
	explicit LabelItem(const char* label) : fLabel(label) {}
	void DrawItem(BView* owner, BRect frame, bool complete) override
	{
		// The bold font is left set on the owner, which gives the font check at the end of the row
		// test something to notice.
		owner->SetFont(be_bold_font);
		owner->MovePenTo(frame.left + 4, frame.bottom - 2);
		owner->DrawString("#");
		// Two separate calls draw the row; the description is expected to join them, as "#one".
		owner->DrawString(fLabel.c_str());
	}

private:
	std::string fLabel;
};

class CustomBar : public BStatusBar
{
public:
	// The half pixel in the width leads to a frame edge that is not a whole number.
	CustomBar() : BStatusBar(BRect(0, 0, 80.5f, 40), "custom") {}
};

TEST_F(WindowDescriptionTest, ListsViewsDepthFirstWithFramesInWindowCoordinates)
{
	test::DemoWindow* window = new test::DemoWindow(3);
	window->list->Select(1);
	std::string text = kit::DescribeWindow(window);

	// The bar's bottom is read back because a status bar may grow beyond the height it was given.
	// The panel starts at (0, 0), so this frame is also in window coordinates.
	BRect bar = window->bar->Frame();
	int32 h = int32(window->list->ItemAt(0)->Height());
	// Row i runs from i * h to (i + 1) * h - 1: with h at 15, row 1 would span 15 to 29. The mark
	// is " * " for the selected row and " - " for the others.
	auto row = [h](int32 index, const char* mark) {
		return "        item " + std::to_string(index) + mark + "(0, " + std::to_string(index * h) +
		       ")-(186, " + std::to_string((index + 1) * h - 1) + ") Row " + std::to_string(index) +
		       "\n";
	};
	std::string expected =
	    std::string("window \"Demo\" (50, 50)-(350, 250)\n") +
	    "  BView \"panel\" (0, 0)-(300, 200)\n" + "    BScrollView \"\" (-2, -2)-(203, 202)\n" +
	    "      BListView \"list\" (0, 0)-(186, 200) items=3 selected=1\n" + row(0, " - ") +
	    row(1, " * ") + row(2, " - ") + "      BScrollBar \"_VSB_\" (187, 0)-(201, 200)\n" +
	    "    BButton \"play\" (210, 10)-(290, 30) label=\"Play\"\n" +
	    "    BButton \"stop\" (210, 40)-(290, 60) label=\"Stop\"\n" +
	    "    BStatusBar \"bar\" (210, 70)-(290, " + std::to_string(int(bar.bottom)) +
	    ") value=50 max=200 text=\"Vol: 25%\"\n";
	EXPECT_EQ(text, expected);
	test::Quit(window);
}

TEST_F(WindowDescriptionTest, ReadsRowTextsAndNamesTheMostDerivedClass)
{
	BWindow* window =
	    new BWindow(BRect(0, 0, 200, 100), "Rows", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	BListView* list = new BListView(BRect(10, 10, 110, 30), "list");
	window->AddChild(list);
	LabelItem first("one");
	LabelItem second("two");
	list->AddItem(&first);
	list->AddItem(&second);
	// Moves the first row above the visible part: the list's top is 10, so row 0 starts at 10 -
	// 100 = -90 in the window.
	list->ScrollTo(0, 100);
	CustomBar* bar = new CustomBar;
	// The right edge becomes 100.25 + 80.5 = 180.75, so both fractions must appear in the text.
	bar->MoveTo(100.25f, 50);
	window->AddChild(bar);
	bar->SetMaxValue(245);
	bar->Update(122.5f, "Time: 02:02");

	std::string text = kit::DescribeWindow(window);
	float h = first.Height();
	auto number = [](float value) { return std::to_string(int(value)); };
	// Rows keep their frames even when scrolled out of sight.
	EXPECT_NE(text.find("    item 0 - (10, " + number(10 - 100) + ")-(110, " +
	                    number(10 - 100 + h - 1) + ") #one\n"),
	          std::string::npos)
	    << text;
	EXPECT_NE(text.find("    item 1 - (10, " + number(10 - 100 + h) + ")"), std::string::npos)
	    << text;
	EXPECT_NE(text.find("  CustomBar \"custom\" (100.25, 50)-(180.75, "), std::string::npos)
	    << text;
	EXPECT_NE(text.find(" value=122.5 max=245 text=\"Time: 02:02\"\n"), std::string::npos) << text;
	// Reading the rows leaves the list's own drawing state alone.
	BFont font;
	list->GetFont(&font);
	EXPECT_EQ(font, *be_plain_font);

	// The items live on the stack and the list only points to them, so they are taken out before
	// the window deletes the list.
	list->MakeEmpty();
	test::Quit(window);
}

TEST_F(WindowDescriptionTest, AnswersNothingForAWindowThatIsGone)
{
	BWindow* window =
	    new BWindow(BRect(0, 0, 10, 10), "Gone", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	// Only a shown window is expected to have a display ID; the check below makes sure there was
	// one to lose.
	window->Show();
	ASSERT_TRUE(test::Sync(window));
	EXPECT_GE(kit::WindowDisplayID(window), 0);
	test::Quit(window);
	// The pointer no longer leads to a window, and both calls must still answer: an empty text and
	// the ID -1.
	EXPECT_EQ(kit::DescribeWindow(window), "");
	EXPECT_EQ(kit::WindowDisplayID(window), -1);
}
