#ifndef KIT_DISPLAY_DISPLAY_WINDOW_TABLE_H
#define KIT_DISPLAY_DISPLAY_WINDOW_TABLE_H

// A display's windows by ID, each a record of the display's own kind
// (`Window`, which has a DisplayWindowInfo `info`). IDs count from 1 and are
// never given again, so an ID held by a window that is gone finds nothing.
//
// Threads: not synchronised; the display guards it with its own lock, along
// with what else that lock guards.

#include "display/Display.h"

#include <map>
#include <memory>

namespace kit {

template <class Window> class DisplayWindowTable
{
public:
	// Enters the window under a new ID.
	DisplayWindowID Add(std::shared_ptr<Window> window)
	{
		const DisplayWindowID id = fNextID++;
		fWindows.emplace(id, std::move(window));
		return id;
	}

	// The window, or NULL.
	std::shared_ptr<Window> Find(DisplayWindowID id) const
	{
		auto found = fWindows.find(id);
		return found != fWindows.end() ? found->second : nullptr;
	}

	// Takes the window out; NULL when there was none.
	std::shared_ptr<Window> Remove(DisplayWindowID id)
	{
		auto found = fWindows.find(id);
		if (found == fWindows.end())
			return nullptr;
		std::shared_ptr<Window> window = std::move(found->second);
		fWindows.erase(found);
		return window;
	}

	bool Contains(DisplayWindowID id) const { return fWindows.count(id) != 0; }

	// Copies the window's description into *info (when not NULL); false
	// when there is no such window.
	bool GetInfo(DisplayWindowID id, DisplayWindowInfo* info) const
	{
		std::shared_ptr<Window> window = Find(id);
		if (window == nullptr)
			return false;
		if (info != nullptr)
			*info = window->info;
		return true;
	}

private:
	std::map<DisplayWindowID, std::shared_ptr<Window>> fWindows;
	DisplayWindowID fNextID = 1;
};

} // namespace kit

#endif
