#include "WindowList.h"

#include "app/WindowCount.h"
#include "app/WindowMessengers.h"

#include <mutex>
#include <utility>
#include <vector>

namespace kit {

namespace {

struct WindowList
{
	std::mutex mutex;
	std::vector<std::pair<BWindow*, BLooper*>> windows;
	int64 everOpened = 0;
};

WindowList& List()
{
	// Never destroyed: windows may still unregister while the process exits.
	static WindowList* sList = new WindowList;
	return *sList;
}

} // namespace

void RegisterWindow(BWindow* window, BLooper* looper)
{
	WindowList& list = List();
	std::lock_guard<std::mutex> guard(list.mutex);
	for (auto& entry : list.windows) {
		if (entry.first == window)
			return;
	}
	list.windows.emplace_back(window, looper);
	list.everOpened++;
}

void UnregisterWindow(BWindow* window)
{
	WindowList& list = List();
	std::lock_guard<std::mutex> guard(list.mutex);
	for (auto it = list.windows.begin(); it != list.windows.end(); ++it) {
		if (it->first == window) {
			list.windows.erase(it);
			return;
		}
	}
}

int32 CountWindows()
{
	WindowList& list = List();
	std::lock_guard<std::mutex> guard(list.mutex);
	return static_cast<int32>(list.windows.size());
}

int64 WindowsEverOpened()
{
	WindowList& list = List();
	std::lock_guard<std::mutex> guard(list.mutex);
	return list.everOpened;
}

BWindow* WindowAt(int32 index)
{
	WindowList& list = List();
	std::lock_guard<std::mutex> guard(list.mutex);
	if (index < 0 || index >= static_cast<int32>(list.windows.size()))
		return NULL;
	return list.windows[index].first;
}

std::vector<BMessenger> WindowMessengers()
{
	WindowList& list = List();
	std::lock_guard<std::mutex> guard(list.mutex);
	// A window leaves the list first thing in its destructor, so every
	// looper listed here is whole while the mutex is held.
	std::vector<BMessenger> messengers;
	messengers.reserve(list.windows.size());
	for (const auto& entry : list.windows)
		messengers.emplace_back(static_cast<const BHandler*>(NULL), entry.second);
	return messengers;
}

BLooper* WindowLooperAt(int32 index)
{
	WindowList& list = List();
	std::lock_guard<std::mutex> guard(list.mutex);
	if (index < 0 || index >= static_cast<int32>(list.windows.size()))
		return NULL;
	return list.windows[index].second;
}

} // namespace kit
