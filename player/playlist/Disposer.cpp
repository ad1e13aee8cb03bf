#include "Disposer.h"

Disposer& Disposer::Default()
{
	static Disposer sDisposer;
	return sDisposer;
}

Disposer::~Disposer()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fStop = true;
		fChanged.notify_all();
	}
	if (fThread.joinable())
		fThread.join();
}

void Disposer::_Add(std::shared_ptr<void> garbage)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fStop)
		return; // destroyed here, as the process ends
	fQueue.push_back(std::move(garbage));
	// Started on first use, so that a process that never disposes of
	// anything has no thread for it.
	if (!fThread.joinable())
		fThread = std::thread(&Disposer::_Run, this);
	fChanged.notify_all();
}

void Disposer::Flush()
{
	std::unique_lock<std::mutex> lock(fLock);
	fChanged.wait(lock, [this]() { return fQueue.empty() && !fBusy; });
}

void Disposer::_Run()
{
	std::vector<std::shared_ptr<void>> batch;
	std::unique_lock<std::mutex> lock(fLock);
	while (true) {
		fChanged.wait(lock, [this]() { return fStop || !fQueue.empty(); });
		if (fQueue.empty())
			return;
		batch.swap(fQueue);
		fBusy = true;
		lock.unlock();
		batch.clear();
		lock.lock();
		fBusy = false;
		fChanged.notify_all();
	}
}
