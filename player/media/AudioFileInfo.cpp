#include "AudioFileInfo.h"

#include "ErrorText.h"
#include "SndfileLock.h"

#include <sndfile.h>

#include <filesystem>

namespace {

std::string Trimmed(const char* text)
{
	if (text == nullptr)
		return std::string();
	std::string s(text);
	const char* space = " \t\r\n";
	size_t first = s.find_first_not_of(space);
	if (first == std::string::npos)
		return std::string();
	size_t last = s.find_last_not_of(space);
	return s.substr(first, last - first + 1);
}

std::string FormatName(int format)
{
	SF_FORMAT_INFO formatInfo = {};
	formatInfo.format = format;
	if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &formatInfo, sizeof(formatInfo)) != 0 ||
	    formatInfo.name == nullptr)
		return std::string();
	return formatInfo.name;
}

} // namespace

double AudioFileInfo::Seconds() const
{
	if (sampleRate <= 0 || frames <= 0)
		return 0.0;
	return static_cast<double>(frames) / sampleRate;
}

AudioFileInfo ReadAudioFileInfo(const std::string& path, std::string* error)
{
	AudioFileInfo info;
	SF_INFO sfInfo = {};
	// Closed (sf_close) before the source goes.
	SndfileHeadSource source;
	SNDFILE* file = OpenSndfileHeader(path, &sfInfo, error, &source);
	if (file == nullptr)
		return info;
	info.fileBytes = source.FileSize();

	if (sfInfo.samplerate <= 0 || sfInfo.channels <= 0) {
		sf_close(file);
		SetError(error, "no sample rate or channels in the header");
		return info;
	}
	if (sfInfo.channels > kMaxAudioChannels) {
		sf_close(file);
		SetError(error, std::to_string(sfInfo.channels) + " channels; at most " +
		                    std::to_string(kMaxAudioChannels) + " can be played");
		return info;
	}

	// A header with no samples after it: an entry for it would last no
	// time and play nothing.
	if (sfInfo.frames == 0) {
		sf_close(file);
		SetError(error, "holds no audio (a header and no samples)");
		return info;
	}

	info.valid = true;
	info.sampleRate = sfInfo.samplerate;
	// Streams whose length the header does not give report the largest count.
	info.frames = (sfInfo.frames < 0 || sfInfo.frames == SF_COUNT_MAX) ? 0 : sfInfo.frames;
	info.channels = sfInfo.channels;
	info.format = sfInfo.format;
	info.formatName = FormatName(sfInfo.format & SF_FORMAT_TYPEMASK);
	info.encodingName = FormatName(sfInfo.format & SF_FORMAT_SUBMASK);
	info.title = Trimmed(sf_get_string(file, SF_STR_TITLE));
	info.artist = Trimmed(sf_get_string(file, SF_STR_ARTIST));
	sf_close(file);
	if (error != nullptr)
		error->clear();
	return info;
}

std::string AudioDisplayName(const std::string& path)
{
	std::filesystem::path p(path);
	std::string stem = p.stem().string();
	if (stem.empty())
		stem = p.filename().string();
	return stem.empty() ? path : stem;
}

std::string AudioDisplayName(const std::string& path, const AudioFileInfo& info)
{
	if (!info.title.empty() && !info.artist.empty())
		return info.artist + " - " + info.title;
	if (!info.title.empty())
		return info.title;
	return AudioDisplayName(path);
}
