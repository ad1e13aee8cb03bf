#include "MediaLibrary.h"

#include "AudioOutput.h"
#include "AudioPlayback.h"
#include "Console.h"
#include "PlaylistLoader.h"
#include "Transport.h"

MediaLibrary::MediaLibrary()
    : fOutput(std::make_unique<AudioOutput>()), fLoader(std::make_unique<PlaylistLoader>(stderr))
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
	if (!fOutput->Open(AudioOutput::Options(), error))
		return false;
	AudioOutput* output = fOutput.get();
	Transport::SetSourceFactory([output](const std::string& path) {
		return std::unique_ptr<PlaybackSource>(new AudioPlayback(*output, path));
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
	PlaylistLoader* loader = fLoader.get();
	console.SetFileLoader(
	    [loader](const PlaylistPtr& playlist, const std::string& path, Console::FileLoadDone done) {
		    loader->Load(playlist, path, std::move(done));
	    });
}

void MediaLibrary::StopLoading()
{
	fLoader->Shutdown();
}
