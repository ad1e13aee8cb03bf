// The editor window as it opens: its frame, its controls and their layout,
// the list filled from the playlist with the current entry selected, the
// bars set from the host, and what closing and resizing do.

#include "EditorHarness.h"
#include "Watchdog.h"

#include <Button.h>
#include <InterfaceDefs.h>
#include <ScrollView.h>

#include <gtest/gtest.h>

namespace {

// Fixture for the window tests. Each test builds a playlist, opens an EditorHarness on it, and
// looks at the window from lambdas passed to Locked. The harness is a local of the test body, so
// it is destroyed before TearDown resets the host.
class EditorWindowTest : public ::testing::Test
{
protected:
	void TearDown() override { TestHost::Reset(); }

	// Builds a playlist of one entry per name. The pointer comes from TestHost and the tests never
	// delete it. The default current of -1 is for tests that need no current entry.
	TestPlaylist* MakePlaylist(std::initializer_list<const char*> names, int32 current = -1)
	{
		TestPlaylist* playlist = TestHost::CreatePlaylist();
		// Each entry gets 44100 * 100 frames at a rate of 44100, which is 100 seconds.
		for (const char* name : names)
			playlist->Append(name, 44100, 44100 * 100);
		// Set after the appends, so that the index names an entry that is already there.
		playlist->SetCurrent(current);
		// Forgets the calls made while building, so that a test's counts start with what the
		// editor does.
		playlist->ClearCalls();
		return playlist;
	}
};

// Compares the floats exactly, which holds because the expected coordinates are whole numbers.
bool SameRect(BRect a, BRect b)
{
	return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(BRect r)
{
	return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" +
	       std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// One expected control of the column. Two tests walk the same table: the layout test at the
// opening size, and the widening test with left and right moved by 100.
struct ColumnControl
{
	const char* name;
	const char* label; // NULL for the bars
	// 0 for the bars, where it is never compared.
	uint32 what;
	// The bottom is a minimum; the other three edges must match exactly.
	BRect frame;
};

// The right-hand column of a window whose bounds are (0, 0)-(500, 600).
const ColumnControl kColumn[] = {
    {"sort_name", "Sort by Name", 'srtn', BRect(410, 10, 490, 30)},
    {"sort_path", "Sort by Path", 'srtp', BRect(410, 40, 490, 60)},
    {"randomize", "Randomize", 'rdom', BRect(410, 70, 490, 90)},
    {"remove", "Remove", 'rmve', BRect(410, 100, 490, 120)},
    {"remove_all", "Remove All", 'rall', BRect(410, 130, 490, 150)},
    {"VolBar", NULL, 0, BRect(410, 160, 490, 180)},
    {"ProgBar", NULL, 0, BRect(410, 200, 490, 220)},
    {"play", "Play", 'play', BRect(410, 250, 490, 270)},
    {"paws", "Pause", 'paws', BRect(410, 280, 490, 300)},
    {"plyp", "Play Previous", 'plyp', BRect(410, 310, 490, 330)},
    {"plyn", "Play Next", 'plyn', BRect(410, 340, 490, 360)},
    {"scrolltoselection", "View Current", 'scts', BRect(410, 370, 490, 390)},
};

TEST_F(EditorWindowTest, WindowFrameTitleAndPanel)
{
	EditorHarness editor(MakePlaylist({"a"}));
	editor.Locked([&]() {
		Editor* window = editor.Window();
		EXPECT_TRUE(SameRect(window->Frame(), BRect(50, 50, 550, 650)))
		    << Describe(window->Frame());
		EXPECT_TRUE(SameRect(window->Bounds(), BRect(0, 0, 500, 600)));
		EXPECT_STREQ(window->Title(), "Playlist");
		EXPECT_FALSE(window->IsHidden());

		BView* panel = window->FindView("panelView");
		// A failed ASSERT returns from the lambda only, not from the test. Here it keeps the lines
		// below from using a null panel.
		ASSERT_NE(panel, nullptr);
		// A view attached directly to the window has no parent view.
		EXPECT_EQ(panel->Parent(), nullptr);
		EXPECT_TRUE(SameRect(panel->Frame(), BRect(0, 0, 500, 600)));
		EXPECT_EQ(panel->ResizingMode(), 0x1234u);
		EXPECT_EQ(panel->Flags(), 0x20000000u);
		const rgb_color panelColor = ui_color(B_PANEL_BACKGROUND_COLOR);
		EXPECT_EQ(panel->ViewColor(), panelColor);
		EXPECT_EQ(panel->LowColor(), panelColor);
	});
}

TEST_F(EditorWindowTest, ListIsWrappedInAScrollViewOnThePanel)
{
	EditorHarness editor(MakePlaylist({"a"}));
	editor.Locked([&]() {
		PlayListView* list = editor.List();
		ASSERT_NE(list, nullptr);
		EXPECT_EQ(list->ResizingMode(), 0x1234u);
		EXPECT_EQ(list->Flags(), 0x26000000u);
		EXPECT_EQ(list->ListType(), B_SINGLE_SELECTION_LIST);
		EXPECT_EQ(list->Bounds().Width(), 386);
		EXPECT_EQ(list->Bounds().Height(), 600);
		EXPECT_TRUE(list->IsFocus());

		// The cast gives null if the parent is some other kind of view, which the next line
		// catches.
		BScrollView* scroll = dynamic_cast<BScrollView*>(list->Parent());
		ASSERT_NE(scroll, nullptr);
		EXPECT_STREQ(scroll->Name(), "");
		EXPECT_EQ(scroll->ResizingMode(), 0x1234u);
		EXPECT_EQ(scroll->Parent(), editor.Window()->FindView("panelView"));
		EXPECT_NE(scroll->ScrollBar(B_VERTICAL), nullptr);
		EXPECT_EQ(scroll->ScrollBar(B_HORIZONTAL), nullptr);
	});
}

TEST_F(EditorWindowTest, RightHandColumnLayout)
{
	EditorHarness editor(MakePlaylist({"a"}));
	editor.Locked([&]() {
		BView* panel = editor.Window()->FindView("panelView");
		for (const ColumnControl& control : kColumn) {
			SCOPED_TRACE(control.name);
			BView* view = editor.Window()->FindView(control.name);
			// A missing control ends the lambda, so the controls after it in the table go
			// unchecked.
			ASSERT_NE(view, nullptr);
			EXPECT_EQ(view->Parent(), panel);
			EXPECT_EQ(view->ResizingMode(), 0x1414u);
			// A button is at least as high as its font needs; where it is
			// and how wide is the layout's.
			const BRect frame = view->Frame();
			EXPECT_EQ(frame.left, control.frame.left) << Describe(frame);
			EXPECT_EQ(frame.top, control.frame.top) << Describe(frame);
			EXPECT_EQ(frame.right, control.frame.right) << Describe(frame);
			EXPECT_GE(frame.bottom, control.frame.bottom) << Describe(frame);
			// The bars are done here; what follows applies to buttons only.
			if (control.label == NULL)
				continue;
			BButton* button = dynamic_cast<BButton*>(view);
			ASSERT_NE(button, nullptr);
			EXPECT_STREQ(button->Label(), control.label);
			EXPECT_EQ(button->Flags(), 0x22000000u);
			ASSERT_NE(button->Message(), nullptr);
			EXPECT_EQ(button->Message()->what, control.what);
			// The message carries its what code and no data fields.
			EXPECT_TRUE(button->Message()->IsEmpty());
		}
	});
}

TEST_F(EditorWindowTest, FillsTheListAndSelectsTheCurrentEntry)
{
	TestPlaylist* playlist = MakePlaylist({"one", "two", "three", "four"}, 2);
	EditorHarness editor(playlist);
	ASSERT_TRUE(editor.Sync());

	EXPECT_EQ(editor.Rows(), RowsOf(playlist));
	editor.Locked([&]() {
		PlayListView* list = editor.List();
		// Goes through every row, so an extra selected row fails as well as a missing selection on
		// row 2.
		for (int32 row = 0; row < list->CountItems(); row++)
			EXPECT_EQ(list->ItemAt(row)->IsSelected(), row == 2) << "row " << row;
	});
	// MakePlaylist cleared the counts, so the single addListener comes from opening the window.
	const PlaylistCalls calls = editor.CallsOf(playlist);
	EXPECT_EQ(calls.addListener, 1);
	// Selecting the current entry asks to play it, which finds it current.
	EXPECT_TRUE(calls.playFile.empty());
	// Every lock taken while filling the list has been given back.
	EXPECT_EQ(playlist->LockDepth(), 0);
}

TEST_F(EditorWindowTest, EmptyPlaylistGivesAnEmptyList)
{
	EditorHarness editor(MakePlaylist({}));
	ASSERT_TRUE(editor.Sync());
	EXPECT_TRUE(editor.Rows().empty());
	EXPECT_EQ(editor.Selected(), -1);
}

TEST_F(EditorWindowTest, BarsStartFromTheHost)
{
	TestPlaylist* playlist = MakePlaylist({"a", "b"});
	// 245 seconds, unlike the 100 of the other entries, so the position bar's maximum shows which
	// entry it was taken from.
	playlist->Append("long", 44100, 44100 * 245);
	playlist->SetCurrent(2);
	playlist->SetHostVolume(0.5);
	EditorHarness editor(playlist);
	editor.Locked([&]() {
		EXPECT_FLOAT_EQ(editor.Volume()->CurrentValue(), 0.5);
		EXPECT_FLOAT_EQ(editor.Volume()->MaxValue(), 2.0);
		EXPECT_STREQ(editor.Volume()->Text(), "Vol: 50%");
		EXPECT_FLOAT_EQ(editor.Position()->MaxValue(), 245);
	});
}

TEST_F(EditorWindowTest, LockRefusedOpensAnEmptyWindowThatStillTicks)
{
	TestPlaylist* playlist = MakePlaylist({"a", "b"});
	// Set before the window opens, so that filling the list already meets the refusal.
	playlist->SetLockFails(true);
	EditorHarness editor(playlist);
	EXPECT_TRUE(editor.Rows().empty());
	EXPECT_EQ(editor.CallsOf(playlist).addListener, 0);
	// The tick still comes and tries the lock.
	const int32 before = playlist->Calls().failedLock;
	// Asks for two more failures, since a single one could be a lone late attempt and not a
	// repeating tick.
	EXPECT_TRUE(qmtest::WaitUntil([&]() { return playlist->Calls().failedLock >= before + 2; }));
}

TEST_F(EditorWindowTest, PopulateAgainReplacesEveryRow)
{
	TestPlaylist* playlist = MakePlaylist({"a", "b", "c"}, 0);
	EditorHarness editor(playlist);
	ASSERT_TRUE(editor.Sync());

	// The host changes without telling the window; Populate reads it anew.
	playlist->SetNotifying(false);
	// Takes out b; with the two appends the playlist becomes a, c, d, e.
	playlist->RemoveIDs({playlist->Entries()[1].id});
	playlist->Append("d");
	playlist->Append("e");
	editor.Locked([&]() { editor.Window()->Populate(); });
	ASSERT_TRUE(editor.Sync());

	EXPECT_EQ(editor.Rows(), RowsOf(playlist));
	EXPECT_EQ(editor.Selected(), 0);
	editor.Locked([&]() {
		// Cleared in the same Locked call as Populate, so the count covers that one pass: four
		// entries plus one.
		playlist->ClearCalls();
		editor.Window()->Populate();
		// One pass over the entries and the end marker.
		EXPECT_EQ(playlist->Calls().idForItemAt, 5);
	});
	EXPECT_EQ(editor.Rows().size(), 4u);

	// A shorter list, the selected last row among the rows left over.
	editor.Locked([&]() { editor.List()->Select(3, false); });
	// Both IDs are read before RemoveIDs runs, so index 3 still means e. With c and e gone, a and
	// d remain, and the selection must return from row 3 to row 0.
	playlist->RemoveIDs({playlist->Entries()[1].id, playlist->Entries()[3].id});
	editor.Locked([&]() { editor.Window()->Populate(); });
	ASSERT_TRUE(editor.Sync());
	EXPECT_EQ(editor.Rows(), RowsOf(playlist));
	EXPECT_EQ(editor.Selected(), 0);
}

TEST_F(EditorWindowTest, WideningGrowsTheListAndKeepsTheColumnAtTheRightEdge)
{
	EditorHarness editor(MakePlaylist({"a"}));
	editor.Locked([&]() {
		PlayListView* list = editor.List();
		const float listWidth = list->Bounds().Width();
		// Growing the height as well shows that the column keeps its tops: sort_name goes from
		// 410-490 to 510-590 across and stays at 10.
		editor.Window()->ResizeBy(100, 50);
		EXPECT_EQ(list->Bounds().Width(), listWidth + 100);
		for (const ColumnControl& control : kColumn) {
			SCOPED_TRACE(control.name);
			const BRect frame = editor.Window()->FindView(control.name)->Frame();
			EXPECT_EQ(frame.left, control.frame.left + 100);
			EXPECT_EQ(frame.right, control.frame.right + 100);
			EXPECT_EQ(frame.top, control.frame.top);
		}
	});
}

TEST_F(EditorWindowTest, TickRunsUntilTheWindowCloses)
{
	TestPlaylist* playlist = MakePlaylist({"a", "b"}, 0);
	auto editor = std::make_unique<EditorHarness>(playlist);
	// The tick reads the volume under the playlist lock every 0.1 s.
	const int32 start = playlist->Calls().volume;
	ASSERT_TRUE(qmtest::WaitUntil([&]() { return playlist->Calls().volume >= start + 3; }));

	editor->Close();
	// Read once Close has returned; a tick still running after that would raise the count and fail
	// the test.
	const int32 afterClose = playlist->Calls().volume;
	// Three tick periods with no tick.
	snooze(300000);
	EXPECT_EQ(playlist->Calls().volume, afterClose);
	EXPECT_EQ(playlist->LockDepth(), 0);
	// One copy of the counts, so lock and unlock are compared as of the same moment.
	const PlaylistCalls calls = playlist->Calls();
	EXPECT_EQ(calls.lock, calls.unlock);
}

TEST_F(EditorWindowTest, ClosingByTheCloseControlQuitsTheWindow)
{
	TestPlaylist* playlist = MakePlaylist({"a", "b"}, 1);
	EditorHarness editor(playlist);
	ASSERT_TRUE(editor.Sync());
	ASSERT_EQ(editor.Messenger().SendMessage(B_QUIT_REQUESTED), B_OK);
	// SendMessage returns before the window has acted on the message, so the test waits until the
	// messenger has lost its target.
	EXPECT_TRUE(qmtest::WaitUntil([&]() { return !editor.Messenger().IsValid(); }));
	// The playlist tolerates its listener going without a word.
	playlist->Append("c");
	// No expectation follows: the test passes by getting through both changes with the window
	// gone.
	playlist->SetCurrent(0);
}

} // namespace
