/*
 * Reads audio files into playlist entry specs and connects playback to an audio output. While the
 * output is open, a source factory registered with Transport builds an AudioPlayback on it for
 * each entry it is given; closing the output removes that factory first. Scan uses no member
 * state, and AttachTo wraps it for the console.
 */
#include "MediaLibrary.h"

#include "AudioFileInfo.h"
#include "AudioOutput.h"
#include "AudioPaths.h"
#include "AudioPlayback.h"
#include "Console.h"
#include "Transport.h"

#include <sys/stat.h>

#include <limits>

MediaLibrary::MediaLibrary() : fOutput(std::make_unique<AudioOutput>())
{
}

MediaLibrary::~MediaLibrary()
{
	CloseOutput();
}

bool MediaLibrary::OpenOutput(std::string* error)
{
	if (!fOutput->Open(AudioOutput::Options(), error))
		return false;
	AudioOutput* output = fOutput.get();
	// The lambda keeps a plain pointer to the output, so the factory must not outlive it.
	Transport::SetSourceFactory([output](const PlaylistEntry& entry) {
		return std::unique_ptr<PlaybackSource>(new AudioPlayback(*output, entry.path));
	});
	return true;
}

void MediaLibrary::CloseOutput()
{
	if (!fOutput->IsOpen())
		return;
	// Playlists still playing fall back to the clock for what they load next.
	Transport::SetSourceFactory(nullptr);
	fOutput->Close();
}

void MediaLibrary::AttachTo(Console& console)
{
	console.SetPathScanner([](const std::string& path, std::vector<PlaylistEntrySpec>* entries,
	                          std::string* problems) {
		std::vector<std::string> lines;
		bool found = Scan(path, entries, &lines);
		// A path that yields neither entries nor problems still needs a line saying why it failed.
		if (!found && lines.empty())
			lines.push_back(path + ": no audio files");
		for (const std::string& line : lines)
			*problems += line + "\n";
		return found;
	});
}

bool MediaLibrary::Scan(const std::string& path, std::vector<PlaylistEntrySpec>* entries,
                        std::vector<std::string>* problems)
{
	AudioPaths paths = CollectAudioPaths({path});
	problems->insert(problems->end(), paths.problems.begin(), paths.problems.end());
	for (const std::string& file : paths.files) {
		std::string error;
		AudioFileInfo info = ReadAudioFileInfo(file, &error);
		if (!info.valid) {
			problems->push_back(file + ": " + error);
			// An unreadable file costs only its own entry; the scan goes on.
			continue;
		}
		PlaylistEntrySpec spec;
		spec.path = file;
		spec.name = AudioDisplayName(file, info);
		spec.rate = float(info.sampleRate);
		// The host's frame count is 32 bits wide.
		spec.frameCount =
		    uint32(std::min<int64_t>(info.frames, std::numeric_limits<uint32>::max()));
		spec.channels = info.channels;
		struct stat status;
		if (::stat(file.c_str(), &status) == 0)
			spec.size = status.st_size;
		spec.isFile = true;
		entries->push_back(spec);
	}
	// Entries already in the vector count too, so pass an empty one to learn whether this path
	// gave any.
	return !entries->empty();
}
