// Reading rates, lengths, channels, formats and tags of audio files, and the
// names a playlist shows for them.
#include "AudioFileInfo.h"
#include "MediaTestFiles.h"

#include "AllocatedBytes.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

struct InfoCase
{
	const char* name;
	int format;
	int rate;
	int channels;
	long frames;
	const char* title;
	const char* artist;
	const char* formatName;
};

class AudioFileInfoTest : public testing::TestWithParam<InfoCase>
{
};

// libsndfile's own header values come back for every container it writes,
// tags included, and nothing is decoded to get them.
TEST_P(AudioFileInfoTest, ReadsHeaderAndTags)
{
	const InfoCase& c = GetParam();
	TempFolder folder;
	std::string path = folder.File(c.name);
	TestAudio audio{c.format, c.rate, c.channels, c.frames, c.title, c.artist, nullptr};
	ASSERT_TRUE(WriteTestAudio(path, audio)) << path;

	std::string error = "stale";
	AudioFileInfo info = ReadAudioFileInfo(path, &error);
	ASSERT_TRUE(info.valid) << error;
	EXPECT_TRUE(error.empty());
	EXPECT_EQ(info.sampleRate, c.rate);
	EXPECT_EQ(info.channels, c.channels);
	EXPECT_EQ(info.frames, c.frames);
	EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.format & SF_FORMAT_TYPEMASK);
	EXPECT_NE(info.formatName.find(c.formatName), std::string::npos) << info.formatName;
	EXPECT_FALSE(info.encodingName.empty());
	EXPECT_EQ(info.title, c.title);
	EXPECT_EQ(info.artist, c.artist);
	EXPECT_DOUBLE_EQ(info.Seconds(), double(c.frames) / c.rate);
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioFileInfoTest,
                         testing::Values(InfoCase{"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                  44100, 2, 22050, "Tone", "Lab", "WAV"},
                                         InfoCase{"untagged.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                                  8000, 1, 800, "", "", "WAV"},
                                         InfoCase{"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                                  48000, 1, 12000, "Flac Tone", "", "FLAC"},
                                         InfoCase{"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS,
                                                  22050, 2, 11025, "Vorbis Tone", "Xiph", "OGG"}),
                         [](const testing::TestParamInfo<InfoCase>& info) {
	                         std::string name = info.param.name;
	                         for (char& c : name)
		                         if (c == '.')
			                         c = '_';
	                         return name;
                         });

// A file libsndfile cannot read is reported in one line and nothing else.
TEST(AudioFileInfo, UnreadableFilesGiveOneLineErrors)
{
	TempFolder folder;
	std::string garbage = folder.File("garbage.wav");
	WriteTextFile(garbage, "this is not a RIFF file, just text\n");
	std::string empty = folder.File("empty.flac");
	WriteTextFile(empty, "");
	std::string sub = folder.File("sub/x.wav");
	WriteTextFile(sub, "x");

	for (const std::string& path :
	     {garbage, empty, folder.File("missing.ogg"), folder.Path().string() + "/sub"}) {
		std::string error;
		AudioFileInfo info = ReadAudioFileInfo(path, &error);
		EXPECT_FALSE(info.valid) << path;
		EXPECT_FALSE(error.empty()) << path;
		EXPECT_EQ(error.find('\n'), std::string::npos) << error;
		EXPECT_EQ(info.sampleRate, 0);
		// Passing no error pointer is allowed.
		EXPECT_FALSE(ReadAudioFileInfo(path, nullptr).valid);
	}
}

// The bytes of a file of that format and encoding, a second of a quiet sine.
std::string GoodBytes(const TempFolder& folder, const std::string& name, int format)
{
	const std::string path = folder.File("good/" + name);
	EXPECT_TRUE(WriteTestAudio(path, TestAudio{format, 44100, 2, 44100}));
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Noise(size_t size)
{
	std::mt19937 random(7);
	std::string bytes(size, '\0');
	for (char& byte : bytes)
		byte = char(random() & 0xFF);
	return bytes;
}

struct DamagedCase
{
	const char* name;
	std::function<std::string(const TempFolder& folder)> bytes;
	const char* line;
};

// Whatever the decoder, a file that cannot be read gives one line in the
// player's words, the same for the same fault, never the decoder's own.
TEST(AudioFileInfo, DamagedFilesAreNamedInThePlayersWords)
{
	const int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16, kFlac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
	          kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
	const std::string unknown = "damaged or not an audio file (no audio format recognised)";
	const std::string header = "damaged or not an audio file (its header cannot be read)";
	const std::string data = "damaged or not an audio file (its data cannot be decoded)";
	const std::string empty = "damaged or not an audio file (it is empty)";
	const DamagedCase cases[] = {
	    {"noise.wav", [](const TempFolder&) { return Noise(3000); }, unknown.c_str()},
	    {"noise.flac", [](const TempFolder&) { return Noise(3000); }, unknown.c_str()},
	    {"noise.ogg", [](const TempFolder&) { return Noise(3000); }, unknown.c_str()},
	    {"noise.aiff", [](const TempFolder&) { return Noise(3000); }, unknown.c_str()},
	    {"empty.wav", [](const TempFolder&) { return std::string(); }, empty.c_str()},
	    {"empty.mp3", [](const TempFolder&) { return std::string(); }, empty.c_str()},
	    {"frames.mp3", [](const TempFolder&) { return DamagedMp3Bytes(); }, data.c_str()},
	    {"fmt.wav",
	     [](const TempFolder&) { return std::string("RIFF\x24\0\0\0WAVEfmt garbage", 23); },
	     header.c_str()},
	    {"comm.aiff",
	     [](const TempFolder&) {
		     return std::string("FORM\0\0\0\x20"
		                        "AIFFCOMMgarbage",
		                        23);
	     },
	     header.c_str()},
	    {"rate.flac",
	     [=](const TempFolder& folder) {
		     std::string bytes = GoodBytes(folder, "rate.flac", kFlac);
		     bytes[20] = bytes[21] = bytes[22] = 0; // the stream's rate
		     return bytes;
	     },
	     header.c_str()},
	    {"cut.flac",
	     [=](const TempFolder& folder) {
		     return GoodBytes(folder, "cut.flac", kFlac).substr(0, 60);
	     },
	     data.c_str()},
	    {"cut.ogg",
	     [=](const TempFolder& folder) {
		     return GoodBytes(folder, "cut.ogg", kOgg).substr(0, 1000);
	     },
	     header.c_str()},
	    {"no samples.wav",
	     [=](const TempFolder& folder) {
		     std::string bytes = GoodBytes(folder, "short.wav", kWav).substr(0, 44);
		     bytes[4] = 36, bytes[5] = bytes[6] = bytes[7] = 0; // RIFF size
		     bytes[40] = bytes[41] = bytes[42] = bytes[43] = 0; // data size
		     return bytes;
	     },
	     "holds no audio (a header and no samples)"},
	};
	TempFolder folder;
	for (const DamagedCase& c : cases) {
		SCOPED_TRACE(c.name);
		const std::string path = folder.File(c.name);
		WriteTextFile(path, c.bytes(folder));
		std::string error;
		EXPECT_FALSE(ReadAudioFileInfo(path, &error).valid);
		EXPECT_EQ(c.line, error);
	}
}

// Tags are trimmed: a tag of spaces counts as absent.
TEST(AudioFileInfo, BlankTagsAreAbsent)
{
	TempFolder folder;
	std::string path = folder.File("blank.wav");
	ASSERT_TRUE(WriteTestAudio(path, TestAudio{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 441,
	                                           "  Padded  ", "   ", nullptr}));
	AudioFileInfo info = ReadAudioFileInfo(path, nullptr);
	ASSERT_TRUE(info.valid);
	EXPECT_EQ(info.title, "Padded");
	EXPECT_EQ(info.artist, "");
	EXPECT_EQ(AudioDisplayName(path, info), "Padded");
}

// The header is read from the file's first bytes at once, and what lies
// past them where it is: a WAV file whose data and title come after a large
// chunk to be skipped is read whole, with its size.
TEST(AudioFileInfo, HeaderPastTheFirstBytesIsRead)
{
	auto u32 = [](uint32_t v) {
		return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
	};
	auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
	const std::string format =
	    u16(1) + u16(1) + u32(8000) + u32(16000) + u16(2) + u16(16); // PCM, mono, 8 kHz
	const std::string junk(100000, '\0');
	const std::string data(2 * 441, '\0');
	const std::string title = "Far Title";
	const std::string name = "INAM" + u32(uint32_t(title.size() + 1)) + title + '\0' + '\0';
	const std::string list = "LIST" + u32(uint32_t(4 + name.size())) + "INFO" + name;
	const std::string body = "WAVEfmt " + u32(uint32_t(format.size())) + format + "JUNK" +
	                         u32(uint32_t(junk.size())) + junk + "data" +
	                         u32(uint32_t(data.size())) + data + list;
	TempFolder folder;
	const std::string path = folder.File("far.wav");
	WriteTextFile(path, "RIFF" + u32(uint32_t(body.size())) + body);

	std::string error;
	AudioFileInfo info = ReadAudioFileInfo(path, &error);
	ASSERT_TRUE(info.valid) << error;
	EXPECT_EQ(info.frames, 441);
	EXPECT_EQ(info.sampleRate, 8000);
	EXPECT_EQ(info.title, title);
	EXPECT_EQ(info.fileBytes, int64_t(8 + body.size()));
}

struct NameCase
{
	const char* path;
	const char* title;
	const char* artist;
	const char* fromFile;
	const char* withTags;
};

// The name from the file comes first; tags, once read, replace it.
TEST(AudioFileInfo, DisplayNames)
{
	const NameCase cases[] = {
	    {"/music/01 Intro.flac", "", "", "01 Intro", "01 Intro"},
	    {"/music/01 Intro.flac", "Intro", "", "01 Intro", "Intro"},
	    {"/music/01 Intro.flac", "Intro", "The Band", "01 Intro", "The Band - Intro"},
	    {"/music/01 Intro.flac", "", "The Band", "01 Intro", "01 Intro"},
	    {"relative/no extension", "", "", "no extension", "no extension"},
	    {"two.dots.tar.wav", "", "", "two.dots.tar", "two.dots.tar"},
	    {"/music/.hidden", "", "", ".hidden", ".hidden"},
	};
	for (const NameCase& c : cases) {
		AudioFileInfo info;
		info.valid = true;
		info.title = c.title;
		info.artist = c.artist;
		EXPECT_EQ(AudioDisplayName(c.path), c.fromFile) << c.path;
		EXPECT_EQ(AudioDisplayName(c.path, info), c.withTags) << c.path << " " << c.title;
	}
}

} // namespace

namespace {

// Files a hostile disk holds: each is refused in one line that says why,
// without blocking and without handing libsndfile what it cannot take.
TEST(AudioFileInfo, HostileFilesAreRefusedWithTheirReason)
{
	TempFolder folder;
	struct Case
	{
		const char* name;
		std::function<void(const std::string& path)> make;
		const char* reason;
	};
	const Case kCases[] = {
	    // SDL converts 8 bits of channel count: 256 would become 0.
	    {"256.wav", [](const std::string& p) { WriteWavByHand(p, 256, 48000, 100); },
	     "256 channels; at most 8 can be played"},
	    {"1024.wav", [](const std::string& p) { WriteWavByHand(p, 1024, 48000, 10); },
	     "1024 channels; at most 8 can be played"},
	    {"damaged.mp3", [](const std::string& p) { WriteTextFile(p, DamagedMp3Bytes()); },
	     "damaged or not an audio file (its data cannot be decoded)"},
	    {"pipe.wav", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
	     "not a regular file"},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.name);
		std::string path = folder.File(c.name);
		c.make(path);
		std::string error;
		std::atomic<bool> done{false};
		std::thread reader([&]() {
			EXPECT_FALSE(ReadAudioFileInfo(path, &error).valid);
			done = true;
		});
		if (!WaitUntil([&] { return done.load(); }, std::chrono::milliseconds(5000))) {
			// A reader blocked in open() on the pipe is let go by a writer.
			int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
			ADD_FAILURE() << "reading blocked";
			reader.join();
			close(fd);
			continue;
		}
		reader.join();
		EXPECT_EQ(error, c.reason);
	}
	// Eight channels still play.
	std::string eight = folder.File("8.wav");
	WriteWavByHand(eight, 8, 48000, 100);
	EXPECT_TRUE(ReadAudioFileInfo(eight, nullptr).valid);
}

// A thread swaps a named pipe in for the file between the reader's look at
// the path and its open: every read returns, with the file or with a refusal.
TEST(AudioFileInfo, PipeSwappedInByAThreadNeverBlocks)
{
	TempFolder folder;
	std::string wav = folder.File("real.wav");
	ASSERT_TRUE(WriteTestAudio(wav, TestAudio{SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
	std::string fifo = folder.File("pipe");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	std::string link = folder.File("song.wav");
	std::filesystem::create_symlink(wav, link);

	std::atomic<bool> stop{false};
	std::thread flipper([&]() {
		for (int i = 0; !stop; i++) {
			std::string next = folder.File("next");
			std::filesystem::remove(next);
			std::filesystem::create_symlink(i % 2 ? wav : fifo, next);
			std::filesystem::rename(next, link);
		}
	});
	std::atomic<int> reads{0};
	std::thread reader([&]() {
		for (int i = 0; i < 3000; i++) {
			ReadAudioFileInfo(link, nullptr);
			reads++;
		}
	});
	bool finished = WaitUntil([&] { return reads.load() == 3000; });
	stop = true;
	flipper.join();
	if (!finished) {
		// Let a reader blocked on the pipe go, then fail.
		int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
		reader.join();
		close(fd);
		FAIL() << "a read blocked on the pipe after " << reads.load() << " reads";
	}
	reader.join();
	// How many reads met the file depends on how the threads were
	// scheduled; once the link stays on the file, a read takes it.
	std::filesystem::remove(link);
	std::filesystem::create_symlink(wav, link);
	EXPECT_TRUE(ReadAudioFileInfo(link, nullptr).valid);
}

// libsndfile's Ogg reader leaks about 6 KB at each failed open of a cut Ogg
// file: a file refused once is refused again without being handed to it,
// until it changes.
TEST(AudioFileInfo, ABadFileIsNotDecodedAgainUntilItChanges)
{
	TempFolder folder;
	std::string path = folder.File("cut.ogg");
	WriteTextFile(path, TruncatedOggBytes());
	std::string first;
	ASSERT_FALSE(ReadAudioFileInfo(path, &first).valid);

	size_t before = qmtest::AllocatedBytes();
	for (int i = 0; i < 200; i++) {
		std::string error;
		EXPECT_FALSE(ReadAudioFileInfo(path, &error).valid);
		EXPECT_EQ(error, first);
	}
	// 200 leaks would be 1.1 MB.
	EXPECT_LT(qmtest::AllocatedBytes(), before + 100000);

	ASSERT_TRUE(WriteTestAudio(path, TestAudio{SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 2, 2205}));
	EXPECT_TRUE(ReadAudioFileInfo(path, nullptr).valid);
}

} // namespace
