#ifndef TESTS_KIT_DISPLAY_MESSAGE_COLLECTOR_H
#define TESTS_KIT_DISPLAY_MESSAGE_COLLECTOR_H

// A looper standing in for a window: it keeps a copy of every message it
// handles, and B_QUIT_REQUESTED is kept too instead of quitting. Tests wait
// for messages with a watchdog timeout instead of sleeping.
//
// Threads: the looper's thread adds messages; any thread waits and reads.

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

class MessageCollector : public BLooper
{
public:
	MessageCollector() : BLooper("collector") {}

	// BLooper hooks
	void MessageReceived(BMessage* message) override { _Keep(*message); }
	bool QuitRequested() override
	{
		_Keep(BMessage(B_QUIT_REQUESTED));
		return false;
	}

	// Waits until `count` messages have arrived; false after the timeout.
	bool WaitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
	{
		std::unique_lock<std::mutex> lock(fLock);
		return fChanged.wait_for(lock, timeout, [&] { return fMessages.size() >= count; });
	}

	// Waits until `count` messages with this code have arrived.
	bool WaitFor(uint32 what, size_t count,
	             std::chrono::milliseconds timeout = std::chrono::seconds(10))
	{
		std::unique_lock<std::mutex> lock(fLock);
		return fChanged.wait_for(lock, timeout, [&] {
			size_t matching = 0;
			for (const BMessage& message : fMessages)
				matching += message.what == what ? 1 : 0;
			return matching >= count;
		});
	}

	std::vector<BMessage> Messages()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fMessages;
	}

	// The messages with this code, in arrival order.
	std::vector<BMessage> MessagesWith(uint32 what)
	{
		std::vector<BMessage> matching;
		for (const BMessage& message : Messages()) {
			if (message.what == what)
				matching.push_back(message);
		}
		return matching;
	}

	size_t Count()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fMessages.size();
	}

	void Clear()
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.clear();
	}

private:
	void _Keep(const BMessage& message)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.push_back(message);
		fChanged.notify_all();
	}

	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<BMessage> fMessages;
};

// Starts a collector and quits it at the end of the scope.
class CollectorScope
{
public:
	CollectorScope() : fCollector(new MessageCollector())
	{
		fCollector->Run();
		fMessenger = BMessenger(fCollector);
	}
	~CollectorScope()
	{
		if (fCollector->Lock())
			fCollector->Quit();
	}
	MessageCollector* operator->() const { return fCollector; }
	const BMessenger& Messenger() const { return fMessenger; }

private:
	MessageCollector* fCollector;
	BMessenger fMessenger;
};

#endif
