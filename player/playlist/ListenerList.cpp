#include "ListenerList.h"

#include <Handler.h>
#include <Message.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// How long the courier waits for room before it looks at its other
// backlogs, and at whether it has to stop.
const bigtime_t kCourierSlice = 20000;

// How many messages wait in the backlogs of every list in the process.
struct Backlogged
{
	std::mutex mutex;
	std::condition_variable emptied;
	int64 count = 0;

	void Add(int64 delta)
	{
		std::lock_guard<std::mutex> guard(mutex);
		count += delta;
		if (count == 0)
			emptied.notify_all();
	}
};

Backlogged& AllBacklogs()
{
	static Backlogged* sBacklogged = new Backlogged;
	return *sBacklogged;
}

} // namespace

bool ListenerList::WaitForBacklogs(bigtime_t timeout)
{
	Backlogged& all = AllBacklogs();
	std::unique_lock<std::mutex> guard(all.mutex);
	return all.emptied.wait_for(guard, std::chrono::microseconds(timeout),
	                            [&all] { return all.count == 0; });
}

// The messages one listener has yet to receive, oldest first. The owner
// only appends; the courier alone removes, once a message is in the port.
struct ListenerList::Backlog
{
	explicit Backlog(const BMessenger& target) : messenger(target) {}

	const BMessenger messenger;
	std::deque<std::unique_ptr<BMessage>> messages;
	// Set when the listener left the list or its looper is gone.
	bool dropped = false;
};

// The thread that empties the backlogs, and the mutex that guards them.
class ListenerList::Courier
{
public:
	Courier() : fThread([this] { _Run(); }) {}

	~Courier()
	{
		{
			std::lock_guard<std::mutex> guard(fMutex);
			fStopping = true;
		}
		fChanged.notify_all();
		fThread.join();
		for (const std::shared_ptr<Backlog>& backlog : fBacklogs)
			AllBacklogs().Add(-int64(backlog->messages.size()));
	}

	std::mutex& Mutex() { return fMutex; }

	// With the mutex held.
	void Append(const std::shared_ptr<Backlog>& backlog, const BMessage& message)
	{
		if (backlog->messages.empty() &&
		    std::find(fBacklogs.begin(), fBacklogs.end(), backlog) == fBacklogs.end())
			fBacklogs.push_back(backlog);
		backlog->messages.push_back(std::make_unique<BMessage>(message));
		AllBacklogs().Add(1);
		fChanged.notify_all();
	}

private:
	void _Run()
	{
		std::unique_lock<std::mutex> guard(fMutex);
		size_t next = 0;
		while (!fStopping) {
			// Backlogs that are empty or dropped leave the round.
			fBacklogs.erase(std::remove_if(fBacklogs.begin(), fBacklogs.end(),
			                               [](const std::shared_ptr<Backlog>& backlog) {
				                               if (backlog->dropped) {
					                               AllBacklogs().Add(
					                                   -int64(backlog->messages.size()));
					                               backlog->messages.clear();
				                               }
				                               return backlog->messages.empty();
			                               }),
			                fBacklogs.end());
			if (fBacklogs.empty()) {
				fChanged.wait(guard);
				continue;
			}
			std::shared_ptr<Backlog> backlog = fBacklogs[next++ % fBacklogs.size()];
			// The message stays first in its backlog while it is being
			// sent, so that the owner keeps appending behind it.
			BMessage* message = backlog->messages.front().get();
			guard.unlock();
			const status_t status =
			    backlog->messenger.SendMessage(message, (BHandler*)NULL, kCourierSlice);
			guard.lock();
			if (status == B_OK) {
				backlog->messages.pop_front();
				AllBacklogs().Add(-1);
			} else if (status != B_TIMED_OUT && status != B_WOULD_BLOCK)
				backlog->dropped = true;
		}
	}

	std::mutex fMutex;
	std::condition_variable fChanged;
	std::vector<std::shared_ptr<Backlog>> fBacklogs;
	bool fStopping = false;
	// Last: it starts in the constructor and uses everything above.
	std::thread fThread;
};

ListenerList::ListenerList() = default;

ListenerList::~ListenerList() = default;

ListenerList& ListenerList::operator=(ListenerList&& other) noexcept
{
	fCourier.reset();
	other.fCourier.reset();
	fListeners = std::move(other.fListeners);
	for (Listener& listener : fListeners)
		listener.backlog.reset();
	other.fListeners.clear();
	return *this;
}

bool ListenerList::Add(BHandler* handler)
{
	if (handler == nullptr)
		return false;
	BMessenger messenger(handler);
	if (!messenger.IsValid())
		return false;
	for (const Listener& listener : fListeners) {
		if (listener.handler == handler && listener.messenger == messenger)
			return true;
	}
	fListeners.push_back({handler, messenger, nullptr});
	return true;
}

bool ListenerList::Remove(BHandler* handler)
{
	auto it =
	    std::find_if(fListeners.begin(), fListeners.end(),
	                 [handler](const Listener& listener) { return listener.handler == handler; });
	if (it == fListeners.end())
		return false;
	if (it->backlog) {
		std::lock_guard<std::mutex> guard(fCourier->Mutex());
		it->backlog->dropped = true;
	}
	fListeners.erase(it);
	return true;
}

int32 ListenerList::Send(BMessage* message)
{
	int32 delivered = 0;
	auto gone = std::remove_if(fListeners.begin(), fListeners.end(),
	                           [this, message, &delivered](Listener& listener) {
		                           if (!_SendTo(listener, message))
			                           return true;
		                           delivered++;
		                           return false;
	                           });
	fListeners.erase(gone, fListeners.end());
	return delivered;
}

bool ListenerList::_SendTo(Listener& listener, BMessage* message)
{
	if (listener.backlog) {
		std::lock_guard<std::mutex> guard(fCourier->Mutex());
		if (listener.backlog->dropped)
			return false;
		// Behind what is already waiting, to keep the order.
		if (!listener.backlog->messages.empty()) {
			fCourier->Append(listener.backlog, *message);
			return true;
		}
	}
	const status_t status = listener.messenger.SendMessage(message, (BHandler*)NULL, 0);
	if (status == B_OK)
		return true;
	if (status != B_WOULD_BLOCK)
		return false;
	if (!fCourier)
		fCourier = std::make_unique<Courier>();
	if (!listener.backlog)
		listener.backlog = std::make_shared<Backlog>(listener.messenger);
	std::lock_guard<std::mutex> guard(fCourier->Mutex());
	fCourier->Append(listener.backlog, *message);
	return true;
}
