#include "BenchApplication.h"

#include "ApplicationThread.h"

#include "display/Display.h"

void BenchApplication::Start()
{
	kit::Display::UseHeadless();
	qmtest::ApplicationThread::Start("application/x-vnd.quillmere-bench");
}

void BenchApplication::Stop()
{
	qmtest::ApplicationThread::Stop(qmtest::ApplicationThread::kAskTheWindows);
}
