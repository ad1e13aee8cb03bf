#include "NotificationRecorder.h"

#include <gtest/gtest.h>

namespace {

// More than any test sends: Drain() asks the recorder itself to answer, and
// a message that had found the port full would still be in the host's
// backlog when that answer comes. What a full port does to the host's
// sends is tested with listeners of the default capacity.
const int32 kRecorderCapacity = 100000;

} // namespace

NotificationRecorder::NotificationRecorder()
    : BLooper("notification recorder", B_NORMAL_PRIORITY, kRecorderCapacity)
{
}

void NotificationRecorder::MessageReceived(BMessage* message)
{
	std::lock_guard<std::mutex> lock(fLock);
	// Markers are counted but not stored, so they do not appear in the messages a test gets back.
	if (message->what == kMsgDrain)
		fDrains++;
	else
		fMessages.push_back(*message);
	fArrived.notify_all();
}

std::vector<BMessage> NotificationRecorder::WaitFor(size_t count,
                                                    std::chrono::milliseconds watchdog)
{
	std::unique_lock<std::mutex> lock(fLock);
	bool arrived = fArrived.wait_for(lock, watchdog, [&]() { return fMessages.size() >= count; });
	EXPECT_TRUE(arrived) << "watchdog: " << fMessages.size() << " of " << count
	                     << " messages arrived";
	return fMessages;
}

std::vector<BMessage> NotificationRecorder::Drain()
{
	int32 target;
	{
		std::lock_guard<std::mutex> lock(fLock);
		// Taken before the marker is posted, since the looper may handle it at once. After two
		// drains the target is 3, and messages queued earlier are handled before the marker.
		target = fDrains + 1;
	}
	PostMessage(kMsgDrain);
	std::unique_lock<std::mutex> lock(fLock);
	bool drained =
	    fArrived.wait_for(lock, std::chrono::seconds(10), [&]() { return fDrains >= target; });
	EXPECT_TRUE(drained) << "watchdog: the recorder did not drain its queue";
	return fMessages;
}

void NotificationRecorder::Clear()
{
	std::lock_guard<std::mutex> lock(fLock);
	fMessages.clear();
}

std::vector<int32> NotificationRecorder::Values(const BMessage& message, const char* name)
{
	std::vector<int32> values;
	int32 value;
	for (int32 i = 0; message.FindInt32(name, i, &value) == B_OK; i++)
		values.push_back(value);
	return values;
}

NotificationRecorder* NotificationRecorder::Start()
{
	NotificationRecorder* recorder = new NotificationRecorder;
	recorder->Run();
	return recorder;
}

void NotificationRecorder::QuitRecorder(NotificationRecorder* recorder)
{
	// Quit() needs the looper locked and deletes it, so the pointer must not be used afterwards.
	if (recorder->Lock())
		recorder->Quit();
}
