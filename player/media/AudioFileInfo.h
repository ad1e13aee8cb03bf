#ifndef QUILLMERE_MEDIA_AUDIO_FILE_INFO_H
#define QUILLMERE_MEDIA_AUDIO_FILE_INFO_H

#include <cstdint>
#include <string>

// What libsndfile tells about one audio file without decoding it.
struct AudioFileInfo
{
	bool valid = false; // false when the file could not be read
	int sampleRate = 0; // frames per second
	int64_t frames = 0; // frames per channel; 0 when the format does not say
	int channels = 0;
	int format = 0;           // libsndfile's SF_FORMAT_* value (container | encoding)
	std::string formatName;   // container as libsndfile names it, "WAV (Microsoft)"
	std::string encodingName; // encoding as libsndfile names it, "Signed 16 bit PCM"
	std::string title;        // tag, trimmed; empty when absent
	std::string artist;       // tag, trimmed; empty when absent
	int64_t fileBytes = 0;    // the file's size when it was read

	// Length in seconds: frames divided by the rate (0 when either is unknown).
	double Seconds() const;
};

// The most channels a file may have: what an audio output takes (SDL converts
// up to 8). A header claiming more is refused rather than narrowed.
const int kMaxAudioChannels = 8;

// Opens the file with libsndfile (OpenSndfile) and reads its header and its title and artist
// tags. Does not decode. On failure returns a record with valid == false and,
// when error is given, sets it to one line saying why ("Format not recognised").
// A file with more than kMaxAudioChannels channels is refused.
// Safe to call from any thread.
AudioFileInfo ReadAudioFileInfo(const std::string& path, std::string* error);

// The name a playlist shows for a file before its tags are known: the file
// name without folder and extension ("/music/01 Intro.flac" gives "01 Intro").
std::string AudioDisplayName(const std::string& path);

// The name once the tags are read: "Artist - Title" when both are set, the
// title alone when only it is set, otherwise the name from the file name.
std::string AudioDisplayName(const std::string& path, const AudioFileInfo& info);

#endif
