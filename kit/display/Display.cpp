#include "display/Display.h"

#include "display/HeadlessDisplay.h"
#ifdef QM_HAVE_GRAPHICS
#include "display/DesktopDisplay.h"
#endif

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kit {

namespace {

std::atomic<bool> sHeadlessRequested{false};

#ifdef QM_HAVE_GRAPHICS

bool EnvironmentSet(const char* name)
{
	const char* value = getenv(name);
	return value != nullptr && *value != '\0';
}

bool WantsDesktop()
{
	if (sHeadlessRequested.load())
		return false;
	const char* headless = getenv("QM_HEADLESS");
	if (headless != nullptr && strcmp(headless, "1") == 0)
		return false;
	return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY");
}

#endif

Display* MakeDisplay()
{
#ifdef QM_HAVE_GRAPHICS
	if (WantsDesktop()) {
		if (Display* desktop = DesktopDisplay::Create())
			return desktop;
	}
#endif
	return new HeadlessDisplay();
}

} // namespace

Display* Display::Current()
{
	// Made once and never deleted: window threads may still present frames
	// while the process exits.
	static Display* sCurrent = MakeDisplay();
	return sCurrent;
}

void Display::UseHeadless()
{
	sHeadlessRequested.store(true);
}

} // namespace kit
