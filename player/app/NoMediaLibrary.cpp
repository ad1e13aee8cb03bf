// The media library's use in a build without it (the 32-bit one): there is
// no audio output, and the console keeps answering `add` with the reason.

#include "MediaLibrary.h"

struct MediaLibrary::Parts
{
};

MediaLibrary::MediaLibrary() = default;

MediaLibrary::~MediaLibrary() = default;

bool MediaLibrary::OpenOutput(std::string* error)
{
	*error = "this build has no audio output";
	return false;
}

void MediaLibrary::CloseOutput()
{
}

void MediaLibrary::SetProgressInPlace(bool inPlace)
{
}

void MediaLibrary::AttachTo(Console& console)
{
}

void MediaLibrary::StopLoading()
{
}
