#ifndef TESTS_HOST_NOTIFICATION_RECORDER_H
#define TESTS_HOST_NOTIFICATION_RECORDER_H

// A running looper that keeps a copy of every message it receives, for
// tests of what the host sends and in which order.
//
// Threads: the looper's thread records; the test thread waits and reads.

#include <Looper.h>
#include <Message.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

class NotificationRecorder : public BLooper
{
public:
	NotificationRecorder();

	// BHandler hooks
	void MessageReceived(BMessage* message) override;

	// Waits until at least `count` messages arrived, failing after a
	// watchdog timeout instead of hanging; returns the messages so far.
	std::vector<BMessage> WaitFor(size_t count,
	                              std::chrono::milliseconds watchdog = std::chrono::seconds(10));
	// Waits until this looper has handled everything posted to it so far;
	// returns the messages so far.
	std::vector<BMessage> Drain();
	void Clear();

	// The int32 values of a field, in order.
	static std::vector<int32> Values(const BMessage& message, const char* name);

	// Starts a recorder; Quit() it when done (QuitRecorder does).
	static NotificationRecorder* Start();
	static void QuitRecorder(NotificationRecorder* recorder);

private:
	enum
	{
		kMsgDrain = 'TRdr'
	};

	std::mutex fLock;
	std::condition_variable fArrived;
	std::vector<BMessage> fMessages;
	int32 fDrains = 0;
};

#endif
