#include <Application.h>

#include <MessageRunner.h>

#include "WindowList.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

struct BApplication::Data
{
	std::atomic<bool> readyToRunCalled{false};
	std::unique_ptr<BMessageRunner> pulseRunner;
};

BApplication* be_app = NULL;
BMessenger be_app_messenger;

BApplication::BApplication(const char* signature)
    : BLooper("application"), fSignature(NULL), fInitStatus(B_OK), fData(new Data)
{
	_Init(signature, NULL);
}

BApplication::BApplication(const char* signature, status_t* error)
    : BLooper("application"), fSignature(NULL), fInitStatus(B_OK), fData(new Data)
{
	_Init(signature, error);
}

void BApplication::_Init(const char* signature, status_t* error)
{
	if (signature == NULL)
		fInitStatus = B_BAD_VALUE;
	else if (be_app != NULL)
		fInitStatus = B_ALREADY_RUNNING;
	else {
		fSignature = strdup(signature);
		be_app = this;
		be_app_messenger = BMessenger(this);
	}
	if (error != NULL)
		*error = fInitStatus;
}

BApplication::~BApplication()
{
	fData->pulseRunner.reset();
	if (be_app == this) {
		be_app = NULL;
		be_app_messenger = BMessenger();
	}
	free(fSignature);
	delete fData;
}

status_t BApplication::InitCheck() const
{
	return fInitStatus;
}

const char* BApplication::Signature() const
{
	return fSignature;
}

thread_id BApplication::Run()
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	_BecomeLooperThread();
	if (!fData->readyToRunCalled)
		PostMessage(B_READY_TO_RUN);
	_RunLoop(false);
	return find_thread(NULL);
}

void BApplication::Quit()
{
	if (!IsLocked() && !Lock())
		return;
	_StopLoop();
	// On the application's thread the loop ends after the current message
	// and releases the lock; from elsewhere the caller's lock is consumed
	// here, and the loop ends as soon as it gets it.
	if (Thread() != find_thread(NULL)) {
		while (IsLocked())
			Unlock();
	}
}

bool BApplication::QuitRequested()
{
	return _QuitAllWindows();
}

bool BApplication::_QuitAllWindows()
{
	std::vector<BLooper*> windows;
	for (int32 i = 0; BLooper* window = kit::WindowLooperAt(i); i++)
		windows.push_back(window);
	for (BLooper* window : windows) {
		// A window that is already gone fails to lock and is skipped.
		if (!window->Lock())
			continue;
		if (!window->QuitRequested()) {
			window->Unlock();
			return false;
		}
		window->Quit();
	}
	return true;
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}
	switch (message->what) {
	case B_READY_TO_RUN:
		if (!fData->readyToRunCalled) {
			fData->readyToRunCalled = true;
			ReadyToRun();
		}
		break;
	case B_ARGV_RECEIVED: {
		std::vector<char*> argv;
		const char* arg;
		for (int32 i = 0; message->FindString("argv", i, &arg) == B_OK; i++)
			argv.push_back(const_cast<char*>(arg));
		if (!argv.empty())
			ArgvReceived(static_cast<int32>(argv.size()), argv.data());
		break;
	}
	case B_APP_ACTIVATED: {
		bool active = true;
		message->FindBool("active", &active);
		AppActivated(active);
		break;
	}
	case B_REFS_RECEIVED:
		RefsReceived(message);
		break;
	case B_ABOUT_REQUESTED:
		AboutRequested();
		break;
	case B_PULSE:
		Pulse();
		break;
	default:
		BLooper::DispatchMessage(message, handler);
		break;
	}
}

void BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BApplication::ReadyToRun()
{
}

void BApplication::ArgvReceived(int32 argc, char** argv)
{
}

void BApplication::AppActivated(bool active)
{
}

void BApplication::RefsReceived(BMessage* message)
{
}

void BApplication::AboutRequested()
{
}

void BApplication::Pulse()
{
}

void BApplication::SetPulseRate(bigtime_t rate)
{
	fData->pulseRunner.reset();
	if (rate > 0) {
		BMessage pulse(B_PULSE);
		fData->pulseRunner.reset(new BMessageRunner(BMessenger(this), &pulse, rate));
	}
}

int32 BApplication::CountWindows() const
{
	return kit::CountWindows();
}

BWindow* BApplication::WindowAt(int32 index) const
{
	return kit::WindowAt(index);
}

bool BApplication::IsLaunching() const
{
	return !fData->readyToRunCalled;
}
