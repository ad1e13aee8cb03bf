#ifndef QUILLMERE_TESTS_MEDIA_TEST_FILES_H
#define QUILLMERE_TESTS_MEDIA_TEST_FILES_H

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempFolder
{
public:
	TempFolder();
	~TempFolder();
	const std::filesystem::path& Path() const { return fPath; }
	// The path of name inside the folder, its parent folders created.
	std::string File(const std::string& name) const;

private:
	std::filesystem::path fPath;
};

struct TestAudio
{
	int format; // SF_FORMAT_* container | encoding
	int rate = 44100;
	int channels = 1;
	long frames = 4410;
	std::string title{};
	std::string artist{};
	// Value of each sample, from the frame and channel; a quiet sine by default.
	std::function<float(long frame, int channel)> sample{};
};

// Writes the file with libsndfile; false when libsndfile refuses.
bool WriteTestAudio(const std::string& path, const TestAudio& audio);

void WriteTextFile(const std::string& path, const std::string& text);

// Writes a 16-bit PCM WAV file by hand, header and silent frames, so that its
// header may claim what libsndfile would not write (256 channels).
void WriteWavByHand(const std::string& path, int channels, int rate, int frames);

// The start of an MPEG audio file whose frames do not parse: a frame sync
// word, then noise.
std::string DamagedMp3Bytes();

// An Ogg Vorbis file cut inside its headers (libsndfile's reader leaks on it).
std::string TruncatedOggBytes();

// Waits until the condition holds, at most timeout; returns the last value.
// A watchdog, so that a broken thread fails the test instead of hanging it.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

#endif
