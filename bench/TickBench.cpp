// The editor window's 0.1-second tick, and what open windows cost while
// nothing happens.

#include "EditorSession.h"
#include "PlayerProcess.h"

#include "Editor.h"
#include "Playlist.h"

#include "WindowPrivate.h"

#include <Message.h>
#include <OS.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace {

enum TickCase
{
	kUnchanged,
	kPositionMoving
};

const int32 kTickEntries = 1000;

// An editor whose bars show the player's volume and position; with
// kPositionMoving the player plays (on its clock), so every tick finds the
// position moved on.
void PrepareTick(EditorSession& session, TickCase tickCase)
{
	session.Open();
	if (tickCase == kPositionMoving && session.Host()->Lock()) {
		session.Host()->Play();
		session.Host()->Unlock();
	}
	BMessage tick(kMsgTick);
	session.Deliver(&tick);
}

double ProcessSeconds()
{
	timespec now;
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
	return now.tv_sec + now.tv_nsec / 1e9;
}

double WallSeconds()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return now.tv_sec + now.tv_nsec / 1e9;
}

// How an idle benchmark runs: one stretch of its own length a run, timed by
// the benchmark itself, three runs.
void IdleRuns(benchmark::internal::Benchmark* registered)
{
	registered->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);
}

} // namespace

// What the window's tick handler does, on its own: the window is held, as
// its own thread holds it while it handles a message, and the tick is handed
// straight to the handler.
static void BM_Tick(benchmark::State& state, TickCase tickCase)
{
	EditorSession session(kTickEntries);
	PrepareTick(session, tickCase);
	Editor* window = session.Window();
	BMessage tick(kMsgTick);

	session.HoldWindow();
	for (auto _ : state)
		window->MessageReceived(&tick);
	session.ReleaseWindow();
	session.Sync();
}
BENCHMARK_CAPTURE(BM_Tick, unchanged, kUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Tick, moving, kPositionMoving)->Unit(benchmark::kMicrosecond);

// A tick as the message runner sends it, through the window's queue, timed
// until the window has redrawn what it changed and presented the frame.
static void BM_TickOnScreen(benchmark::State& state, TickCase tickCase)
{
	EditorSession session(kTickEntries);
	PrepareTick(session, tickCase);
	BMessage tick(kMsgTick);

	for (auto _ : state) {
		if (!session.Deliver(&tick))
			state.SkipWithError("the window does not answer");
	}
}
BENCHMARK_CAPTURE(BM_TickOnScreen, unchanged, kUnchanged)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TickOnScreen, moving, kPositionMoving)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// How many updates the windows have drawn so far.
static int64 CountUpdates(const std::vector<std::unique_ptr<EditorSession>>& sessions)
{
	int64 updates = 0;
	for (const auto& session : sessions) {
		if (session->HoldWindow()) {
			updates += kit::WindowPrivate::UpdateCount(session->Window());
			session->ReleaseWindow();
		}
	}
	return updates;
}

// Ten editor windows, each on a playlist of its own, open for three seconds
// with nothing changing. cpu_percent: the process's CPU time over the wall
// time, in percent of one core; redraws: the updates the windows drew
// meanwhile (an idle window draws none).
static void BM_IdleWindows(benchmark::State& state)
{
	const int kWindows = 10;
	const bigtime_t kIdle = 3000000;
	std::vector<std::unique_ptr<EditorSession>> sessions;
	for (int i = 0; i < kWindows; i++) {
		sessions.push_back(std::make_unique<EditorSession>(kTickEntries));
		sessions.back()->Open();
	}
	// The first ticks bring the bars in step with the player.
	snooze(300000);

	double cpu = 0;
	double wall = 0;
	const int64 updatesBefore = CountUpdates(sessions);
	for (auto _ : state) {
		const double cpuStart = ProcessSeconds();
		const double wallStart = WallSeconds();
		snooze(kIdle);
		cpu += ProcessSeconds() - cpuStart;
		wall += WallSeconds() - wallStart;
		state.SetIterationTime(WallSeconds() - wallStart);
	}
	state.counters["cpu_percent"] = wall > 0 ? 100 * cpu / wall : 0;
	state.counters["redraws"] = static_cast<double>(CountUpdates(sessions) - updatesBefore);
}
BENCHMARK(BM_IdleWindows)->Apply(IdleRuns);

namespace {

// What every thread of a process has used so far: the time it ran, in
// seconds, from the scheduler's own accounting (nanoseconds, unlike the
// clock ticks of /proc/PID/stat, which sample), and its context switches
// (each wait ended is one: a thread that wakes ten times a second switches
// about ten times a second).
struct ProcessUse
{
	double seconds = 0;
	double switches = 0;
};

// What one thread has used so far (`task`: /proc/PID/task/TID).
void AddTaskUse(const std::string& task, ProcessUse* use)
{
	std::ifstream stat(task + "/schedstat");
	double nanoseconds = 0;
	if (stat >> nanoseconds)
		use->seconds += nanoseconds / 1e9;
	std::ifstream status(task + "/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
		    line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
			use->switches += std::stod(line.substr(line.find(':') + 1));
		}
	}
}

ProcessUse ProcessUsed(pid_t pid)
{
	ProcessUse use;
	const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	DIR* folder = opendir(tasks.c_str());
	if (folder == NULL)
		return use;
	while (dirent* task = readdir(folder)) {
		if (task->d_name[0] != '.')
			AddTaskUse(tasks + "/" + task->d_name, &use);
	}
	closedir(folder);
	return use;
}

// What these threads of this process have used so far.
ProcessUse ThreadsUsed(const std::vector<pid_t>& threads)
{
	ProcessUse use;
	for (pid_t thread : threads)
		AddTaskUse("/proc/self/task/" + std::to_string(thread), &use);
	return use;
}

// The process's CPU share and context switches a second over `idle`, into
// the state's cpu_percent and switches_per_second.
void MeasureIdle(benchmark::State& state, pid_t pid, bigtime_t idle)
{
	ProcessUse used;
	double wall = 0;
	for (auto _ : state) {
		const ProcessUse start = ProcessUsed(pid);
		const double wallStart = WallSeconds();
		snooze(idle);
		const ProcessUse end = ProcessUsed(pid);
		used.seconds += end.seconds - start.seconds;
		used.switches += end.switches - start.switches;
		wall += WallSeconds() - wallStart;
		state.SetIterationTime(WallSeconds() - wallStart);
	}
	state.counters["cpu_percent"] = wall > 0 ? 100 * used.seconds / wall : 0;
	state.counters["switches_per_second"] = wall > 0 ? used.switches / wall : 0;
	if (used.seconds <= 0)
		state.SkipWithError("the process did not run");
}

} // namespace

// The real player (bin/quillmere-player, headless) with ten editor windows,
// each on a playlist of its own, left alone for five seconds. cpu_percent:
// the CPU time of all the player's threads over the wall time, in percent
// of one core; switches_per_second: their context switches a second (ten
// windows that each wake once a tick, for their own tick, make 100).
namespace {

// Starts the player with ten editor windows, each on a playlist of its own,
// and lets the bars come in step with it; false, with the benchmark skipped
// and why, when it does not start or answer.
bool StartIdlePlayer(PlayerProcess& player, benchmark::State& state)
{
	// The player opens an editor on its first playlist; nine more follow.
	std::string script;
	for (int i = 2; i <= 10; i++) {
		script += "new Idle " + std::to_string(i) + "\n";
		for (int n = 0; n < 3; n++)
			script += "entry " + std::to_string(i) + " 120 Song " + std::to_string(n) + "\n";
		script += "edit " + std::to_string(i) + "\n";
	}
	script += "sync\n";
	std::string error;
	if (!player.Start({}, &error) || !player.Run(script)) {
		state.SkipWithError(error.empty() ? "the player did not answer" : error.c_str());
		return false;
	}
	snooze(2000000);
	return true;
}

} // namespace

static void BM_PlayerIdleWindows(benchmark::State& state)
{
	PlayerProcess player;
	if (!StartIdlePlayer(player, state))
		return;
	MeasureIdle(state, player.ID(), 5000000);
}
BENCHMARK(BM_PlayerIdleWindows)->Apply(IdleRuns);

namespace {

const int kIdleThreads = 10;
const bigtime_t kIdleTick = 100000;

// This process's CPU share and switches over five seconds, as in
// BM_PlayerIdleWindows.
void MeasureOwnIdle(benchmark::State& state)
{
	snooze(300000);
	MeasureIdle(state, getpid(), 5000000);
}

} // namespace

// The floor under ten idle windows: ten threads that do nothing but wait,
// each woken every 0.1 s by one timer thread that wakes them all at once,
// as a timer thread serving ten windows ticking together would. What is
// left is the operating system's cost of 110 wake-ups a second.
static void BM_IdleFloor(benchmark::State& state)
{
	struct Waiter
	{
		std::mutex mutex;
		std::condition_variable woken;
		int pending = 0;
	};
	std::vector<Waiter> waiters(kIdleThreads);
	std::atomic<bool> stop{false};
	std::vector<std::thread> threads;
	for (Waiter& waiter : waiters) {
		threads.emplace_back([&waiter] {
			std::unique_lock<std::mutex> guard(waiter.mutex);
			while (waiter.pending >= 0) {
				waiter.woken.wait(guard, [&waiter] { return waiter.pending != 0; });
				if (waiter.pending > 0)
					waiter.pending--;
			}
		});
	}
	threads.emplace_back([&waiters, &stop] {
		bigtime_t next = system_time();
		while (!stop) {
			next += kIdleTick;
			snooze_until(next, B_SYSTEM_TIMEBASE);
			for (Waiter& waiter : waiters) {
				std::lock_guard<std::mutex> guard(waiter.mutex);
				waiter.pending++;
				waiter.woken.notify_one();
			}
		}
		// A negative count ends each waiter.
		for (Waiter& waiter : waiters) {
			std::lock_guard<std::mutex> guard(waiter.mutex);
			waiter.pending = -1;
			waiter.woken.notify_one();
		}
	});
	MeasureOwnIdle(state);
	stop = true;
	for (std::thread& thread : threads)
		thread.join();
}
BENCHMARK(BM_IdleFloor)->Apply(IdleRuns);

namespace {

// Ten threads that each sleep until their own next tick on one 0.1 s grid,
// so that no other thread wakes them, and do nothing else. Paused, they
// wait without a timeout and do not wake at all.
class OwnTimerFloor
{
public:
	OwnTimerFloor()
	{
		const bigtime_t first = system_time();
		for (int i = 0; i < kIdleThreads; i++)
			fThreads.emplace_back([this, first] { _Run(first); });
		std::unique_lock<std::mutex> guard(fMutex);
		fChanged.wait(guard, [this] { return fIDs.size() == fThreads.size(); });
	}
	~OwnTimerFloor()
	{
		_Set(kStopped);
		for (std::thread& thread : fThreads)
			thread.join();
	}
	OwnTimerFloor(const OwnTimerFloor&) = delete;
	OwnTimerFloor& operator=(const OwnTimerFloor&) = delete;

	void SetPaused(bool paused) { _Set(paused ? kPaused : kRunning); }
	// The threads' own IDs, for ThreadsUsed().
	const std::vector<pid_t>& ThreadIDs() const { return fIDs; }

private:
	enum Mode
	{
		kRunning,
		kPaused,
		kStopped
	};

	void _Set(Mode mode)
	{
		{
			std::lock_guard<std::mutex> guard(fMutex);
			fMode = mode;
		}
		fChanged.notify_all();
	}

	void _Run(bigtime_t first)
	{
		{
			std::lock_guard<std::mutex> guard(fMutex);
			fIDs.push_back(gettid());
		}
		fChanged.notify_all();
		// A tick reads one flag, as a loop that runs until told to stop
		// would, and nothing else.
		for (bigtime_t next = first + kIdleTick;; next += kIdleTick) {
			snooze_until(next, B_SYSTEM_TIMEBASE);
			if (fMode.load(std::memory_order_relaxed) == kRunning)
				continue;
			std::unique_lock<std::mutex> guard(fMutex);
			fChanged.wait(guard, [this] { return fMode != kPaused; });
			if (fMode == kStopped)
				return;
			// Back on the grid, at its next tick after now.
			next += (system_time() - next) / kIdleTick * kIdleTick;
		}
	}

	std::mutex fMutex;
	std::condition_variable fChanged;
	std::atomic<Mode> fMode{kRunning};
	std::vector<pid_t> fIDs;
	std::vector<std::thread> fThreads;
};

} // namespace

// The lowest floor of all for ten threads that each wake ten times a
// second: each sleeps until its own next tick on the same 0.1 s grid, so
// no other thread wakes it. The kernel's timer wakes each thread on the
// processor it slept on; what is left is the cost of 100 wake-ups a second
// and nothing else.
static void BM_IdleFloorOwnTimers(benchmark::State& state)
{
	OwnTimerFloor floor;
	MeasureOwnIdle(state);
}
BENCHMARK(BM_IdleFloorOwnTimers)->Apply(IdleRuns);

// The idle player and the floor of BM_IdleFloorOwnTimers taken in turns,
// a second each, twenty turns: the player is stopped (SIGSTOP) while the
// floor's threads run, and the floor's threads wait while the player runs,
// so that each is measured alone but both in the same moments of the
// machine, whose own cost of a wake-up moves by a third from one minute to
// the next. player_cpu_percent: all the player's threads; floor_cpu_percent:
// the ten floor threads; ratio: the first over the second.
static void BM_PlayerIdleAgainstFloor(benchmark::State& state)
{
	PlayerProcess player;
	if (!StartIdlePlayer(player, state))
		return;
	OwnTimerFloor floor;
	const int kTurns = 20;
	const bigtime_t kTurn = 1000000;
	// After each switch, long enough for the side stopped to have stopped
	// and the other to be back on its tick.
	const bigtime_t kSettle = 200000;
	ProcessUse playerUse;
	ProcessUse floorUse;
	double playerWall = 0;
	double floorWall = 0;
	for (auto _ : state) {
		const double wallStart = WallSeconds();
		for (int turn = 0; turn < kTurns; turn++) {
			const bool playerTurn = turn % 2 == 0;
			floor.SetPaused(playerTurn);
			kill(player.ID(), playerTurn ? SIGCONT : SIGSTOP);
			snooze(kSettle);
			auto used = [&] {
				return playerTurn ? ProcessUsed(player.ID()) : ThreadsUsed(floor.ThreadIDs());
			};
			const ProcessUse start = used();
			const double turnStart = WallSeconds();
			snooze(kTurn);
			const ProcessUse end = used();
			ProcessUse& use = playerTurn ? playerUse : floorUse;
			use.seconds += end.seconds - start.seconds;
			use.switches += end.switches - start.switches;
			(playerTurn ? playerWall : floorWall) += WallSeconds() - turnStart;
		}
		state.SetIterationTime(WallSeconds() - wallStart);
	}
	kill(player.ID(), SIGCONT);
	const double playerPercent = playerWall > 0 ? 100 * playerUse.seconds / playerWall : 0;
	const double floorPercent = floorWall > 0 ? 100 * floorUse.seconds / floorWall : 0;
	state.counters["player_cpu_percent"] = playerPercent;
	state.counters["floor_cpu_percent"] = floorPercent;
	state.counters["player_switches_per_second"] =
	    playerWall > 0 ? playerUse.switches / playerWall : 0;
	state.counters["floor_switches_per_second"] = floorWall > 0 ? floorUse.switches / floorWall : 0;
	state.counters["ratio"] = floorPercent > 0 ? playerPercent / floorPercent : 0;
	if (playerUse.seconds <= 0 || floorUse.seconds <= 0)
		state.SkipWithError("the player or the floor did not run");
}
BENCHMARK(BM_PlayerIdleAgainstFloor)->Apply(IdleRuns);
