// The playlist view: keyboard selection by first letter, the play request a
// selection posts to the window, and how each row is drawn.

#include "RecordingWindow.h"
#include "TestHost.h"

#include "PlayListItem.h"
#include "PlayListView.h"

#include "WindowPrivate.h"
#include "display/Display.h"
#include "interface/WindowDescription.h"
#include "render/Canvas.h"

#include <Font.h>
#include <InterfaceDefs.h>
#include <ScrollView.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Fills the view as the window does: from a test playlist holding entries
// with these names (IDs from 1, in order), read under its lock.
TestPlaylist* Fill(PlayListView* list, const std::vector<std::string>& names)
{
	TestPlaylist* playlist = TestHost::CreatePlaylist();
	for (const std::string& name : names)
		playlist->Append(name.c_str());
	EXPECT_TRUE(playlist->Lock());
	list->Refill(playlist);
	playlist->Unlock();
	return playlist;
}

class PlayListViewTest : public ::testing::Test
{
protected:
	// A shown window holding a list of rows with these labels; row i
	// carries the entry ID ids[i].
	void Open(const std::vector<const char*>& labels, BRect listFrame = BRect(0, 0, 199, 299))
	{
		OpenNames(std::vector<std::string>(labels.begin(), labels.end()), listFrame);
	}

	// A list of count rows named "row 0", "row 1" and so on.
	void OpenRows(int32 count, BRect listFrame)
	{
		std::vector<std::string> names;
		for (int32 i = 0; i < count; i++)
			names.push_back("row " + std::to_string(i));
		OpenNames(names, listFrame);
	}

	void OpenNames(const std::vector<std::string>& names, BRect listFrame)
	{
		window = new RecordingWindow();
		list = new PlayListView(listFrame);
		window->AddChild(list);
		playlist = Fill(list, names);
		ids = playlist->IDs();
		window->Show();
		ASSERT_TRUE(window->Sync());
	}

	void TearDown() override
	{
		// The view deletes its rows.
		if (window != nullptr)
			RecordingWindow::Close(window);
		TestHost::Reset();
	}

	// Runs f with the window and the playlist locked, as the window's
	// handlers run the view's operations.
	template <typename F> void Mirrored(F f)
	{
		window->Locked([&]() {
			ASSERT_TRUE(playlist->Lock());
			f();
			playlist->Unlock();
		});
	}

	std::vector<int32> PlayRequests()
	{
		// A request posted while input was handled sits behind any sync
		// that was already queued; one more sync lets it arrive.
		EXPECT_TRUE(window->Sync());
		std::vector<int32> ids;
		for (const BMessage& message : window->Received(kMsgPlaySelectedEntry)) {
			int32 id = -1;
			EXPECT_EQ(message.FindInt32("ID", &id), B_OK);
			ids.push_back(id);
		}
		return ids;
	}

	RecordingWindow* window = nullptr;
	PlayListView* list = nullptr;
	TestPlaylist* playlist = nullptr;
	std::vector<int32> ids;
};

TEST_F(PlayListViewTest, TakesTheFocusWhenAttached)
{
	Open({"a"});
	window->Locked([this]() { EXPECT_TRUE(list->IsFocus()); });
}

TEST_F(PlayListViewTest, KeysSelectTheFirstRowStartingWithThem)
{
	Open({"", "alpha", "Beta", "bravo", "7up", "!bang",
	      "\xC3\x89"
	      "clair",
	      "zulu"});
	struct Case
	{
		const char* what;
		const char* bytes;
		int32 selectedBefore;
		int32 selectedAfter;
	};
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
		});
	}
}

TEST_F(PlayListViewTest, OtherKeysKeepTheListsOwnHandling)
{
	Open({"alpha", "beta", "gamma"});
	window->Locked([&]() {
		list->Select(0, false);
		const char down[] = {B_DOWN_ARROW, 0};
		list->KeyDown(down, 1);
		EXPECT_EQ(list->CurrentSelection(0), 1);
	});
}

TEST_F(PlayListViewTest, HotKeySelectNeverMatchesAnEmptyLabelWithALetter)
{
	Open({"", "", "x"});
	window->Locked([&]() {
		list->HotKeySelect('x');
		EXPECT_EQ(list->CurrentSelection(0), 2);
		list->DeselectAll();
		list->HotKeySelect('y');
		EXPECT_EQ(list->CurrentSelection(0), -1);
	});
}

// The letter keys search a table of the rows' first bytes: every way the
// view's rows change between two keys shows in the next search.
TEST_F(PlayListViewTest, HotKeySelectFollowsEveryChangeOfTheRows)
{
	Open({"alpha", "beta", "Bravo", "gamma"});
	std::vector<int32> ends;
	auto insert = [&](int32 index, const char* name) {
		const int32 id = playlist->Insert(index, name);
		list->InsertRun(index, {id}, playlist, &ends);
		return id;
	};
	int32 zulu = -1;
	struct Step
	{
		const char* what;
		std::function<void()> change;
		char key;
		int32 expected;
	};
	const Step kSteps[] = {
	    {"first search", [] {}, 'b', 1},
	    {"capital letters match too", [] {}, 'G', 3},
	    {"a row renamed",
	     [&] {
		     playlist->Rename(ids[0], "Bongo");
		     list->RenameIDs({ids[0]}, playlist);
	     },
	     'b', 0},
	    {"a row inserted at the top", [&] { zulu = insert(0, "Zulu"); }, 'z', 0},
	    {"a row removed", [&] { list->RemoveIDs({zulu}); }, 'b', 0},
	    {"a row inserted in the middle", [&] { insert(1, "delta"); }, 'd', 1},
	    {"the list read again",
	     [&] {
		     playlist->Reverse();
		     list->Refill(playlist);
	     },
	     'b', 1},
	    {"no row matches", [] {}, 'q', -1},
	    {"the list emptied", [&] { list->RemoveAllRows(); }, 'b', -1},
	};
	for (const Step& step : kSteps) {
		SCOPED_TRACE(step.what);
		Mirrored([&]() {
			list->DeselectAll();
			step.change();
			list->HotKeySelect(step.key);
			EXPECT_EQ(list->CurrentSelection(0), step.expected);
		});
	}
}

TEST_F(PlayListViewTest, TypedKeyThroughTheDisplayPlaysTheRow)
{
	Open({"alpha", "beta", "gamma"});
	window->Forget();
	kit::Display::Current()->InjectKey(kit::WindowDisplayID(window), "g", 0, 0);
	ASSERT_TRUE(window->Sync());
	EXPECT_EQ(PlayRequests(), std::vector<int32>{ids[2]});
	kit::Display::Current()->InjectKey(kit::WindowDisplayID(window), "g", 0, 0);
	ASSERT_TRUE(window->Sync());
	EXPECT_EQ(PlayRequests(), std::vector<int32>{ids[2]});
}

TEST_F(PlayListViewTest, OnlyTheUsersSelectionPostsAPlayRequest)
{
	Open({"a", "b", "c", "d", "e"});
	window->Forget();
	// The program's selection (the window showing the host's current
	// entry) asks for nothing.
	window->Locked([&]() { list->Select(3, false); });
	EXPECT_TRUE(PlayRequests().empty());

	// A click on a row asks for it once; clicking it again changes nothing.
	const BRect row1 = window->Locked([&]() { return list->ItemFrame(1); });
	const kit::PointF where{row1.left + 5, row1.top + 3};
	for (int click = 0; click < 2; click++) {
		kit::Display::Current()->InjectMouseButtons(kit::WindowDisplayID(window), where,
		                                            B_PRIMARY_MOUSE_BUTTON);
		kit::Display::Current()->InjectMouseButtons(kit::WindowDisplayID(window), where, 0);
		ASSERT_TRUE(window->Sync());
	}
	EXPECT_EQ(PlayRequests(), std::vector<int32>{ids[1]});

	// So does a key that moves the selection.
	kit::Display::Current()->InjectKey(kit::WindowDisplayID(window), "\x1f", B_DOWN_ARROW, 0);
	ASSERT_TRUE(window->Sync());
	EXPECT_EQ(PlayRequests(), (std::vector<int32>{ids[1], ids[2]}));
}

TEST_F(PlayListViewTest, ClearingTheSelectionPostsNothing)
{
	Open({"a", "b", "c"});
	window->Locked([&]() { list->Select(2, false); });
	ASSERT_TRUE(window->Sync());
	window->Forget();
	window->Locked([&]() { list->DeselectAll(); });
	ASSERT_TRUE(window->Sync());
	EXPECT_TRUE(PlayRequests().empty());
}

TEST_F(PlayListViewTest, SelectionScrollsTheRowIntoView)
{
	OpenRows(200, BRect(0, 0, 199, 99));
	window->Locked([&]() {
		list->Select(150, false);
		const BRect visible = list->Bounds();
		const BRect row = list->ItemFrame(150);
		EXPECT_GE(row.top, visible.top);
		EXPECT_LE(row.bottom, visible.bottom);
	});
}

// Removing rows keeps what the user sees: the selected entry stays selected
// without a play request, and the rows in view stay in view as far as the
// shorter list reaches. Both ways of taking rows out, one by one for a few
// and in one pass for many, are covered.
TEST_F(PlayListViewTest, RemovingRowsKeepsTheSelectionAndTheRowsInView)
{
	struct Case
	{
		const char* what;
		std::vector<int32> removed; // rows
		bool scrolledToEnd;         // the list ends up shorter than the scroll top
	};
	const Case cases[] = {
	    {"a few above", {0, 5, 9}, false},
	    {"many above and below", {1, 3, 5, 7, 9, 11, 13, 100, 101, 102, 150}, false},
	    {"many, the list then ends above the rows in view", {}, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		TearDown();
		window = nullptr;
		OpenRows(200, BRect(0, 0, 199, 99));

		std::vector<int32> removed;
		for (int32 row : c.removed)
			removed.push_back(ids[row]);
		if (c.scrolledToEnd) {
			for (int32 row = 40; row < 200; row++) {
				if (row != 120)
					removed.push_back(ids[row]);
			}
		}
		float topBefore = 0;
		Mirrored([&]() {
			list->Select(120, false);
			list->ScrollTo(0, list->ItemFrame(110).top);
			topBefore = list->Bounds().top;
		});
		ASSERT_TRUE(window->Sync());
		window->Forget();

		Mirrored([&]() {
			list->RemoveIDs(removed);
			ASSERT_EQ(list->CountItems(), 200 - static_cast<int32>(removed.size()));
			const int32 selected = list->CurrentSelection(0);
			ASSERT_GE(selected, 0);
			EXPECT_EQ(list->ItemAt(selected), list->ItemAt(list->RowOf(ids[120])));
			const float lastBottom = list->ItemFrame(list->CountItems() - 1).bottom;
			const float expectedTop =
			    std::min(topBefore, std::max(0.0f, lastBottom - list->Bounds().Height()));
			EXPECT_EQ(list->Bounds().top, expectedTop);
		});
		EXPECT_TRUE(PlayRequests().empty());
	}
}

// The calls one row makes when drawn with the list as its owner.
std::vector<kit::DrawCall> DrawRow(PlayListView* list, int32 index, bool complete)
{
	kit::RecordingCanvas canvas;
	kit::ViewPrivate::SetCanvasOverride(list, &canvas);
	list->ItemAt(index)->DrawItem(list, list->ItemFrame(index), complete);
	kit::ViewPrivate::SetCanvasOverride(list, NULL);
	return canvas.Calls();
}

void ExpectFont(const kit::FontSpec& fontSpec, const BFont* expected)
{
	font_family family;
	font_style style;
	expected->GetFamilyAndStyle(&family, &style);
	EXPECT_EQ(fontSpec.family, family);
	EXPECT_EQ(fontSpec.style, style);
	EXPECT_EQ(fontSpec.size, 12);
}

bool SameColor(kit::Rgba a, rgb_color b)
{
	return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

TEST_F(PlayListViewTest, RowsAreFilledEdgeToEdgeAndLabelledInBlack)
{
	Open({"alpha", "beta", ""});
	window->Locked([&]() {
		list->Select(1, false);
		const rgb_color viewColor = list->ViewColor();
		struct Case
		{
			int32 row;
			bool complete;
			rgb_color fill;
			const BFont* font;
			const char* label;
		};
		const Case cases[] = {
		    {0, false, viewColor, be_plain_font, "alpha"},
		    {0, true, viewColor, be_plain_font, "alpha"},
		    {1, false, ui_color(B_WINDOW_TAB_COLOR), be_bold_font, "beta"},
		    {1, true, ui_color(B_WINDOW_TAB_COLOR), be_bold_font, "beta"},
		    {2, false, viewColor, be_plain_font, ""},
		};
		for (const Case& c : cases) {
			SCOPED_TRACE(c.row);
			const BRect frame = list->ItemFrame(c.row);
			const std::vector<kit::DrawCall> calls = DrawRow(list, c.row, c.complete);
			ASSERT_GE(calls.size(), 1u);
			const kit::DrawCall& fill = calls[0];
			EXPECT_EQ(fill.kind, kit::DrawCall::kFillRect);
			EXPECT_EQ(fill.rect.left, frame.left);
			EXPECT_EQ(fill.rect.top, frame.top);
			EXPECT_EQ(fill.rect.right, frame.right);
			EXPECT_EQ(fill.rect.bottom, frame.bottom);
			EXPECT_TRUE(SameColor(fill.color, c.fill));
			EXPECT_EQ(list->LowColor(), c.fill);

			if (c.label[0] == '\0') {
				// Nothing to see of an empty label, drawn or not.
				for (size_t i = 1; i < calls.size(); i++)
					EXPECT_TRUE(calls[i].text.empty());
				continue;
			}
			ASSERT_EQ(calls.size(), 2u);
			const kit::DrawCall& text = calls[1];
			EXPECT_EQ(text.kind, kit::DrawCall::kDrawString);
			EXPECT_EQ(text.text, c.label);
			ASSERT_EQ(text.points.size(), 1u);
			EXPECT_EQ(text.points[0].x, frame.left + 4);
			EXPECT_EQ(text.points[0].y, frame.bottom - 2);
			EXPECT_TRUE(SameColor(text.color, rgb_color{0, 0, 0, 255}));
			ExpectFont(text.font, c.font);
		}
	});
}

#if QM_WITH_GRAPHICS
rgb_color PixelColorAt(const kit::PixelBuffer& buffer, int32 x, int32 y)
{
	const uint32 pixel = buffer.PixelAt(x, y);
	return make_color((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF, pixel >> 24);
}

uint32 Opaque(rgb_color color)
{
	return 0xFF000000u | (uint32(color.red) << 16) | (uint32(color.green) << 8) | color.blue;
}

// The rows as they reach the display: the selected one on the window-tab
// colour, the others on the list's own colour, each with its label in
// black over the left of the row.
TEST_F(PlayListViewTest, RowsOnTheDisplay)
{
	Open({"alpha", "beta", "gamma"});
	BRect selectedRow;
	BRect otherRow;
	rgb_color listColor;
	window->Locked([&]() {
		list->Select(1, false);
		selectedRow = list->ItemFrame(1);
		otherRow = list->ItemFrame(2);
		listColor = list->ViewColor();
	});
	ASSERT_TRUE(window->Sync());
	const kit::PixelBuffer frame = kit::Display::Current()->Snapshot(kit::WindowDisplayID(window));
	ASSERT_GT(frame.width, 150);

	struct Case
	{
		const char* what;
		BRect row;
		rgb_color fill;
	};
	const Case cases[] = {
	    {"selected", selectedRow, ui_color(B_WINDOW_TAB_COLOR)},
	    {"not selected", otherRow, listColor},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// Edge to edge, past the end of the label.
		for (int32 x : {0, 100, int32(c.row.right)}) {
			EXPECT_EQ(frame.PixelAt(x, int32(c.row.top)), Opaque(c.fill)) << x;
			EXPECT_EQ(frame.PixelAt(x, int32(c.row.bottom)), Opaque(c.fill)) << x;
		}
		// The label: dark pixels, from 4 pixels in, above the bottom edge.
		int32 dark = 0;
		int32 leftmost = 1000;
		for (int32 y = int32(c.row.top); y <= int32(c.row.bottom); y++) {
			for (int32 x = 0; x < 60; x++) {
				const uint32 pixel = frame.PixelAt(x, y);
				if (((pixel >> 16) & 0xFF) < 100 && ((pixel >> 8) & 0xFF) < 100 &&
				    (pixel & 0xFF) < 100) {
					dark++;
					leftmost = std::min(leftmost, x);
				}
			}
		}
		EXPECT_GT(dark, 5);
		EXPECT_GE(leftmost, 4);
	}
}

// A rename repaints the renamed rows in sight and only them; a renamed row
// out of sight shows its new label once it is scrolled into view.
TEST_F(PlayListViewTest, RenamedRowsShowTheirNewLabels)
{
	OpenRows(100, BRect(0, 0, 199, 99));
	const kit::DisplayWindowID display = kit::WindowDisplayID(window);
	BRect rowFrame;
	window->Locked([&]() { rowFrame = list->ItemFrame(5); });
	const auto rowPixels = [&](float top) {
		const kit::PixelBuffer frame = kit::Display::Current()->Snapshot(display);
		std::vector<uint32> pixels;
		for (int32 y = int32(top); y <= int32(top + rowFrame.Height()); y++) {
			for (int32 x = 0; x < 150; x++)
				pixels.push_back(frame.PixelAt(x, y));
		}
		return pixels;
	};
	const std::vector<uint32> fifthBefore = rowPixels(rowFrame.top);

	float shownTop = 0;
	window->Locked([&]() {
		list->ScrollTo(0, list->ItemFrame(50).top);
		shownTop = list->ItemFrame(52).top - list->Bounds().top;
	});
	ASSERT_TRUE(window->Sync());
	const std::vector<uint32> shownBefore = rowPixels(shownTop);
	const std::vector<uint32> nextBefore = rowPixels(shownTop + rowFrame.Height() + 1);

	Mirrored([&]() {
		playlist->Rename(ids[52], "Wide wide wide");
		playlist->Rename(ids[5], "Wide wide wide");
		list->RenameIDs({ids[52], ids[5]}, playlist);
	});
	ASSERT_TRUE(window->Sync());
	EXPECT_NE(rowPixels(shownTop), shownBefore);
	EXPECT_EQ(rowPixels(shownTop + rowFrame.Height() + 1), nextBefore);

	window->Locked([&]() { list->ScrollTo(0, 0); });
	ASSERT_TRUE(window->Sync());
	const std::vector<uint32> fifthAfter = rowPixels(rowFrame.top);
	EXPECT_NE(fifthAfter, fifthBefore);
	// Row 5 now looks as row 52 did on screen.
	EXPECT_EQ(fifthAfter, [&]() {
		window->Locked([&]() { list->ScrollTo(0, list->ItemFrame(50).top); });
		EXPECT_TRUE(window->Sync());
		return rowPixels(shownTop);
	}());
}

// Names that reach as high and as low as text goes: accented capitals,
// descenders, Greek, Cyrillic, CJK and symbols.
const char* const kTallNames[] = {
    "\xC3\x85ngstr\xC3\xB6m \xC3\x89t\xC3\xA9 \xC3\x9C\x62\x65r", // Ångström Été Über
    "gypsy jig quippy",
    "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\x8B\xE3\x81\xAA \xED\x95\x9C\xEA\xB5\xAD", // 漢字かな 한국
    "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 \xD0\x99\xD0\xBE\xD0\xB3\xD0\xB0",   // Ёлка Йога
    "\xCE\x8C\xCE\xBC\xCE\xB7\xCF\x81\xCE\xBF\xCF\x82 \xCF\x88\xCE\xB3",   // Όμηρος ψγ
    "\xC7\xBA\xC3\x87\xC5\x92 \xE2\x99\xAA \xE2\x98\x85 \xF0\x9F\x8E\xB5", // ǺÇŒ ♪ ★ 🎵
};

// A window holding a playlist view in a scroll view, as the editor's.
struct ListWindow
{
	RecordingWindow* window = nullptr;
	PlayListView* list = nullptr;
	TestPlaylist* playlist = nullptr;

	explicit ListWindow(int32 rows) : ListWindow(TallLabels(rows)) {}

	explicit ListWindow(const std::vector<std::string>& labels)
	{
		window = new RecordingWindow(BRect(100, 100, 319, 299));
		list = new PlayListView(BRect(4, 4, 199, 195));
		window->AddChild(new BScrollView("", list, B_FOLLOW_ALL_SIDES, B_WILL_DRAW, false, true,
		                                 B_FANCY_BORDER));
		playlist = Fill(list, labels);
	}

	~ListWindow()
	{
		RecordingWindow::Close(window);
		TestHost::DeletePlaylist(playlist->PlaylistID());
	}

	static std::vector<std::string> TallLabels(int32 rows)
	{
		std::vector<std::string> labels;
		for (int32 i = 0; i < rows; i++)
			labels.push_back(std::to_string(i) + " " + kTallNames[i % 6]);
		return labels;
	}

	kit::PixelBuffer Snapshot()
	{
		EXPECT_TRUE(window->Sync());
		return kit::Display::Current()->Snapshot(kit::WindowDisplayID(window));
	}
};

// The pixels where two snapshots differ, by their coordinates.
std::string DifferingPixels(const kit::PixelBuffer& a, const kit::PixelBuffer& b)
{
	if (a.width != b.width || a.height != b.height)
		return "sizes differ";
	std::string differing;
	for (int32 y = 0; y < a.height; y++) {
		for (int32 x = 0; x < a.width; x++) {
			if (a.PixelAt(x, y) != b.PixelAt(x, y))
				differing += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
		}
	}
	return differing;
}

// Rows added before the window first draws and after (when the list's
// font has become whatever the last row drawn set) are alike, and each is
// as high as its tallest glyphs need: an accent or a descender never
// reaches the next row.
TEST(PlayListRowsTest, EveryRowHasTheSameHeightAndHoldsItsGlyphs)
{
	ListWindow shown(3);
	shown.window->Show();
	shown.Snapshot();
	shown.window->Locked([&]() {
		shown.list->Select(1, false);
		BFont small(be_plain_font);
		small.SetSize(9);
		shown.list->SetFont(&small, B_FONT_ALL);
	});
	shown.Snapshot();
	shown.window->Locked([&]() {
		std::vector<int32> added;
		for (int32 i = 3; i < 6; i++)
			added.push_back(shown.playlist->Append(kTallNames[i]));
		std::vector<int32> ends;
		ASSERT_TRUE(shown.playlist->Lock());
		shown.list->InsertRun(3, added, shown.playlist, &ends);
		shown.playlist->Unlock();
		for (int32 i = 0; i < shown.list->CountItems(); i++) {
			SCOPED_TRACE(i);
			EXPECT_EQ(shown.list->ItemAt(i)->Height(), PlayListItem::RowHeight());
			EXPECT_EQ(shown.list->ItemFrame(i).Height() + 1, PlayListItem::RowHeight());
		}
	});

	// Each name alone, selected (bold) and not, between two empty rows: the
	// rows around it keep the view's colour in every pixel.
	for (const char* name : kTallNames) {
		for (bool selected : {false, true}) {
			SCOPED_TRACE(std::string(name) + (selected ? " selected" : ""));
			ListWindow one({"", name, ""});
			BRect row;
			rgb_color background;
			one.window->Locked([&]() {
				if (selected)
					one.list->Select(1, false);
				row = one.list->ItemFrame(1);
				one.list->ConvertToScreen(&row);
				background = one.list->ViewColor();
			});
			one.window->Show();
			const kit::PixelBuffer frame = one.Snapshot();
			BRect inWindow = row.OffsetByCopy(-100, -100);
			int32 dark = 0;
			int32 outside = 0;
			std::string where;
			for (int32 y = int32(inWindow.top) - 15; y <= int32(inWindow.bottom) + 15; y++) {
				for (int32 x = int32(inWindow.left); x < int32(inWindow.right) - 20; x++) {
					const rgb_color pixel = PixelColorAt(frame, x, y);
					if (y >= inWindow.top && y <= inWindow.bottom)
						dark += pixel.red < 128;
					else if (pixel != background) {
						outside++;
						where += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
					}
				}
			}
			EXPECT_GT(dark, 20);
			EXPECT_EQ(outside, 0) << "row " << inWindow.top << " to " << inWindow.bottom << ":"
			                      << where;
		}
	}
}

// Whatever part of the window was redrawn, the pixels are those of a
// fresh window showing the same rows, selection and scroll position.
TEST(PlayListRowsTest, PartialRedrawsEqualAFreshWindow)
{
	const int32 rows = 60;
	ListWindow used(rows);
	used.window->Show();
	used.Snapshot();
	struct Step
	{
		int32 select;
		float scrollBy;
	};
	const Step steps[] = {{3, 0},    {4, 0},  {2, 0},  {5, 0},  {6, 0},    {30, 0}, {29, 0},
	                      {-1, -37}, {28, 0}, {-1, 5}, {27, 0}, {-1, 300}, {44, 0}};
	for (const Step& step : steps) {
		used.window->Locked([&]() {
			if (step.select >= 0)
				used.list->Select(step.select, false);
			else
				used.list->ScrollBy(0, step.scrollBy);
		});
		// Each change is drawn on its own, as a player's notifications come.
		used.Snapshot();
	}
	BPoint offset;
	int32 selected = -1;
	used.window->Locked([&]() {
		offset = used.list->Bounds().LeftTop();
		selected = used.list->CurrentSelection(0);
	});
	const kit::PixelBuffer usedPixels = used.Snapshot();

	ListWindow fresh(rows);
	fresh.window->Locked([&]() {
		fresh.list->Select(selected, false);
		fresh.list->ScrollTo(offset);
	});
	fresh.window->Show();
	const kit::PixelBuffer freshPixels = fresh.Snapshot();

	fresh.window->Locked([&]() { EXPECT_EQ(fresh.list->Bounds().LeftTop(), offset); });
	EXPECT_EQ(DifferingPixels(usedPixels, freshPixels), "");
}
#endif

TEST(PlayListItemTest, KeepsItsIDAndLabel)
{
	PlayListItem item(7, "seven");
	EXPECT_EQ(item.ID(), 7);
	EXPECT_STREQ(item.Label().String(), "seven");
	item.SetLabel("sept");
	EXPECT_STREQ(item.Label().String(), "sept");
	item.SetLabel(NULL);
	EXPECT_STREQ(item.Label().String(), "");
	PlayListItem unnamed(8, NULL);
	EXPECT_STREQ(unnamed.Label().String(), "");
	EXPECT_EQ(unnamed.OutlineLevel(), 0u);
	EXPECT_TRUE(unnamed.IsExpanded());
}

// A label that fits lies in the row, a longer one on the heap; a row moves
// between the two as it is relabelled, and always shows its whole label.
TEST(PlayListItemTest, KeepsLabelsOfEveryLengthWhole)
{
	const std::string fits(PlayListItem::kShortLabel - 1, 'f');
	const std::string longer(PlayListItem::kShortLabel, 'l');
	const std::string huge = std::string(70000, 'h') + "\xc3\xa9";
	const std::vector<std::string> labels = {fits, longer, "", huge, huge, "short", longer, fits};
	PlayListItem item(1, labels[0].c_str());
	for (const std::string& label : labels) {
		item.SetLabel(label.c_str());
		EXPECT_EQ(std::string(item.LabelText()), label);
		EXPECT_EQ(std::string(item.Label().String()), label);
		EXPECT_EQ(item.FirstByte(), label.c_str()[0]);
	}
	PlayListItem made(2, huge.c_str());
	EXPECT_EQ(std::string(made.LabelText()), huge);
}

} // namespace
