#include "MediaLibrary.h"

#include "AudioOutput.h"
#include "AudioPlayback.h"
#include "Console.h"
#include "OutsideText.h"
#include "PlaylistLoader.h"
#include "Transport.h"

#include <cstdio>

struct MediaLibrary::Parts
{
	std::unique_ptr<AudioOutput> output = std::make_unique<AudioOutput>();
	std::unique_ptr<PlaylistLoader> loader = std::make_unique<PlaylistLoader>(stderr);
};

MediaLibrary::MediaLibrary() : fParts(std::make_unique<Parts>())
{
}

MediaLibrary::~MediaLibrary()
{
	// The loader's worker adds entries, and the first entry of a playlist is
	// loaded for playback on the output: loading ends before the output.
	StopLoading();
	CloseOutput();
}

bool MediaLibrary::OpenOutput(std::string* error)
{
	if (!fParts->output->Open(AudioOutput::Options(), error))
		return false;
	AudioOutput* output = fParts->output.get();
	// A file that cannot be played when its turn comes is named, as it is
	// when it is added.
	output->SetProblemCallback([](const std::string& problem) {
		std::fprintf(stderr, "quillmere-player: %s\n", EscapedText(problem).c_str());
	});
	// A file that ended, or went on into the next one, is seen by its
	// transport at once rather than at its next look at the position.
	output->SetEndCallback([](uint64_t) { Transport::WakeAll(); });
	Transport::SetSourceFactory([output](const std::string& path) {
		return std::unique_ptr<PlaybackSource>(new AudioPlayback(*output, path));
	});
	return true;
}

void MediaLibrary::CloseOutput()
{
	if (!fParts->output->IsOpen())
		return;
	// Playlists still playing fall back to the clock for what they load next.
	Transport::SetSourceFactory(nullptr);
	fParts->output->Close();
}

void MediaLibrary::SetProgressInPlace(bool inPlace)
{
	fParts->loader->SetProgressInPlace(inPlace);
}

void MediaLibrary::AttachTo(Console& console)
{
	PlaylistLoader* loader = fParts->loader.get();
	console.SetFileLoader(
	    [loader](const PlaylistPtr& playlist, const std::string& path, Console::FileLoadDone done) {
		    loader->Load(playlist, path, std::move(done));
	    });
}

void MediaLibrary::StopLoading()
{
	fParts->loader->Shutdown();
}
