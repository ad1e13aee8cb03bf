#include "LoadProgress.h"

#include "OutsideText.h"

namespace {

// A load of this many files shows its progress from its first batch on.
const size_t kManyFiles = 100;
// A smaller one shows it once it has taken this long.
const std::chrono::milliseconds kSlowLoad(500);
// The least time between two counts, in place and in a log.
const std::chrono::milliseconds kRedrawInterval(100);
const std::chrono::milliseconds kLogInterval(1000);

} // namespace

LoadProgress::LoadProgress(FILE* output, bool inPlace, const std::string& path,
                           Clock::time_point start)
    : fOutput(output), fInPlace(inPlace), fPath(path), fStart(start)
{
}

void LoadProgress::Update(size_t read, size_t found, bool last, Clock::time_point now, bool stopped)
{
	if (fOutput == nullptr)
		return;
	const bool endedEarly = last && (stopped || read < found);
	if (!fShown && !endedEarly && found < kManyFiles && now - fStart < kSlowLoad)
		return;
	if (fShown && !last && now - fLastShown < (fInPlace ? kRedrawInterval : kLogInterval))
		return;

	std::string text = "quillmere-player: " + EscapedText(fPath) + ": read " +
	                   std::to_string(read) + " of " + std::to_string(found) + " files";
	if (endedEarly)
		text += ", stopped";
	if (fInPlace)
		std::fprintf(fOutput, "\r%s%s", text.c_str(), last ? "\n" : "");
	else
		std::fprintf(fOutput, "%s\n", text.c_str());
	std::fflush(fOutput);
	fShown = true;
	fLastShown = now;
}
