// quillmere-bench: Google Benchmark's command line, with be_app running and
// windows on the headless display.

#include "BenchApplication.h"

#include <benchmark/benchmark.h>

#include <csignal>

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	// A benchmark that writes to a program that could not start sees the
	// write fail and reports it, instead of the whole run ending.
	std::signal(SIGPIPE, SIG_IGN);
	BenchApplication::Start();
	benchmark::RunSpecifiedBenchmarks();
	BenchApplication::Stop();
	benchmark::Shutdown();
	return 0;
}
