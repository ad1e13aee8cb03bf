#ifndef BENCH_BENCH_APPLICATION_H
#define BENCH_BENCH_APPLICATION_H

// be_app for the benchmark program, running on a thread of its own, with
// every window on the headless display and drawing through the raster
// canvas, as in the player. Start() returns once the application handles
// messages; Stop() quits it and deletes it.
//
// Threads: Start() and Stop() are called by the program's main thread, once
// each, around the benchmarks.
class BenchApplication
{
public:
	static void Start();
	static void Stop();
};

#endif
