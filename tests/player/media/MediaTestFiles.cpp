#include "MediaTestFiles.h"

#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
	static std::atomic<int> sCount{0};
	fPath = fs::temp_directory_path() /
	        ("qm-media-" + std::to_string(getpid()) + "-" + std::to_string(sCount++));
	fs::remove_all(fPath);
	fs::create_directories(fPath);
}

TempFolder::~TempFolder()
{
	std::error_code code;
	fs::remove_all(fPath, code);
}

std::string TempFolder::File(const std::string& name) const
{
	fs::path path = fPath / name;
	fs::create_directories(path.parent_path());
	return path.string();
}

bool WriteTestAudio(const std::string& path, const TestAudio& audio)
{
	SF_INFO info = {};
	info.samplerate = audio.rate;
	info.channels = audio.channels;
	info.format = audio.format;
	SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
	if (file == nullptr)
		return false;
	// Ogg and FLAC write their comments before the first samples.
	if (!audio.title.empty())
		sf_set_string(file, SF_STR_TITLE, audio.title.c_str());
	if (!audio.artist.empty())
		sf_set_string(file, SF_STR_ARTIST, audio.artist.c_str());

	std::vector<float> samples(size_t(audio.frames) * audio.channels);
	for (long frame = 0; frame < audio.frames; frame++)
		for (int channel = 0; channel < audio.channels; channel++)
			samples[size_t(frame) * audio.channels + channel] =
			    audio.sample ? audio.sample(frame, channel)
			                 : 0.25f * float(std::sin(2 * M_PI * 440.0 * frame / audio.rate));
	sf_count_t written = sf_writef_float(file, samples.data(), audio.frames);
	bool ok = written == audio.frames;
	return sf_close(file) == 0 && ok;
}

void WriteTextFile(const std::string& path, const std::string& text)
{
	std::ofstream out(path, std::ios::binary);
	out << text;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
	auto deadline = std::chrono::steady_clock::now() + timeout;
	while (!condition()) {
		if (std::chrono::steady_clock::now() >= deadline)
			return condition();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}
