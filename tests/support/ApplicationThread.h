#ifndef TESTS_SUPPORT_APPLICATION_THREAD_H
#define TESTS_SUPPORT_APPLICATION_THREAD_H

// be_app on a thread of its own, for the programs that are not an
// application themselves: test programs, the benchmarks, the fuzz target.
// The application is made on the thread that runs it, which then owns its
// lock, as a program's main thread would.
//
// Threads: Start and Stop are called by one thread (the program's main
// thread or a test's), Stop after Start.

#include <SupportDefs.h>

namespace qmtest {

class ApplicationThread
{
public:
	enum StopMode
	{
		// B_QUIT_REQUESTED, as at the end of a program: the windows are
		// asked to quit first and quit.
		kAskTheWindows,
		// Quit() at once, windows or not.
		kQuitAtOnce
	};

	// Makes a BApplication with the signature, runs it, and returns once it
	// handles messages (true), or false when it has not started within the
	// timeout, or when be_app already exists (then nothing is started).
	static bool Start(const char* signature, bigtime_t timeout = 10000000);
	// Quits the application Start made, waits for its thread and deletes
	// it.
	static void Stop(StopMode mode = kAskTheWindows);
};

} // namespace qmtest

#endif
