#ifndef TESTS_SUPPORT_MESSAGE_LOG_H
#define TESTS_SUPPORT_MESSAGE_LOG_H

// A handler that keeps a copy of every message it receives, for tests to
// read from their own thread (with a watchdog while messages are on their
// way). Add it to a looper, or use LogLooper, a running looper that logs
// whatever reaches it.
//
// Threads: MessageReceived on the looper's thread; the readers from any
// thread.

#include "Watchdog.h"

#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include <memory>
#include <mutex>
#include <vector>

namespace qmtest {

class MessageLog : public BHandler
{
public:
	explicit MessageLog(const char* name = "message log") : BHandler(name) {}

	// BHandler hooks
	void MessageReceived(BMessage* message) override { Record(message); }

	void Record(const BMessage* message)
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fMessages.push_back(std::make_shared<BMessage>(*message));
	}

	size_t Count() const
	{
		std::lock_guard<std::mutex> guard(fMutex);
		return fMessages.size();
	}

	// A copy of the index-th message received.
	BMessage At(size_t index) const
	{
		std::lock_guard<std::mutex> guard(fMutex);
		return index < fMessages.size() ? *fMessages[index] : BMessage();
	}

	std::vector<uint32> Codes() const
	{
		std::lock_guard<std::mutex> guard(fMutex);
		std::vector<uint32> codes;
		for (const auto& message : fMessages)
			codes.push_back(message->what);
		return codes;
	}

	// Waits until `count` messages have arrived.
	bool WaitForCount(size_t count) const
	{
		return WaitUntil([&] { return Count() >= count; });
	}

private:
	mutable std::mutex fMutex;
	std::vector<std::shared_ptr<BMessage>> fMessages;
};

// A looper logging every message aimed at it; Run() is called by the
// constructor. Quit it with Lock() and Quit() like any looper.
class LogLooper : public BLooper
{
public:
	explicit LogLooper(const char* name = "log looper") : BLooper(name) { Run(); }

	// BHandler hooks
	void MessageReceived(BMessage* message) override { fLog.Record(message); }

	const MessageLog& Log() const { return fLog; }

private:
	MessageLog fLog;
};

} // namespace qmtest

#endif
