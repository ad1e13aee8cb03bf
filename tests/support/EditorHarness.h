#ifndef TESTS_SUPPORT_EDITOR_HARNESS_H
#define TESTS_SUPPORT_EDITOR_HARNESS_H

// Opens an Editor on a test playlist and reads what its window shows. The
// test thread stands in for the application thread that constructs editor
// windows; everything read from the window is read with the window locked.

#include "TestHost.h"
#include "Watchdog.h"

#include "Editor.h"
#include "PlayListItem.h"
#include "PlayListView.h"
#include "ProgBar.h"
#include "VolBar.h"

#include <Message.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct ShownRow
{
	int32 id;
	std::string label;
	bool operator==(const ShownRow& other) const { return id == other.id && label == other.label; }
};

inline std::ostream& operator<<(std::ostream& out, const ShownRow& row)
{
	return out << "{" << row.id << ", \"" << row.label << "\"}";
}

class EditorHarness
{
public:
	explicit EditorHarness(TestPlaylist* playlist)
	    : fWindow(new Editor(PlaylistPtr(playlist))), fMessenger(fWindow)
	{
	}

	~EditorHarness() { Close(); }

	// Quits the window (as the watcher would) and waits until it is gone.
	void Close()
	{
		if (fMessenger.LockTarget())
			fWindow->Quit();
		EXPECT_TRUE(qmtest::WaitUntil([this]() { return !fMessenger.IsValid(); }));
	}

	Editor* Window() const { return fWindow; }
	const BMessenger& Messenger() const { return fMessenger; }

	bool Sync() { return SyncLooper(fMessenger); }

	// Sends the message to the window and waits until it has been handled.
	bool Deliver(BMessage* message) { return fMessenger.SendMessage(message) == B_OK && Sync(); }
	bool Deliver(uint32 what)
	{
		BMessage message(what);
		return Deliver(&message);
	}

	// Runs f with the window locked and returns what it returns.
	template <typename F> auto Locked(F f)
	{
		struct Unlocker
		{
			Editor* window;
			~Unlocker() { window->Unlock(); }
		};
		EXPECT_TRUE(fWindow->Lock());
		Unlocker unlocker{fWindow};
		return f();
	}

	// What the window asked of the playlist so far, read with the window
	// locked so that no tick is half-way through.
	PlaylistCalls CallsOf(TestPlaylist* playlist)
	{
		return Locked([playlist]() { return playlist->Calls(); });
	}
	void ClearCallsOf(TestPlaylist* playlist)
	{
		Locked([playlist]() { playlist->ClearCalls(); });
	}

	// Handles the message on this thread with the window locked, as the
	// window's own thread would, and returns the calls it made: no tick can
	// come in between.
	PlaylistCalls Handle(TestPlaylist* playlist, BMessage* message)
	{
		return Locked([&]() {
			playlist->ClearCalls();
			fWindow->MessageReceived(message);
			return playlist->Calls();
		});
	}

	PlayListView* List() const
	{
		return dynamic_cast<PlayListView*>(fWindow->FindView("PlayListView"));
	}
	VolBar* Volume() const { return dynamic_cast<VolBar*>(fWindow->FindView("VolBar")); }
	ProgBar* Position() const { return dynamic_cast<ProgBar*>(fWindow->FindView("ProgBar")); }

	std::vector<ShownRow> Rows()
	{
		return Locked([this]() {
			std::vector<ShownRow> rows;
			PlayListView* list = List();
			for (int32 i = 0; i < list->CountItems(); i++) {
				const PlayListItem* item = static_cast<const PlayListItem*>(list->ItemAt(i));
				rows.push_back(ShownRow{item->ID(), item->Label().String()});
			}
			return rows;
		});
	}

	int32 Selected()
	{
		return Locked([this]() { return List()->CurrentSelection(0); });
	}

private:
	Editor* fWindow;
	BMessenger fMessenger;
};

// The rows a playlist's entries should show, in the playlist's order.
inline std::vector<ShownRow> RowsOf(TestPlaylist* playlist)
{
	std::vector<ShownRow> rows;
	for (const TestEntry& entry : playlist->Entries())
		rows.push_back(ShownRow{entry.id, entry.name});
	return rows;
}

#endif
