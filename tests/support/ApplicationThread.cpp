#include "ApplicationThread.h"

#include <Application.h>
#include <Messenger.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace qmtest {

namespace {

class ReadyApplication : public BApplication
{
public:
	ReadyApplication(const char* signature, std::promise<void>& ready)
	    : BApplication(signature), fReady(ready)
	{
	}

	// BApplication hooks
	void ReadyToRun() override { fReady.set_value(); }

private:
	std::promise<void>& fReady;
};

std::thread sThread;
// What the running application tells once it is ready; it holds a
// reference to it while it runs, so it lives until the next Start.
std::unique_ptr<std::promise<void>> sReady;

} // namespace

bool ApplicationThread::Start(const char* signature, bigtime_t timeout)
{
	if (be_app != NULL || sThread.joinable())
		return false;
	sReady = std::make_unique<std::promise<void>>();
	std::future<void> running = sReady->get_future();
	sThread = std::thread([name = std::string(signature), ready = sReady.get()]() {
		ReadyApplication* application = new ReadyApplication(name.c_str(), *ready);
		application->Run();
	});
	return running.wait_for(std::chrono::microseconds(timeout)) == std::future_status::ready;
}

void ApplicationThread::Stop(StopMode mode)
{
	if (!sThread.joinable())
		return;
	if (mode == kAskTheWindows)
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	else if (be_app != NULL && be_app->Lock())
		be_app->Quit();
	sThread.join();
	delete be_app;
}

} // namespace qmtest
