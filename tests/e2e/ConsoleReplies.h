#ifndef TESTS_E2E_CONSOLE_REPLIES_H
#define TESTS_E2E_CONSOLE_REPLIES_H

// Reading the player's console replies in the end-to-end tests: the rows of
// `list P` and of a window's `dump W`, the state line, and the frames the
// dump gives in window coordinates.

#include <ostream>
#include <string>
#include <vector>

struct Row
{
	std::string text;
	bool marked; // selected in the window, current in the playlist
	bool operator==(const Row& other) const { return text == other.text && marked == other.marked; }
	bool operator!=(const Row& other) const { return !(*this == other); }
};

std::ostream& operator<<(std::ostream& out, const Row& row);

// A frame as the dump prints it, "(LEFT, TOP)-(RIGHT, BOTTOM)"; not valid
// when a line has none.
struct Frame
{
	int left = 0, top = 0, right = -1, bottom = -1;
	bool valid = false;
	bool operator==(const Frame& other) const
	{
		return valid == other.valid && left == other.left && top == other.top &&
		       right == other.right && bottom == other.bottom;
	}
	int CenterX() const { return (left + right) / 2; }
	int CenterY() const { return (top + bottom) / 2; }
};

std::ostream& operator<<(std::ostream& out, const Frame& frame);

std::vector<std::string> SplitLines(const std::string& text);
// The lines of the text that contain `part`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part);

// The rows of a window's dump ("item 3 * (0, 36)-(386, 47) Quiet Harbour").
std::vector<Row> WindowRows(const std::string& dump);
// The frames of those rows, in window coordinates, in row order.
std::vector<Frame> WindowRowFrames(const std::string& dump);

// The entries of `list P` ("* 0 1 245.000 Morning Tide"): the entry's name,
// and whether it is the current one.
std::vector<Row> PlaylistRows(const std::string& list);
// The name of the current entry of `list P`, or "" when there is none.
std::string CurrentEntry(const std::string& list);
// The index of the current entry of `list P`, or -1.
int CurrentIndex(const std::string& list);

// The line of `list P` that starts with "state".
std::string StateLine(const std::string& list);

// The first line of the text that contains `start`, or "".
std::string DumpLine(const std::string& dump, const std::string& start);
// The first frame on that line.
Frame DumpFrame(const std::string& dump, const std::string& start);
Frame ParseFrame(const std::string& line);

#endif
