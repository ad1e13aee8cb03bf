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

// A long random session: the host adds at random places, removes, renames,
// sorts, shuffles, empties and moves its current entry; the user clicks rows
// and types keys; notifications are let go in bursts of random size, out of
// step with the changes. At every quiet point the window mirrors the
// playlist, and the host has been asked to play no more entries than the
// user chose.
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

		for (int step = 0; step < 300; step++) {
			const int32 count = static_cast<int32>(playlist->Entries().size());
			switch (pick(16)) {
			case 0:
			case 1:
			case 2:
				playlist->Insert(pick(count + 1), name().c_str());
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
			default:
				playlist->ReleaseHeld(pick(4));
				break;
			}

			if (pick(25) == 0 || step == 299) {
				ASSERT_TRUE(Settle()) << "no quiet point after step " << step;
				ExpectMirror(("quiet after step " + std::to_string(step)).c_str());
				const size_t played = editor->CallsOf(playlist).playFile.size();
				EXPECT_LE(played, userChoices) << "plays nobody asked for";
				if (HasFailure())
					return;
			}
		}
	}
}

} // namespace
