#include "AudioOutput.h"

#include "AudioFileInfo.h"
#include "AudioVolume.h"
#include "ErrorText.h"
#include "SndfileLock.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Frames decoded per read; small enough that a device buffer needs a few.
const sf_count_t kReadFrames = 1024;

bool IsDummyDriver(const std::string& driver)
{
	return driver == "dummy" || driver == "disk";
}

} // namespace

// The decoder of the current file. Created and destroyed outside the lock;
// used by the audio thread and by Seek under it.
struct AudioOutput::TrackState
{
	SNDFILE* file = nullptr;
	SDL_AudioStream* stream = nullptr;
	int rate = 0;
	int channels = 0;
	int64_t frames = 0; // 0 when the format does not say
	bool seekable = false;
	bool drained = false; // the file is read to its end and the stream flushed
	std::vector<float> buffer;

	~TrackState()
	{
		if (stream != nullptr)
			SDL_FreeAudioStream(stream);
		if (file != nullptr)
			sf_close(file);
	}

	double Seconds() const { return rate > 0 && frames > 0 ? double(frames) / rate : 0.0; }
};

AudioOutput::AudioOutput() = default;

AudioOutput::~AudioOutput()
{
	Close();
}

bool AudioOutput::Open(const Options& options, std::string* error)
{
	if (IsOpen())
		return true;

	// SDL's audio subsystem brings up its event subsystem, which would turn
	// Ctrl-C into an event nobody reads; the player wants the signal itself.
	// At default priority the hint yields to an environment setting.
	SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_DEFAULT);
	if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
		SetError(error, OneLine(std::string("no audio output: ") + SDL_GetError()));
		return false;
	}
	const char* current = SDL_GetCurrentAudioDriver();
	std::string driver = current != nullptr ? current : "";
	if (IsDummyDriver(driver) && !options.allowDummyDriver) {
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		SetError(error,
		         "no audio output device: SDL audio driver \"" + driver + "\" has no sound output");
		return false;
	}

	SDL_AudioSpec want = {};
	want.freq = options.rate > 0 ? options.rate : 48000;
	want.format = AUDIO_F32SYS;
	want.channels = static_cast<Uint8>(std::clamp(options.channels, 1, 8));
	want.samples = static_cast<Uint16>(std::clamp(options.bufferFrames, 64, 16384));
	want.callback = &AudioOutput::_AudioCallback;
	want.userdata = this;
	SDL_AudioSpec have = {};
	// The format stays float (SDL converts for the hardware if it must); rate
	// and channels follow the device, and each file's stream converts to them.
	SDL_AudioDeviceID device =
	    SDL_OpenAudioDevice(nullptr, 0, &want, &have,
	                        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
	if (device == 0) {
		SetError(error, OneLine(std::string("no audio output device: ") + SDL_GetError()));
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		return false;
	}

	{
		std::lock_guard<std::mutex> lock(fLock);
		fDevice = device;
		fOpen = true;
		fDriver = driver;
		fDeviceRate = have.freq;
		fDeviceChannels = have.channels;
		fQuit = false;
		fCallbacks = 0;
	}
	fNotifier = std::thread(&AudioOutput::_NotifierLoop, this);
	SDL_PauseAudioDevice(device, 0);
	return true;
}

void AudioOutput::Close()
{
	uint32_t device;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fOpen)
			return;
		device = fDevice;
	}
	// Waits for SDL's audio thread to end; it may be waiting for fLock, so the
	// lock is not held here.
	SDL_CloseAudioDevice(device);
	{
		std::lock_guard<std::mutex> lock(fLock);
		fQuit = true;
	}
	fNotify.notify_all();
	if (fNotifier.joinable())
		fNotifier.join();

	std::unique_ptr<TrackState> track;
	{
		std::lock_guard<std::mutex> lock(fLock);
		track = std::move(fTrack);
		fTrackId++;
		fOpening.clear();
		fOpeningTrack = 0;
		fEnded = false;
		fEndPending = false;
		fPaused = false;
		fDevice = 0;
		fOpen = false;
		fDriver.clear();
		fDeviceRate = 0;
		fDeviceChannels = 0;
	}
	track.reset();
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOutput::IsOpen() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fOpen;
}

std::string AudioOutput::DriverName() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fDriver;
}

int AudioOutput::DeviceRate() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fDeviceRate;
}

int AudioOutput::DeviceChannels() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fDeviceChannels;
}

void AudioOutput::SetEndCallback(EndCallback callback)
{
	std::lock_guard<std::mutex> lock(fLock);
	fEndCallback = std::move(callback);
}

void AudioOutput::SetProblemCallback(ProblemCallback callback)
{
	std::lock_guard<std::mutex> lock(fLock);
	fProblemCallback = std::move(callback);
}

void AudioOutput::SetSampleTap(SampleTap tap)
{
	std::shared_ptr<const SampleTap> shared;
	if (tap)
		shared = std::make_shared<const SampleTap>(std::move(tap));
	std::lock_guard<std::mutex> lock(fLock);
	fTap = std::move(shared);
}

std::unique_ptr<AudioOutput::TrackState> AudioOutput::_OpenTrack(const std::string& path,
                                                                 double* startSeconds,
                                                                 int deviceRate, int deviceChannels,
                                                                 std::string* error)
{
	auto track = std::make_unique<TrackState>();
	SF_INFO info = {};
	track->file = OpenSndfile(path, &info, error);
	if (track->file == nullptr)
		return nullptr;
	if (info.samplerate <= 0 || info.channels <= 0) {
		SetError(error, "no sample rate or channels in the header");
		return nullptr;
	}
	// SDL's converter takes the channel count in 8 bits and at most 8
	// channels: a header claiming 256 would become 0 and divide by it.
	if (info.channels > kMaxAudioChannels) {
		SetError(error, std::to_string(info.channels) + " channels; at most " +
		                    std::to_string(kMaxAudioChannels) + " can be played");
		return nullptr;
	}
	track->rate = info.samplerate;
	track->channels = info.channels;
	track->frames = (info.frames < 0 || info.frames == SF_COUNT_MAX) ? 0 : info.frames;
	track->seekable = info.seekable != 0;
	track->buffer.resize(static_cast<size_t>(kReadFrames) * info.channels);
	track->stream =
	    SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(info.channels), info.samplerate,
	                       AUDIO_F32SYS, static_cast<Uint8>(deviceChannels), deviceRate);
	if (track->stream == nullptr) {
		SetError(error, OneLine(std::string("cannot convert for the device: ") + SDL_GetError()));
		return nullptr;
	}

	double start = std::max(0.0, *startSeconds);
	if (track->Seconds() > 0)
		start = std::min(start, track->Seconds());
	if (start > 0 && track->seekable) {
		sf_count_t frame = static_cast<sf_count_t>(start * track->rate);
		if (sf_seek(track->file, frame, SEEK_SET) < 0)
			start = 0;
	} else {
		start = 0;
	}
	*startSeconds = start;
	return track;
}

bool AudioOutput::Start(const std::string& path, double startSeconds, std::string* error)
{
	int deviceRate;
	int deviceChannels;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fOpen) {
			SetError(error, "audio output is not open");
			return false;
		}
		deviceRate = fDeviceRate;
		deviceChannels = fDeviceChannels;
	}

	double start = startSeconds;
	std::unique_ptr<TrackState> track = _OpenTrack(path, &start, deviceRate, deviceChannels, error);
	if (!track)
		return false;

	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fOpen) {
			SetError(error, "audio output is not open");
			return false;
		}
		std::swap(fTrack, track);
		fTrackId++;
		fOpening.clear();
		fBase = start;
		fDelivered = 0;
		fPaused = false;
		fEnded = false;
		fEndPending = false;
	}
	if (error != nullptr)
		error->clear();
	return true;
}

uint64_t AudioOutput::StartInBackground(const std::string& path, double startSeconds)
{
	std::unique_ptr<TrackState> replaced;
	uint64_t track;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fOpen || path.empty())
			return 0;
		replaced = std::move(fTrack);
		track = ++fTrackId;
		fOpening = path;
		fOpeningTrack = track;
		fBase = std::max(0.0, startSeconds);
		fDelivered = 0;
		fPaused = false;
		fEnded = false;
		fEndPending = false;
	}
	fNotify.notify_all();
	return track;
}

// On the notifier thread, with fLock held through lock; unlocks it while the
// file is opened.
void AudioOutput::_OpenRequested(std::unique_lock<std::mutex>& lock)
{
	const uint64_t track = fOpeningTrack;
	const std::string path = fOpening;
	double start = fBase;
	const int deviceRate = fDeviceRate, deviceChannels = fDeviceChannels;
	fOpening.clear();
	lock.unlock();
	std::string error;
	std::unique_ptr<TrackState> opened =
	    _OpenTrack(path, &start, deviceRate, deviceChannels, &error);
	lock.lock();
	if (track != fTrackId || fOpeningTrack != track || fQuit) {
		// Started, stopped or closed meanwhile: the file is not wanted.
		lock.unlock();
		opened.reset();
		lock.lock();
		return;
	}
	fOpeningTrack = 0;
	// A file that cannot be played leaves Track() at 0: its playback goes on
	// on its own clock, and the host hears why (without the lock, which its
	// report does not need).
	if (!opened) {
		ProblemCallback report = fProblemCallback;
		if (report) {
			lock.unlock();
			report(path + ": " + error);
			lock.lock();
		}
		return;
	}
	// A seek while the file was opened moved fBase.
	if (fBase != start && opened->seekable) {
		double target = fBase;
		if (opened->Seconds() > 0)
			target = std::min(target, opened->Seconds());
		if (sf_seek(opened->file, static_cast<sf_count_t>(target * opened->rate), SEEK_SET) >= 0)
			start = target;
	}
	fTrack = std::move(opened);
	fBase = start;
	fDelivered = 0;
}

void AudioOutput::Stop()
{
	std::unique_ptr<TrackState> track;
	{
		std::lock_guard<std::mutex> lock(fLock);
		track = std::move(fTrack);
		fTrackId++;
		fOpening.clear();
		fOpeningTrack = 0;
		fBase = 0;
		fDelivered = 0;
		fEnded = false;
		fEndPending = false;
	}
}

void AudioOutput::Pause()
{
	std::lock_guard<std::mutex> lock(fLock);
	fPaused = true;
}

void AudioOutput::Resume()
{
	std::lock_guard<std::mutex> lock(fLock);
	fPaused = false;
}

bool AudioOutput::IsPaused() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fPaused;
}

bool AudioOutput::Seek(double seconds)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (!fTrack && _IsOpening()) {
		// Taken when the file is open.
		fBase = std::max(0.0, seconds);
		return true;
	}
	if (!fTrack || !fTrack->seekable)
		return false;
	double target = std::max(0.0, seconds);
	if (fTrack->Seconds() > 0)
		target = std::min(target, fTrack->Seconds());
	sf_count_t frame = static_cast<sf_count_t>(target * fTrack->rate);
	if (sf_seek(fTrack->file, frame, SEEK_SET) < 0)
		return false;
	SDL_AudioStreamClear(fTrack->stream);
	fTrack->drained = false;
	fBase = target;
	fDelivered = 0;
	fEnded = false;
	fEndPending = false;
	return true;
}

void AudioOutput::SetVolume(float volume)
{
	std::lock_guard<std::mutex> lock(fLock);
	fVolume = ClampVolume(volume);
}

float AudioOutput::Volume() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fVolume;
}

double AudioOutput::Position() const
{
	std::lock_guard<std::mutex> lock(fLock);
	if (!fTrack)
		return _IsOpening() ? fBase : 0.0;
	double length = fTrack->Seconds();
	double position = fBase + (fDeviceRate > 0 ? double(fDelivered) / fDeviceRate : 0.0);
	if (fEnded && length > 0)
		return length;
	return length > 0 ? std::min(position, length) : position;
}

double AudioOutput::Duration() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fTrack ? fTrack->Seconds() : 0.0;
}

bool AudioOutput::HasEnded() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fEnded;
}

bool AudioOutput::HasTrack() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fTrack != nullptr;
}

uint64_t AudioOutput::Track() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fTrack || _IsOpening() ? fTrackId : 0;
}

bool AudioOutput::_IsOpening() const
{
	return fOpeningTrack != 0 && fOpeningTrack == fTrackId;
}

uint64_t AudioOutput::DeviceCallbacks() const
{
	return fCallbacks.load();
}

void AudioOutput::_AudioCallback(void* output, uint8_t* stream, int length)
{
	auto self = static_cast<AudioOutput*>(output);
	// Silence unless a playing file fills the buffer.
	std::memset(stream, 0, size_t(length));
	self->_Fill(reinterpret_cast<float*>(stream), size_t(length) / sizeof(float));
	self->fCallbacks++;
}

void AudioOutput::_Fill(float* out, size_t samples)
{
	std::shared_ptr<const SampleTap> tap;
	size_t delivered = 0; // floats written
	size_t channels = 0;
	bool ended = false;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fTrack || fPaused || fEnded)
			return;
		channels = size_t(fDeviceChannels);
		// The device was opened for float samples, so the buffer holds whole frames.
		const size_t wanted = samples - samples % channels;
		const size_t frameBytes = channels * sizeof(float);
		TrackState& track = *fTrack;
		while (delivered < wanted) {
			int available = SDL_AudioStreamAvailable(track.stream);
			size_t bytes = std::min(size_t(available), (wanted - delivered) * sizeof(float));
			bytes -= bytes % frameBytes;
			if (bytes > 0) {
				int got = SDL_AudioStreamGet(track.stream, out + delivered, int(bytes));
				if (got <= 0)
					break;
				delivered += size_t(got) / sizeof(float);
				continue;
			}
			if (track.drained)
				break;
			sf_count_t read = sf_readf_float(track.file, track.buffer.data(), kReadFrames);
			if (read > 0) {
				int putBytes = int(read * track.channels * sf_count_t(sizeof(float)));
				if (SDL_AudioStreamPut(track.stream, track.buffer.data(), putBytes) != 0)
					track.drained = true;
			} else {
				// The resampler holds back a few frames until told the input ended.
				SDL_AudioStreamFlush(track.stream);
				track.drained = true;
			}
		}
		fDelivered += delivered / channels;
		ApplyVolume(out, delivered, fVolume);
		if (track.drained && SDL_AudioStreamAvailable(track.stream) < int(frameBytes)) {
			fEnded = true;
			fEndPending = true;
			fEndTrack = fTrackId;
			ended = true;
		}
		tap = fTap;
	}
	if (ended)
		fNotify.notify_all();
	if (tap && delivered > 0)
		(*tap)(out, delivered, int(channels));
}

void AudioOutput::_NotifierLoop()
{
	std::unique_lock<std::mutex> lock(fLock);
	for (;;) {
		fNotify.wait(lock, [this] { return fQuit || fEndPending || !fOpening.empty(); });
		if (fQuit)
			return;
		if (!fOpening.empty()) {
			_OpenRequested(lock);
			continue;
		}
		fEndPending = false;
		uint64_t track = fEndTrack;
		// A Start, Seek or Stop since the end makes it stale.
		if (!fEnded || track != fTrackId || !fEndCallback)
			continue;
		EndCallback callback = fEndCallback;
		lock.unlock();
		callback(track);
		lock.lock();
	}
}
