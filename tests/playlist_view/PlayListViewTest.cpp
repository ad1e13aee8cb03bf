// The playlist view: keyboard selection by first letter, the play request a
// selection posts to the window, and how each row is drawn.

#include "RecordingWindow.h"

#include "PlayListItem.h"
#include "PlayListView.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives a real list view inside a shown window and checks its selection, its scrolling and the
// play requests that reach the window. Open builds the window and rows, the tests act on the list
// inside window->Locked, and PlayRequests reads back the IDs received. Requests are posted, not
// delivered at once, so a test calls Sync after leaving the lock and before reading them. Forget
// separates requests caused by preparation from those under test.
class PlayListViewTest : public ::testing::Test {
protected:
	// A shown window holding a list of rows with these labels; row i
	// carries the ID 100 + i.
	void Open(const std::vector<const char*>& labels, BRect listFrame = BRect(0, 0, 199, 299))
	{
		window = new RecordingWindow();
		list = new PlayListView(listFrame);
		window->AddChild(list);
		for (size_t i = 0; i < labels.size(); i++)
			list->AddItem(new PlayListItem(100 + static_cast<int32>(i), labels[i]));
		window->Show();
		ASSERT_TRUE(window->Sync());
	}

	void TearDown() override
	{
		if (window == nullptr)
			return;
		window->Locked([this]() {
			// A BListView does not own its items, so they are taken out and deleted here before
			// the window closes.
			while (list->CountItems() > 0)
				delete list->RemoveItem(list->CountItems() - 1);
			return 0;
		});
		RecordingWindow::Close(window);
	}

	std::vector<int32> PlayRequests()
	{
		std::vector<int32> ids;
		for (const BMessage& message : window->Received(kMsgPlaySelectedEntry)) {
			// Stays -1 if the message has no ID, so the bad request still shows in the result.
			int32 id = -1;
			EXPECT_EQ(message.FindInt32("ID", &id), B_OK);
			ids.push_back(id);
		}
		return ids;
	}

	RecordingWindow* window = nullptr;
	PlayListView* list = nullptr;
};

TEST_F(PlayListViewTest, TakesTheFocusWhenAttached)
{
	Open({"a"});
	window->Locked([this]() {
		EXPECT_TRUE(list->IsFocus());
		return 0;
	});
}

TEST_F(PlayListViewTest, KeysSelectTheFirstRowStartingWithThem)
{
	// The last non-ASCII label is split in two because a hex escape takes as many hex digits as
	// follow, and the c of clair is one.
	Open({"", "alpha", "Beta", "bravo", "7up", "!bang", "\xC3\x89" "clair", "zulu"});
	struct Case {
		const char* what;
		const char* bytes;
		int32 selectedBefore;
		int32 selectedAfter;
	};
	// Pressing b selects Beta at 2, not bravo at 3, and pressing it again does not move on.
	// Punctuation leaves the selection alone even though row 5 starts with that very character.
	const Case cases[] = {
		{"lower case finds upper case", "b", -1, 2},
		{"the same letter again stays", "b", 2, 2},
		{"upper case finds lower case", "A", 7, 1},
		{"a digit", "7", 0, 4},
		{"a letter no row starts with", "q", 3, 3},
		{"punctuation", "!", 3, 3},
		{"a space", " ", 3, 3},
		{"a character beyond ASCII", "\xC3\x89", 3, 3},
		{"a lone byte beyond ASCII", "\xE9", 3, 3},
		{"the last row", "z", 1, 7},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		window->Locked([&]() {
			if (c.selectedBefore >= 0)
				list->Select(c.selectedBefore, false);
			else
				list->DeselectAll();
			list->KeyDown(c.bytes, static_cast<int32>(strlen(c.bytes)));
			EXPECT_EQ(list->CurrentSelection(0), c.selectedAfter);
			return 0;
		});
	}
}

TEST_F(PlayListViewTest, OtherKeysKeepTheListsOwnHandling)
{
	Open({"alpha", "beta", "gamma"});
	window->Locked([&]() {
		list->Select(0, false);
		// The arrow key is not a letter to search for; it reaches the base list, which moves from
		// row 0 to 1.
		const char down[] = {B_DOWN_ARROW, 0};
		list->KeyDown(down, 1);
		EXPECT_EQ(list->CurrentSelection(0), 1);
		return 0;
	});
}

TEST_F(PlayListViewTest, HotKeySelectNeverMatchesAnEmptyLabelWithALetter)
{
	Open({"", "", "x"});
	window->Locked([&]() {
		list->HotKeySelect('x');
		EXPECT_EQ(list->CurrentSelection(0), 2);
		list->DeselectAll();
		// No label starts with y, and the two empty ones must not pass for a match, so the
		// selection stays cleared.
		list->HotKeySelect('y');
		EXPECT_EQ(list->CurrentSelection(0), -1);
		return 0;
	});
}

TEST_F(PlayListViewTest, TypedKeyThroughTheDisplayPlaysTheRow)
{
	Open({"alpha", "beta", "gamma"});
	window->Forget();
	window->Locked([&]() {
		// As the window delivers a typed key to its focus view.
		BMessage key(B_KEY_DOWN);
		key.AddString("bytes", "g");
		key.AddInt32("key", 0);
		key.AddInt32("modifiers", 0);
		window->DispatchMessage(&key, list);
		return 0;
	});
	ASSERT_TRUE(window->Sync());
	// The g finds gamma, row 2, whose ID is 100 + 2.
	EXPECT_EQ(PlayRequests(), std::vector<int32>{102});
}

TEST_F(PlayListViewTest, EachSelectionChangePostsOnePlayRequest)
{
	Open({"a", "b", "c", "d", "e"});
	window->Forget();
	window->Locked([&]() {
		list->Select(3, false);
		return 0;
	});
	ASSERT_TRUE(window->Sync());
	EXPECT_EQ(PlayRequests(), std::vector<int32>{103});

	// Selecting the row that is already selected changes nothing.
	window->Locked([&]() {
		list->Select(3, false);
		return 0;
	});
	ASSERT_TRUE(window->Sync());
	EXPECT_EQ(PlayRequests(), std::vector<int32>{103});

	window->Locked([&]() {
		list->Select(1, false);
		return 0;
	});
	ASSERT_TRUE(window->Sync());
	// Nothing was forgotten in between, so the earlier 103 is still there and the new request
	// follows it.
	EXPECT_EQ(PlayRequests(), (std::vector<int32>{103, 101}));
}

TEST_F(PlayListViewTest, ClearingTheSelectionPostsNothing)
{
	Open({"a", "b", "c"});
	window->Locked([&]() {
		list->Select(2, false);
		return 0;
	});
	ASSERT_TRUE(window->Sync());
	// Drops the request that selecting row 2 caused, so what remains could come from the clearing
	// alone.
	window->Forget();
	window->Locked([&]() {
		list->DeselectAll();
		return 0;
	});
	ASSERT_TRUE(window->Sync());
	EXPECT_TRUE(PlayRequests().empty());
}

TEST_F(PlayListViewTest, QuietSelectionPostsNothing)
{
	Open({"a", "b", "c"});
	window->Forget();
	window->Locked([&]() {
		// Quiet mode holds back the request but not the selection, which still moves to row 2.
		list->SetQuietSelection(true);
		list->Select(2, false);
		list->SetQuietSelection(false);
		EXPECT_EQ(list->CurrentSelection(0), 2);
		return 0;
	});
	ASSERT_TRUE(window->Sync());
	EXPECT_TRUE(PlayRequests().empty());
}

TEST_F(PlayListViewTest, SelectionScrollsTheRowIntoView)
{
	std::vector<std::string> names;
	for (int32 i = 0; i < 200; i++)
		names.push_back("row " + std::to_string(i));
	// The labels point into the strings in names, so they are gathered after that vector is
	// complete; growing it could move the strings.
	std::vector<const char*> labels;
	for (const std::string& name : names)
		labels.push_back(name.c_str());
	// The list is 100 pixels high, far too short for 200 rows, so row 150 starts out of view.
	Open(labels, BRect(0, 0, 199, 99));
	window->Locked([&]() {
		list->Select(150, false);
		const BRect visible = list->Bounds();
		const BRect row = list->ItemFrame(150);
		EXPECT_GE(row.top, visible.top);
		EXPECT_LE(row.bottom, visible.bottom);
		return 0;
	});
}

TEST(PlayListItemTest, KeepsItsIDAndLabel)
{
	PlayListItem item(7, "seven");
	EXPECT_EQ(item.ID(), 7);
	EXPECT_STREQ(item.Label().String(), "seven");
	item.SetLabel("sept");
	EXPECT_STREQ(item.Label().String(), "sept");
	// A null label is stored as an empty string, both here and in the constructor below.
	item.SetLabel(NULL);
	EXPECT_STREQ(item.Label().String(), "");
	PlayListItem unnamed(8, NULL);
	EXPECT_STREQ(unnamed.Label().String(), "");
	EXPECT_EQ(unnamed.OutlineLevel(), 0u);
	EXPECT_TRUE(unnamed.IsExpanded());
}

} // namespace
