#include "WindowCommands.h"

#include "Console.h"
#include "KeyNames.h"

#include "interface/WindowDescription.h"
#include "render/Canvas.h"

#include <Application.h>
#include <Message.h>
#include <Messenger.h>
#include <Window.h>

#include <cstdio>

namespace {

// The moves between the press and the release of a drag.
const int kDragSteps = 8;

std::string Number(float value)
{
	char text[32];
	std::snprintf(text, sizeof(text), "%g", value);
	return text;
}

// Optional BUTTONS argument: the buttons held (1 primary, 2 secondary, 4
// tertiary); the primary button when absent.
bool ReadButtons(ConsoleLine& line, uint32* buttons)
{
	*buttons = B_PRIMARY_MOUSE_BUTTON;
	if (line.AtEnd())
		return true;
	int32 value;
	if (!line.NextInt32(&value, "buttons"))
		return false;
	if (value <= 0 || value > 7)
		return line.Fail("buttons must be 1 to 7");
	*buttons = uint32(value);
	return true;
}

bool ReadPoint(ConsoleLine& line, kit::PointF* point)
{
	double x, y;
	if (!line.NextDouble(&x, "x") || !line.NextDouble(&y, "y"))
		return false;
	point->x = float(x);
	point->y = float(y);
	return true;
}

} // namespace

WindowCommands::WindowCommands(Console& console)
{
	using namespace std::placeholders;
	console.AddCommand("windows", "windows", std::bind(&WindowCommands::_Windows, this, _1, _2));
	console.AddCommand("dump", "dump W", std::bind(&WindowCommands::_Dump, this, _1, _2));
	console.AddCommand("snapshot", "snapshot W FILE",
	                   std::bind(&WindowCommands::_Snapshot, this, _1, _2));
	console.AddCommand("click", "click W X Y [BUTTONS]",
	                   std::bind(&WindowCommands::_Click, this, _1, _2));
	console.AddCommand("drag", "drag W X1 Y1 X2 Y2 [BUTTONS]",
	                   std::bind(&WindowCommands::_Drag, this, _1, _2));
	console.AddCommand("key", "key W KEY", std::bind(&WindowCommands::_Key, this, _1, _2));
	console.AddCommand("resize", "resize W WIDTH HEIGHT",
	                   std::bind(&WindowCommands::_Resize, this, _1, _2));
	console.AddCommand("close", "close W", std::bind(&WindowCommands::_Close, this, _1, _2));
}

bool WindowCommands::_Window(ConsoleLine& line, WindowTable::Row* row)
{
	int32 number;
	if (!line.NextInt32(&number, "window"))
		return false;
	return fTable.Find(number, row) || line.Fail("no window " + std::to_string(number));
}

bool WindowCommands::_Windows(ConsoleLine& line, std::string* output)
{
	if (!NoMoreArguments(line))
		return false;
	for (const WindowTable::Row& row : fTable.Refresh()) {
		*output += std::to_string(row.number) + " \"" + row.title + "\" " + Number(row.left) + " " +
		           Number(row.top) + " " + Number(row.right) + " " + Number(row.bottom) + "\n";
	}
	return true;
}

bool WindowCommands::_Dump(ConsoleLine& line, std::string* output)
{
	WindowTable::Row row;
	if (!_Window(line, &row) || !NoMoreArguments(line))
		return false;
	if (!row.window->Lock())
		return line.Fail("window " + std::to_string(row.number) + " is gone");
	std::string description = kit::DescribeWindow(row.window);
	row.window->Unlock();
	*output += description;
	if (!description.empty() && description.back() != '\n')
		*output += "\n";
	return true;
}

bool WindowCommands::_Snapshot(ConsoleLine& line, std::string* output)
{
	WindowTable::Row row;
	std::string path;
	if (!_Window(line, &row) || !line.Rest(&path, "file"))
		return false;
	kit::PixelBuffer pixels = kit::Display::Current()->Snapshot(row.display);
	if (pixels.width <= 0 || pixels.height <= 0)
		return line.Fail("window " + std::to_string(row.number) + " has not been drawn yet");
	std::string error;
	status_t status = kit::WritePng(pixels, path.c_str(), &error);
	if (status == B_NOT_SUPPORTED)
		return line.Fail("snapshots need the graphics libraries, which this build lacks");
	if (status != B_OK)
		return line.Fail("cannot write " + path + ": " + (error.empty() ? "failed" : error));
	return true;
}

bool WindowCommands::_Click(ConsoleLine& line, std::string* output)
{
	WindowTable::Row row;
	kit::PointF where;
	uint32 buttons;
	if (!_Window(line, &row) || !ReadPoint(line, &where) || !ReadButtons(line, &buttons) ||
	    !NoMoreArguments(line)) {
		return false;
	}
	kit::Display* display = kit::Display::Current();
	display->InjectMouseMove(row.display, where);
	display->InjectMouseButtons(row.display, where, buttons);
	display->InjectMouseButtons(row.display, where, 0);
	return true;
}

bool WindowCommands::_Drag(ConsoleLine& line, std::string* output)
{
	WindowTable::Row row;
	kit::PointF from, to;
	uint32 buttons;
	if (!_Window(line, &row) || !ReadPoint(line, &from) || !ReadPoint(line, &to) ||
	    !ReadButtons(line, &buttons) || !NoMoreArguments(line)) {
		return false;
	}
	kit::Display* display = kit::Display::Current();
	display->InjectMouseMove(row.display, from);
	display->InjectMouseButtons(row.display, from, buttons);
	for (int step = 1; step <= kDragSteps; step++) {
		float t = float(step) / kDragSteps;
		display->InjectMouseMove(row.display,
		                         {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
	}
	display->InjectMouseButtons(row.display, to, 0);
	return true;
}

bool WindowCommands::_Key(ConsoleLine& line, std::string* output)
{
	WindowTable::Row row;
	std::string name;
	if (!_Window(line, &row))
		return false;
	if (!line.Next(&name))
		return line.Fail("missing key");
	KeyName key;
	if (!KeyName::Parse(name, &key))
		return line.Fail("unknown key '" + name + "'");
	if (!NoMoreArguments(line))
		return false;
	kit::Display::Current()->InjectKey(row.display, key.bytes.c_str(), key.key, 0);
	return true;
}

bool WindowCommands::_Resize(ConsoleLine& line, std::string* output)
{
	WindowTable::Row row;
	double width, height;
	if (!_Window(line, &row) || !line.NextDouble(&width, "width") ||
	    !line.NextDouble(&height, "height") || !NoMoreArguments(line)) {
		return false;
	}
	// What a screen can show (X's own limit): a larger window would take
	// gigabytes of pixels.
	if (!(width >= 0 && height >= 0 && width < kit::kMaxWindowSide && height < kit::kMaxWindowSide))
		return line.Fail("a size must lie between 0 and " +
		                 std::to_string(kit::kMaxWindowSide - 1));
	if (!row.window->Lock())
		return line.Fail("window " + std::to_string(row.number) + " is gone");
	row.window->Unlock();
	// Through the display, as when the user drags the frame: on the desktop
	// the window on the screen takes the new size as well.
	kit::Display::Current()->InjectResize(row.display, float(width), float(height));
	return true;
}

bool WindowCommands::_Close(ConsoleLine& line, std::string* output)
{
	WindowTable::Row row;
	if (!_Window(line, &row) || !NoMoreArguments(line))
		return false;
	if (!row.window->Lock())
		return line.Fail("window " + std::to_string(row.number) + " is gone");
	BMessenger target(row.window);
	row.window->Unlock();
	// What the display sends when the user clicks the close control.
	return target.SendMessage(B_QUIT_REQUESTED) == B_OK ||
	       line.Fail("window " + std::to_string(row.number) + " is gone");
}
