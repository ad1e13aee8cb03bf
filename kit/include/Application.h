#ifndef _APPLICATION_H
#define _APPLICATION_H

// The process's application looper, be_app, and a messenger to it,
// be_app_messenger. Run() takes over the calling thread (any thread, not
// only the main one) until the application quits; it does not delete the
// application, whoever made it does that after Run() returns. Windows are
// counted by the application (CountWindows(), WindowAt()).
//
// Threads: as BLooper. Quit() from another thread asks the loop to end and
// returns at once, consuming the caller's lock.

#include <AppDefs.h>
#include <Looper.h>
#include <Messenger.h>
#include <OS.h>
#include <SupportDefs.h>

class BMessageRunner;
class BWindow;

class BApplication : public BLooper
{
public:
	BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	virtual ~BApplication();

	// B_OK, or B_ALREADY_RUNNING when another application exists, or
	// B_BAD_VALUE for a missing signature.
	status_t InitCheck() const;
	const char* Signature() const;

	// BLooper hooks
	virtual thread_id Run();
	virtual void Quit();
	virtual bool QuitRequested();
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	// BHandler hooks
	virtual void MessageReceived(BMessage* message);

	// Application hooks, called on the application's thread.
	virtual void ReadyToRun();
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void AppActivated(bool active);
	virtual void RefsReceived(BMessage* message);
	virtual void AboutRequested();
	virtual void Pulse();

	// B_PULSE every rate microseconds (0 stops it).
	void SetPulseRate(bigtime_t rate);

	int32 CountWindows() const;
	// NULL past the last window.
	BWindow* WindowAt(int32 index) const;

	bool IsLaunching() const;

private:
	void _Init(const char* signature, status_t* error);
	// Asks every window to quit; false when one refuses.
	bool _QuitAllWindows();

	char* fSignature;
	status_t fInitStatus;
	// Whether ReadyToRun has been called, and the pulse's runner
	// (Application.cpp).
	struct Data;
	Data* fData;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;

#endif
