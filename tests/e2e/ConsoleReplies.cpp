/*
 * Turns the text of console replies into rows, frames and single lines that tests can compare.
 * Everything starts from SplitLines: window dumps then pass through one filter for item lines,
 * which serves both the rows and their frames, while the current entry and its index are both
 * looked up in the parsed playlist rows. No state is kept between calls, and something not found
 * comes back as an empty string, -1 or an invalid frame, so the caller has to check.
 */
#include "ConsoleReplies.h"

#include <cstdio>
#include <sstream>

std::ostream& operator<<(std::ostream& out, const Row& row)
{
	return out << (row.marked ? "*" : " ") << row.text;
}

std::ostream& operator<<(std::ostream& out, const Frame& frame)
{
	return out << "(" << frame.left << ", " << frame.top << ")-(" << frame.right << ", "
	           << frame.bottom << ")";
}

std::vector<std::string> SplitLines(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream stream(text);
	for (std::string line; std::getline(stream, line);)
		lines.push_back(line);
	return lines;
}

std::vector<std::string> LinesWith(const std::string& text, const std::string& part)
{
	std::vector<std::string> lines;
	for (std::string& line : SplitLines(text)) {
		// Moving the line out is fine because the vector being walked is a temporary that nothing
		// else uses.
		if (line.find(part) != std::string::npos)
			lines.push_back(std::move(line));
	}
	return lines;
}

namespace {

// The item lines of a dump, without the list view's own line.
std::vector<std::string> ItemLines(const std::string& dump)
{
	std::vector<std::string> items;
	for (const std::string& line : SplitLines(dump)) {
		if (line.find("item ") == std::string::npos || line.find(")-(") == std::string::npos ||
		    line.find("PlayListView") != std::string::npos)
			continue;
		items.push_back(line);
	}
	return items;
}

} // namespace

std::vector<Row> WindowRows(const std::string& dump)
{
	std::vector<Row> rows;
	for (const std::string& line : ItemLines(dump)) {
		// The search starts at the middle of the frame, so it finds the bracket that closes the
		// frame. In "item 3 * (0, 36)-(386, 47) Quiet Harbour" the text after it is "Quiet
		// Harbour".
		const size_t frameEnd = line.find(") ", line.find(")-("));
		if (frameEnd == std::string::npos)
			continue;
		const bool selected = line.find(" * (") != std::string::npos;
		rows.push_back(Row{line.substr(frameEnd + 2), selected});
	}
	return rows;
}

std::vector<Frame> WindowRowFrames(const std::string& dump)
{
	std::vector<Frame> frames;
	for (const std::string& line : ItemLines(dump))
		frames.push_back(ParseFrame(line));
	return frames;
}

std::vector<Row> PlaylistRows(const std::string& list)
{
	std::vector<Row> rows;
	for (const std::string& line : SplitLines(list)) {
		// Entry rows start with a star or a space, which drops the state line and "ok"; the size
		// check keeps substr(2) in range.
		if (line.size() < 2 || (line[0] != '*' && line[0] != ' '))
			continue;
		std::istringstream fields(line.substr(2));
		std::string index, id, length;
		fields >> index >> id >> length;
		std::string name;
		std::getline(fields, name);
		// Reading the length stops before the space that follows it, so the rest is " Morning
		// Tide" and its first character is cut off. Spaces inside the name survive.
		rows.push_back(Row{name.empty() ? "" : name.substr(1), line[0] == '*'});
	}
	return rows;
}

std::string CurrentEntry(const std::string& list)
{
	for (const Row& row : PlaylistRows(list)) {
		if (row.marked)
			return row.text;
	}
	return "";
}

int CurrentIndex(const std::string& list)
{
	const std::vector<Row> rows = PlaylistRows(list);
	for (size_t index = 0; index < rows.size(); index++) {
		if (rows[index].marked)
			return int(index);
	}
	return -1;
}

std::string StateLine(const std::string& list)
{
	for (const std::string& line : SplitLines(list)) {
		if (line.rfind("state ", 0) == 0)
			return line;
	}
	return "";
}

std::string DumpLine(const std::string& dump, const std::string& start)
{
	for (const std::string& line : SplitLines(dump)) {
		if (line.find(start) != std::string::npos)
			return line;
	}
	return "";
}

Frame DumpFrame(const std::string& dump, const std::string& start)
{
	return ParseFrame(DumpLine(dump, start));
}

Frame ParseFrame(const std::string& line)
{
	Frame frame;
	const size_t middle = line.find(")-(");
	// Searching backwards from the middle finds the bracket that opens this frame, even when a
	// label earlier in the line contains one.
	const size_t open = middle == std::string::npos ? middle : line.rfind('(', middle);
	if (open == std::string::npos ||
	    std::sscanf(line.c_str() + open, "(%d, %d)-(%d, %d)", &frame.left, &frame.top, &frame.right,
	                &frame.bottom) != 4)
		return Frame();
	// Set only once all four numbers were read; a partial match returns a fresh Frame above,
	// because sscanf may already have filled some edges.
	frame.valid = true;
	return frame;
}
