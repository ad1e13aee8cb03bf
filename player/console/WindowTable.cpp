#include "WindowTable.h"

#include "app/WindowMessengers.h"
#include "interface/WindowDescription.h"

#include <Window.h>

#include <algorithm>

std::vector<WindowTable::Row> WindowTable::Refresh()
{
	std::vector<Row> rows;
	for (const BMessenger& target : kit::WindowMessengers()) {
		// A window that went since the list was taken fails to lock.
		if (!target.LockTarget())
			continue;
		BLooper* looper = NULL;
		target.Target(&looper);
		// The target is the looper just locked.
		BWindow* window = dynamic_cast<BWindow*>(looper);
		if (window == NULL) {
			looper->Unlock();
			continue;
		}
		Row row;
		row.display = kit::WindowDisplayID(window);
		row.window = window;
		row.title = window->Title();
		BRect frame = window->Frame();
		row.left = frame.left;
		row.top = frame.top;
		row.right = frame.right;
		row.bottom = frame.bottom;
		window->Unlock();

		auto found = fNumbers.find(row.display);
		if (found == fNumbers.end())
			found = fNumbers.emplace(row.display, fNextNumber++).first;
		row.number = found->second;
		rows.push_back(row);
	}
	std::sort(rows.begin(), rows.end(),
	          [](const Row& a, const Row& b) { return a.number < b.number; });
	return rows;
}

bool WindowTable::Find(int32 number, Row* row)
{
	for (const Row& each : Refresh()) {
		if (each.number == number) {
			*row = each;
			return true;
		}
	}
	return false;
}
