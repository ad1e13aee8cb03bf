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

void WriteWavByHand(const std::string& path, int channels, int rate, int frames)
{
	auto u32 = [](uint32_t v) {
		return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
	};
	auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
	uint32_t blockAlign = 2u * uint32_t(channels);
	std::string data(size_t(blockAlign) * size_t(frames), '\0');
	std::string format = u16(1) + u16(uint16_t(channels)) + u32(uint32_t(rate)) +
	                     u32(uint32_t(rate) * blockAlign) + u16(uint16_t(blockAlign)) + u16(16);
	std::string body = "WAVE" + std::string("fmt ") + u32(uint32_t(format.size())) + format +
	                   "data" + u32(uint32_t(data.size())) + data;
	WriteTextFile(path, "RIFF" + u32(uint32_t(body.size())) + body);
}

std::string DamagedMp3Bytes()
{
	// A frame header's four bytes, the last of them 0.
	std::string bytes("\xFF\xFB\x90\x00", 4);
	uint32_t seed = 7;
	for (int i = 0; i < 3000; i++) {
		seed = seed * 1103515245u + 12345u;
		bytes += char(seed >> 16);
	}
	return bytes;
}

std::string TruncatedOggBytes()
{
	TempFolder folder;
	std::string path = folder.File("whole.ogg");
	WriteTestAudio(path, TestAudio{SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 2, 2205});
	std::ifstream in(path, std::ios::binary);
	std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	return bytes.substr(0, 127);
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
