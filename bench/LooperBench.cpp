// Message throughput and latency through a looper: posting from another
// thread until dispatch, and a synchronous round trip (send, handle, reply).

#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

enum
{
	kWork = 'work',
	kAsk = 'ask '
};

const int32 kLargestBurst = 10000;

// Counts what it dispatches so that the poster can wait for the last one.
// Its port holds a whole burst, so that posting measures the queue rather
// than a poster refused by a full port.
class CountingLooper : public BLooper
{
public:
	explicit CountingLooper(int32 capacity = kLargestBurst)
	    : BLooper("bench", B_NORMAL_PRIORITY, capacity)
	{
		Run();
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kAsk) {
			message->SendReply(B_REPLY);
			return;
		}
		std::lock_guard<std::mutex> guard(fMutex);
		fCount++;
		fChanged.notify_all();
	}

	void WaitFor(int64 count)
	{
		std::unique_lock<std::mutex> guard(fMutex);
		fChanged.wait(guard, [&] { return fCount >= count; });
	}

private:
	std::mutex fMutex;
	std::condition_variable fChanged;
	int64 fCount = 0;
};

void Quit(BLooper* looper)
{
	if (looper->Lock())
		looper->Quit();
}

// Posts a burst of messages, each with `fields` int32 fields, and waits
// until the looper has dispatched them all.
void BM_PostToDispatch(benchmark::State& state)
{
	const int64 burst = state.range(0);
	const int64 fields = state.range(1);
	CountingLooper* looper = new CountingLooper;
	BMessage message(kWork);
	for (int64 i = 0; i < fields; i++)
		message.AddInt32("ID", int32(i));
	int64 sent = 0;
	for (auto _ : state) {
		for (int64 i = 0; i < burst; i++)
			looper->PostMessage(&message);
		sent += burst;
		looper->WaitFor(sent);
	}
	state.SetItemsProcessed(sent);
	Quit(looper);
}
BENCHMARK(BM_PostToDispatch)
    ->ArgsProduct({{1, 100, kLargestBurst}, {0, 100}})
    ->ArgNames({"burst", "fields"})
    ->UseRealTime();

// Many threads posting to one looper at once. The first thread makes the
// looper before the timed loop (the framework starts the threads' loops
// together) and drains and quits it after every thread's loop has ended.
void BM_PostFromManyThreads(benchmark::State& state)
{
	static CountingLooper* sLooper;
	static std::atomic<int64> sSent;
	if (state.thread_index() == 0) {
		sLooper = new CountingLooper;
		sSent = 0;
	}
	BMessage message(kWork);
	// A post that finds the port full is refused; only those that went in
	// are waited for.
	for (auto _ : state) {
		if (sLooper->PostMessage(&message) == B_OK)
			sSent++;
	}
	if (state.thread_index() == 0) {
		sLooper->WaitFor(sSent);
		state.SetItemsProcessed(sSent);
		Quit(sLooper);
	}
}
BENCHMARK(BM_PostFromManyThreads)->ThreadRange(1, 8)->UseRealTime();

// A synchronous send: posted, dispatched on the looper's thread, answered,
// and the answer handed back to the waiting sender.
void BM_SyncRoundTrip(benchmark::State& state)
{
	CountingLooper* looper = new CountingLooper;
	BMessenger messenger(looper);
	BMessage question(kAsk);
	BMessage reply;
	for (auto _ : state) {
		if (messenger.SendMessage(&question, &reply) != B_OK || reply.what != B_REPLY) {
			state.SkipWithError("no reply");
			break;
		}
	}
	state.SetItemsProcessed(state.iterations());
	Quit(looper);
}
BENCHMARK(BM_SyncRoundTrip)->UseRealTime();

// Building and reading a message with many values in one field, as a
// notification about many playlist entries carries them.
void BM_MessageManyValues(benchmark::State& state)
{
	const int64 count = state.range(0);
	for (auto _ : state) {
		BMessage message('add ');
		for (int64 i = 0; i < count; i++) {
			message.AddInt32("ID", int32(i));
			message.AddInt32("index", int32(i));
		}
		int64 sum = 0;
		int32 value;
		for (int32 i = 0; message.FindInt32("ID", i, &value) == B_OK; i++)
			sum += value;
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MessageManyValues)->RangeMultiplier(10)->Range(1000, 100000);

} // namespace
