// The editor window under real timing: the host's notifications reach it
// after the host has changed the playlist again. The test host holds its
// notifications back and lets them go later, in bursts, so that every
// handler reads a playlist that has moved on. Whatever the order, once the
// host is quiet and the window has handled everything, its rows are the
// playlist's entries in order, the selected row carries the host's current
// entry, and the host was asked to play only what the user clicked or
// typed.

#include "EditorHarness.h"

#include "interface/WindowDescription.h"

#include "display/Display.h"

#include <InterfaceDefs.h>
#include <PlaylistNotifications.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace {

// The host's own calls, made under the playlist lock as a host does.
void HostCall(TestPlaylist* playlist, void (TestPlaylist::*call)())
{
	ASSERT_TRUE(playlist->Lock());
	(playlist->*call)();
	playlist->Unlock();
}

class EditorLateNotificationTest : public ::testing::Test
{
protected:
	void Open(const std::vector<const char*>& names)
	{
		playlist = TestHost::CreatePlaylist();
		for (const char* name : names)
			ids.push_back(playlist->Append(name, 1000, 5000));
		editor = std::make_unique<EditorHarness>(playlist);
		ASSERT_TRUE(editor->Sync());
		playlist->SetHolding(true);
	}

	void TearDown() override
	{
		editor.reset();
		TestHost::Reset();
	}

	// Lets every held notification go and waits until the window has
	// handled them, and whatever they made the window ask of the host, until
	// nothing more comes. False when the two keep talking: a loop.
	bool Settle()
	{
		for (int round = 0; round < 50; round++) {
			playlist->ReleaseHeld();
			if (!editor->Sync() || !editor->Sync())
				return false;
			if (playlist->CountHeld() == 0)
				return true;
		}
		return false;
	}

	// The row the window selects, as the entry ID it carries (-1 for none).
	int32 SelectedID()
	{
		return editor->Locked([this]() {
			const int32 row = editor->List()->CurrentSelection(0);
			if (row < 0)
				return -1;
			return static_cast<const PlayListItem*>(editor->List()->ItemAt(row))->ID();
		});
	}

	void ExpectMirror(const char* when)
	{
		SCOPED_TRACE(when);
		EXPECT_EQ(editor->Rows(), RowsOf(playlist));
		EXPECT_EQ(SelectedID(), playlist->CurrentIDNow());
	}

	void HostCall(void (TestPlaylist::*call)()) { ::HostCall(playlist, call); }

	void HostPlays(int32 id)
	{
		ASSERT_TRUE(playlist->Lock());
		playlist->PlayFile(id);
		playlist->Unlock();
		playlist->ClearCalls();
	}

	// A click on the row, through the display, as the user makes it.
	void ClickRow(int32 row)
	{
		const BPoint where = editor->Locked([&]() {
			PlayListView* list = editor->List();
			const BRect frame = list->ItemFrame(row);
			BPoint point(frame.left + 10, (frame.top + frame.bottom) / 2);
			list->ConvertToScreen(&point);
			editor->Window()->ConvertFromScreen(&point);
			return point;
		});
		kit::Display* display = kit::Display::Current();
		const kit::DisplayWindowID id = kit::WindowDisplayID(editor->Window());
		display->InjectMouseButtons(id, kit::PointF{where.x, where.y}, B_PRIMARY_MOUSE_BUTTON);
		display->InjectMouseButtons(id, kit::PointF{where.x, where.y}, 0);
	}

	void TypeKey(const char* bytes, int32 key)
	{
		kit::Display::Current()->InjectKey(kit::WindowDisplayID(editor->Window()), bytes, key, 0);
	}

	// A press and release at x across the bar's band, through the display.
	void PressBar(BView* bar, float x)
	{
		const BPoint where = editor->Locked([&]() {
			BPoint point(x, bar->Bounds().bottom - 12);
			bar->ConvertToScreen(&point);
			editor->Window()->ConvertFromScreen(&point);
			return point;
		});
		kit::Display* display = kit::Display::Current();
		const kit::DisplayWindowID id = kit::WindowDisplayID(editor->Window());
		display->InjectMouseMove(id, kit::PointF{where.x, where.y});
		display->InjectMouseButtons(id, kit::PointF{where.x, where.y}, B_PRIMARY_MOUSE_BUTTON);
		display->InjectMouseButtons(id, kit::PointF{where.x, where.y}, 0);
	}

	// The value a press at x sets on a bar whose maximum is maximum: the
	// band spans the bar's width less two pixels.
	float BarValueAt(BView* bar, float x, float maximum)
	{
		const float width = editor->Locked([&]() { return bar->Bounds().Width() - 2; });
		return x / width * maximum;
	}

	// The length in seconds of the entry the host plays (0 when none).
	float CurrentLength()
	{
		for (const TestEntry& entry : playlist->Entries()) {
			if (entry.id == playlist->CurrentIDNow())
				return entry.rate > 0 ? entry.frameCount / entry.rate : 0;
		}
		return 0;
	}

	// Waits for the ticks to bring the bars to the host's volume and
	// position (the position as far as the bar's maximum reaches), and
	// says whether they got there.
	bool BarsFollowTheHost()
	{
		return qmtest::WaitUntil([this]() {
			return editor->Locked([this]() {
				const float volume = editor->Volume()->CurrentValue();
				const ProgBar* position = editor->Position();
				const double expected =
				    std::min<double>(playlist->HostPosition(), position->MaxValue());
				return std::fabs(volume - playlist->HostVolume()) < 1e-4 &&
				       std::fabs(position->CurrentValue() - expected) < 1e-3;
			});
		});
	}

	TestPlaylist* playlist = nullptr;
	std::vector<int32> ids;
	std::unique_ptr<EditorHarness> editor;
};

// The three ways the host moved on under the window that users met, with
// their variants. Each starts from a playlist A B C with C current, in the
// given playback state, and makes its changes with the notifications held
// back, then lets them all arrive at once. (The player's own tests play,
// pause and stop for real.)
struct LateCase
{
	const char* what;
	bool paused;
	std::function<void(TestPlaylist*)> change;
	bool keepsCurrent;
};

void Insert(TestPlaylist* playlist, int32 index)
{
	playlist->Insert(index, "X", 1000, 50000);
}

const LateCase kLateCases[] = {
    {"insert at the top while playing", false, [](TestPlaylist* p) { Insert(p, 0); }, true},
    {"insert at the top while paused", true, [](TestPlaylist* p) { Insert(p, 0); }, true},
    {"insert in the middle", false, [](TestPlaylist* p) { Insert(p, 1); }, true},
    {"insert after the current entry", false, [](TestPlaylist* p) { Insert(p, 3); }, true},
    {"insert at the top, then next", false,
     [](TestPlaylist* p) {
	     Insert(p, 0);
	     HostCall(p, &TestPlaylist::PlayNext);
     },
     false},
    {"add, then remove above the current entry", false,
     [](TestPlaylist* p) {
	     p->Append("X");
	     p->RemoveIDs({p->Entries()[0].id});
     },
     true},
    {"sort, then add", true,
     [](TestPlaylist* p) {
	     HostCall(p, &TestPlaylist::Sort);
	     p->Append("Dup");
     },
     true},
    {"add, then sort", false,
     [](TestPlaylist* p) {
	     p->Append("Dup");
	     HostCall(p, &TestPlaylist::Sort);
     },
     true},
    {"two inserts at the top", false,
     [](TestPlaylist* p) {
	     Insert(p, 0);
	     Insert(p, 0);
     },
     true},
    {"insert, then empty, then add", false,
     [](TestPlaylist* p) {
	     Insert(p, 1);
	     HostCall(p, &TestPlaylist::MakeEmpty);
	     p->Append("After");
     },
     false},
};

TEST_F(EditorLateNotificationTest, LateNotificationsNeitherPlayNorMisplaceAnything)
{
	for (const LateCase& c : kLateCases) {
		SCOPED_TRACE(c.what);
		editor.reset();
		TestHost::Reset();
		ids.clear();
		Open({"C", "A", "B"});
		// C is current; sorted, the list reads A B C.
		HostCall(&TestPlaylist::Sort);
		HostPlays(ids[0]);
		if (c.paused)
			HostCall(&TestPlaylist::Pause);
		ASSERT_TRUE(Settle());
		playlist->ClearCalls();
		const int32 currentBefore = playlist->CurrentIDNow();

		c.change(playlist);
		ASSERT_TRUE(Settle()) << "the window and the host keep answering each other";
		ExpectMirror("once everything has arrived");

		// The same entry stays current (or the one the host moved to), and
		// the window asked to play nothing.
		const PlaylistCalls calls = editor->CallsOf(playlist);
		EXPECT_TRUE(calls.playFile.empty());
		EXPECT_EQ(calls.play, 0);
		if (c.keepsCurrent) {
			EXPECT_EQ(playlist->CurrentIDNow(), currentBefore);
		}

		// Nothing more happens once the host is quiet.
		ASSERT_TRUE(Settle());
		EXPECT_EQ(playlist->CountHeld(), 0);
		EXPECT_TRUE(editor->CallsOf(playlist).playFile.empty());
	}
}

// The window's own input meeting a host that has moved on. Each case makes
// the user's input and the host's change before the window handles either
// (the window is held locked meanwhile), then lets everything arrive.

TEST_F(EditorLateNotificationTest, ClickOnAnEntryTheHostRemovedKeepsTheBarOnThePlayingEntry)
{
	Open({});
	const int32 playing = playlist->Append("A", 1000, 300000);
	const int32 clicked = playlist->Append("B", 1000, 120000);
	playlist->Append("C", 1000, 60000);
	HostPlays(playing);
	ASSERT_TRUE(Settle());
	playlist->SetHostPosition(42);
	ASSERT_TRUE(BarsFollowTheHost());

	editor->Locked([&]() {
		ClickRow(1);
		playlist->RemoveIDs({clicked});
	});
	ASSERT_TRUE(Settle());

	// The request named an entry that is gone: nothing changed, and the bar
	// goes on with the entry that plays.
	EXPECT_EQ(playlist->CurrentIDNow(), playing);
	ExpectMirror("after the click on the removed entry");
	editor->Locked([&]() { EXPECT_FLOAT_EQ(editor->Position()->MaxValue(), 300); });
	playlist->SetHostPosition(77);
	EXPECT_TRUE(BarsFollowTheHost());
}

TEST_F(EditorLateNotificationTest, PressOnTheVolumeBarAtItsStaleValueIsSent)
{
	Open({"A", "B"});
	ASSERT_TRUE(Settle());
	// The spot the bar shows: the host's volume a tick ago.
	const float shown = BarValueAt(editor->Volume(), 46, 2);
	playlist->SetHostVolume(shown);
	ASSERT_TRUE(BarsFollowTheHost());

	editor->Locked([&]() {
		playlist->SetHostVolume(0.5f);
		PressBar(editor->Volume(), 46);
	});
	ASSERT_TRUE(Settle());

	EXPECT_FLOAT_EQ(playlist->HostVolume(), shown);
	EXPECT_TRUE(BarsFollowTheHost());
}

TEST_F(EditorLateNotificationTest, KeysTypedWhileTheHostAnnouncesAnEarlierEntryKeepTheirPlace)
{
	Open({"a", "b", "c", "d", "e"});
	HostPlays(ids[0]);
	ASSERT_TRUE(Settle());

	// A key, then the host's word on what it played before that key's
	// request reached it, then another key.
	editor->Locked([&]() {
		PlayListView* list = editor->List();
		list->KeyDown("\x1f", 1);
		BMessage announced(PLAYLIST_CURRENT_CHANGED);
		announced.AddInt32("Playlist", playlist->PlaylistID());
		editor->Window()->MessageReceived(&announced);
		list->KeyDown("\x1f", 1);
	});
	ASSERT_TRUE(Settle());

	EXPECT_EQ(SelectedID(), ids[2]);
	EXPECT_EQ(playlist->CurrentIDNow(), ids[2]);
}

// A long random session: the host adds at random places, removes, renames,
// sorts, shuffles, empties, moves its current entry and sets its volume and
// position; the user clicks rows, types keys and presses the bars;
// notifications are let go in bursts of random size, out of step with the
// changes. At every quiet point the window mirrors the playlist, the host
// has been asked to play no more entries than the user chose, the bars show
// the host's volume and position against the current entry's length, and a
// volume the user pressed last is the host's.
TEST_F(EditorLateNotificationTest, ConvergesAtEveryQuietPointOfARandomSession)
{
	const uint32 kSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8};
	for (uint32 seed : kSeeds) {
		SCOPED_TRACE("seed " + std::to_string(seed));
		editor.reset();
		TestHost::Reset();
		ids.clear();
		Open({"m", "c", "x", "a", "q"});
		std::mt19937 random(seed);
		auto pick = [&](int32 count) {
			return static_cast<int32>(random() % static_cast<uint32>(count));
		};
		auto name = [&]() {
			std::string text(1, static_cast<char>('a' + pick(26)));
			text += std::to_string(pick(1000));
			return text;
		};
		size_t userChoices = 0;
		// The few spots of the bars' bands pressed, and the volumes the host
		// is set to: the same values, so that a press often lands where the
		// bar still shows the host's last volume.
		const float kSpots[] = {13, 26, 39, 52, 65};
		bool volumePressedLast = false;
		float pressedVolume = 0;

		for (int step = 0; step < 300; step++) {
			const int32 count = static_cast<int32>(playlist->Entries().size());
			switch (pick(20)) {
			case 0:
			case 1:
			case 2:
				playlist->Insert(pick(count + 1), name().c_str(), 1000,
				                 1000 * static_cast<uint32>(1 + pick(300)));
				break;
			case 3:
				playlist->AppendMany(1 + pick(5), name().c_str());
				break;
			case 4:
			case 5:
				if (count > 0) {
					const std::vector<TestEntry> entries = playlist->Entries();
					std::vector<int32> doomed;
					for (int32 n = 1 + pick(3); n > 0; n--)
						doomed.push_back(entries[pick(count)].id);
					playlist->RemoveIDs(doomed);
				}
				break;
			case 6:
				if (count > 0)
					playlist->Rename(playlist->Entries()[pick(count)].id, name().c_str());
				break;
			case 7:
				HostCall(pick(2) == 0 ? &TestPlaylist::Sort : &TestPlaylist::SortByPath);
				break;
			case 8:
				HostCall(&TestPlaylist::Shuffle);
				break;
			case 9:
				if (pick(4) == 0)
					HostCall(&TestPlaylist::MakeEmpty);
				break;
			case 10:
				playlist->SetCurrent(pick(count + 1) - 1);
				break;
			case 11:
				HostCall(&TestPlaylist::PlayNext);
				break;
			case 12: {
				const int32 rows = editor->Locked([&]() { return editor->List()->CountItems(); });
				if (rows > 0) {
					ClickRow(pick(rows));
					userChoices++;
				}
				break;
			}
			case 13: {
				const char* keys[] = {"a", "m", "q", "x", "\x1e", "\x1f", "\x01", "\x04"};
				const int32 codes[] = {0, 0, 0, 0, B_UP_ARROW, B_DOWN_ARROW, B_HOME, B_END};
				const int32 which = pick(8);
				TypeKey(keys[which], codes[which]);
				userChoices++;
				break;
			}
			case 14: {
				const float spot = kSpots[pick(5)];
				PressBar(editor->Volume(), spot);
				volumePressedLast = true;
				pressedVolume = BarValueAt(editor->Volume(), spot, 2);
				break;
			}
			case 15:
				PressBar(editor->Position(), kSpots[pick(5)]);
				break;
			case 16:
				playlist->SetHostVolume(BarValueAt(editor->Volume(), kSpots[pick(5)], 2));
				volumePressedLast = false;
				break;
			case 17:
				playlist->SetHostPosition(pick(300));
				break;
			default:
				playlist->ReleaseHeld(pick(4));
				break;
			}

			if (pick(25) == 0 || step == 299) {
				ASSERT_TRUE(Settle()) << "no quiet point after step " << step;
				ExpectMirror(("quiet after step " + std::to_string(step)).c_str());
				const size_t played = editor->CallsOf(playlist).playFile.size();
				EXPECT_LE(played, userChoices) << "plays nobody asked for";
				if (volumePressedLast) {
					EXPECT_FLOAT_EQ(playlist->HostVolume(), pressedVolume)
					    << "the last press on the volume bar was lost";
				}
				EXPECT_TRUE(BarsFollowTheHost()) << "the bars do not show the host";
				if (playlist->CurrentIDNow() >= 0) {
					editor->Locked([&]() {
						EXPECT_FLOAT_EQ(editor->Position()->MaxValue(), CurrentLength())
						    << "the position bar measures another entry than the one playing";
					});
				}
				if (HasFailure())
					return;
			}
		}
	}
}

} // namespace
