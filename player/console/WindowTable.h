#ifndef PLAYER_WINDOW_TABLE_H
#define PLAYER_WINDOW_TABLE_H

#include "display/Display.h"

#include <SupportDefs.h>

#include <map>
#include <string>
#include <vector>

class BWindow;

// The console's window numbers. A window gets the next number (1, 2, 3...)
// the first time the console sees it, in be_app's window order, and keeps
// it for its whole life; numbers of closed windows are not given again.
// The number is tied to the window's display ID, which the display never
// reuses either.
//
// Threads: used by the console thread only. It locks be_app to list the
// windows, and then each window on its own (never both at once).
class WindowTable
{
public:
	struct Row
	{
		int32 number;
		kit::DisplayWindowID display;
		BWindow* window; // valid only while locked; Lock() says whether it is
		std::string title;
		float left, top, right, bottom;
	};

	// The windows that exist now, by number.
	std::vector<Row> Refresh();
	// False when no window has that number now.
	bool Find(int32 number, Row* row);

private:
	std::map<kit::DisplayWindowID, int32> fNumbers;
	int32 fNextNumber = 1;
};

#endif
