#include "BenchApplication.h"

#include "display/Display.h"

#include <Application.h>
#include <Messenger.h>

#include <future>
#include <thread>

namespace {

class ReadyApplication : public BApplication
{
public:
	explicit ReadyApplication(std::promise<void>& ready)
	    : BApplication("application/x-vnd.quillmere-bench"), fReady(ready)
	{
	}

	void ReadyToRun() override { fReady.set_value(); }

private:
	std::promise<void>& fReady;
};

std::thread sApplicationThread;

} // namespace

void BenchApplication::Start()
{
	kit::Display::UseHeadless();
	std::promise<void> ready;
	std::future<void> running = ready.get_future();
	// The application is made on the thread that runs it, which then owns
	// its lock, as a program's main thread would.
	sApplicationThread = std::thread([&ready]() {
		ReadyApplication* application = new ReadyApplication(ready);
		application->Run();
	});
	running.wait();
}

void BenchApplication::Stop()
{
	be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	if (sApplicationThread.joinable())
		sApplicationThread.join();
	delete be_app;
}
