#include "ScreenDensity.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kit {

namespace {

// The density of an ordinary screen, which the platform's units match.
const double kBaseDpi = 96;

} // namespace

int32 ScaleFromResources(const char* resources)
{
	if (resources == nullptr)
		return 1;
	// One "name:\tvalue" a line; the last Xft.dpi wins, as in the resource
	// manager's own reading.
	double dpi = 0;
	for (const char* line = resources; *line != '\0';) {
		const char* end = std::strchr(line, '\n');
		size_t length = end != nullptr ? size_t(end - line) : std::strlen(line);
		const char kName[] = "Xft.dpi:";
		if (length > sizeof(kName) - 1 && std::strncmp(line, kName, sizeof(kName) - 1) == 0) {
			char* parsed = nullptr;
			double value = std::strtod(line + sizeof(kName) - 1, &parsed);
			if (parsed != line + sizeof(kName) - 1 && value > 0)
				dpi = value;
		}
		line += length;
		if (*line == '\n')
			line++;
	}
	if (!(dpi > 0) || dpi > 16 * kBaseDpi)
		return 1;
	return std::max<int32>(1, int32(std::lround(dpi / kBaseDpi)));
}

int32 ScreenScale()
{
	::Display* connection = XOpenDisplay(nullptr);
	if (connection == nullptr)
		return 1;
	int32 scale = ScaleFromResources(XResourceManagerString(connection));
	XCloseDisplay(connection);
	return scale;
}

} // namespace kit
