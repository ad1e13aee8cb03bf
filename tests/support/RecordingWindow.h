#ifndef TESTS_SUPPORT_RECORDING_WINDOW_H
#define TESTS_SUPPORT_RECORDING_WINDOW_H

// A plain window that keeps a copy of every message that reaches its
// MessageReceived, so tests can see what its views post to it.
//
// Threads: messages are recorded on the window's thread; Received() and
// Forget() may be called from any thread.

#include "TestHost.h"

#include <Message.h>
#include <Window.h>

#include <mutex>
#include <vector>

class RecordingWindow : public BWindow
{
public:
	RecordingWindow(BRect frame = BRect(100, 100, 399, 399))
	    : BWindow(frame, "recording", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		{
			std::lock_guard<std::mutex> guard(fLock);
			fReceived.push_back(*message);
		}
		BWindow::MessageReceived(message);
	}

	std::vector<BMessage> Received(uint32 what) const
	{
		std::lock_guard<std::mutex> guard(fLock);
		std::vector<BMessage> matching;
		for (const BMessage& message : fReceived) {
			if (message.what == what)
				matching.push_back(message);
		}
		return matching;
	}

	void Forget()
	{
		std::lock_guard<std::mutex> guard(fLock);
		fReceived.clear();
	}

	bool Sync() { return SyncLooper(BMessenger(this)); }

	template <typename F> auto Locked(F f)
	{
		struct Unlocker
		{
			BWindow* window;
			~Unlocker() { window->Unlock(); }
		};
		Lock();
		Unlocker unlocker{this};
		return f();
	}

	// Quits the window from the test thread and waits for it to go.
	static void Close(RecordingWindow* window)
	{
		BMessenger messenger(window);
		if (messenger.LockTarget())
			window->Quit();
	}

private:
	mutable std::mutex fLock;
	std::vector<BMessage> fReceived;
};

#endif
