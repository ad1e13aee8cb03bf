#ifndef KIT_APP_LOOPER_DATA_H
#define KIT_APP_LOOPER_DATA_H

// BLooper's private record, shared by Looper.cpp and the code that may run
// a looper on another thread (CallerDispatch.cpp).

#include <Looper.h>

#include "LooperRegistry.h"

#include <atomic>
#include <memory>
#include <thread>

struct BLooper::Data
{
	std::shared_ptr<kit::LooperState> state = std::make_shared<kit::LooperState>();
	std::thread thread;
	std::atomic<bool> terminating{false};
	// The messages taken out of the port and not yet dispatched: the
	// platform's message queue.
	kit::MessageQueue batch;
	// Runners' ticks dispatched since the port was last taken, which go
	// back to their runners then.
	kit::SpentTicks spentTicks;
};

#endif
