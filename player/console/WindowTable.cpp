#include "WindowTable.h"

#include "interface/WindowDescription.h"

#include <Application.h>
#include <Window.h>

#include <algorithm>

std::vector<WindowTable::Row> WindowTable::Refresh()
{
	std::vector<BWindow*> windows;
	if (be_app == nullptr || !be_app->Lock())
		return {};
	for (int32 i = 0; BWindow* window = be_app->WindowAt(i); i++)
		windows.push_back(window);
	be_app->Unlock();

	std::vector<Row> rows;
	for (BWindow* window : windows) {
		// A window that went since the list was taken fails to lock.
		if (!window->Lock())
			continue;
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
