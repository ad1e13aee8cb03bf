#ifndef TESTS_SUPPORT_XVFB_SERVER_H
#define TESTS_SUPPORT_XVFB_SERVER_H

// Support for the desktop tests (of the kit's display and of the player on
// the desktop): a private X server (Xvfb), xdotool to act on it as a user
// would, the close request a window manager sends, and a watchdog loop for
// what happens asynchronously on the desktop. Tests that include it link
// quillmere_xvfb.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace qmtest {

// Sends the window (its X id, as xdotool prints it) the close request a
// window manager sends when the user clicks its close box: a WM_PROTOCOLS
// client message naming WM_DELETE_WINDOW. A bare X server has no window
// manager, and xdotool can only destroy a window, which its client sees as
// an X error rather than as a request. False when the display cannot be
// opened or the event not sent.
bool RequestClose(const std::string& display, const std::string& xid);

// Sends an event, over a connection of its own, to a window that has just
// been destroyed, and waits for the server's answer (BadWindow), as SDL's
// wake-up of its event loop meets a window the display thread destroyed.
// False when the display cannot be opened. The process survives it only
// when the error handler in force lets that error pass.
bool SendToAGoneWindow(const std::string& display);

} // namespace qmtest

namespace {

using Clock = std::chrono::steady_clock;

// An Xvfb server on a display number it picks itself (-displayfd). It lives
// as long as the test process: the kernel ends it when the process ends, after
// the desktop display (which, as in a program, is never torn down) has no
// more use for it.
class XvfbServer
{
public:
	// False, with the reason, when no server could be started.
	bool Start(std::string* why)
	{
		int fds[2];
		if (pipe(fds) != 0) {
			*why = "no pipe";
			return false;
		}
		fPid = fork();
		if (fPid == 0) {
			close(fds[0]);
			prctl(PR_SET_PDEATHSIG, SIGTERM);
			std::string fd = std::to_string(fds[1]);
			execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
			       "-nolisten", "tcp", "-noreset", (char*)nullptr);
			_exit(127);
		}
		close(fds[1]);
		if (fPid < 0) {
			close(fds[0]);
			*why = "cannot fork";
			return false;
		}
		// The server writes its display number once it accepts clients.
		std::string number;
		auto deadline = Clock::now() + std::chrono::seconds(20);
		while (Clock::now() < deadline) {
			pollfd readable = {fds[0], POLLIN, 0};
			if (poll(&readable, 1, 100) <= 0)
				continue;
			char c;
			ssize_t got = read(fds[0], &c, 1);
			if (got <= 0 || c == '\n')
				break;
			number += c;
		}
		close(fds[0]);
		if (number.empty()) {
			*why = "Xvfb did not start (is the xvfb package installed?)";
			return false;
		}
		fDisplay = ":" + number;
		return true;
	}

	const std::string& DisplayName() const { return fDisplay; }

private:
	pid_t fPid = -1;
	std::string fDisplay;
};

// Runs an xdotool command against the server; its standard output.
inline std::string Xdotool(const std::string& display, const std::string& arguments,
                           int* status = nullptr)
{
	std::string command = "DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null";
	std::string output;
	if (FILE* pipe = popen(command.c_str(), "r")) {
		char buffer[256];
		while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
			output += buffer;
		int result = pclose(pipe);
		if (status != nullptr)
			*status = result;
	}
	while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
		output.pop_back();
	return output;
}

// Repeats `check` until it holds or the watchdog's time is up.
template <typename Check>
bool Eventually(Check check, std::chrono::seconds timeout = std::chrono::seconds(10))
{
	auto deadline = Clock::now() + timeout;
	while (Clock::now() < deadline) {
		if (check())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	return check();
}

// The X window id of the visible window with this exact title, once it is
// there (watchdog: empty).
inline std::string FindVisibleWindow(const std::string& display, const std::string& title)
{
	std::string xid;
	Eventually([&] {
		xid = Xdotool(display, "search --onlyvisible --name '^" + title + "$'");
		return !xid.empty();
	});
	return xid;
}

// Starts an X server for the rest of the process and points DISPLAY at it.
// Returns why the desktop tests must be skipped, or an empty string.
inline std::string StartPrivateDesktop(XvfbServer** server)
{
	if (system("command -v Xvfb >/dev/null 2>&1") != 0 ||
	    system("command -v xdotool >/dev/null 2>&1") != 0)
		return "Xvfb or xdotool is not installed (scripts/packages.sh installs them)";
	*server = new XvfbServer();
	std::string why;
	if (!(*server)->Start(&why))
		return "cannot start an X server: " + why;
	setenv("DISPLAY", (*server)->DisplayName().c_str(), 1);
	unsetenv("WAYLAND_DISPLAY");
	unsetenv("QM_HEADLESS");
	return "";
}

} // namespace

#endif
