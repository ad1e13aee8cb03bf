#include "AudioOutput.h"

#include "AudioFileInfo.h"
#include "AudioVolume.h"
#include "ErrorText.h"
#include "SndfileLock.h"

#include <SDL.h>
#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Frames decoded per read; small enough that a device buffer needs a few.
const sf_count_t kReadFrames = 1024;

bool IsDummyDriver(const std::string& driver)
{
	return driver == "dummy" || driver == "disk";
}

// Puts frames of `from` channels onto `to` channels: the same count is copied,
// mono goes to the first two (left and right), many go to mono as their mean,
// and otherwise the channels both have are copied and the rest left silent.
void MapChannels(const float* in, size_t frames, int from, float* out, int to)
{
	if (from == to) {
		std::memcpy(out, in, frames * size_t(from) * sizeof(float));
		return;
	}
	for (size_t frame = 0; frame < frames; frame++) {
		const float* source = in + frame * size_t(from);
		float* target = out + frame * size_t(to);
		if (to == 1) {
			float sum = 0.0f;
			for (int c = 0; c < from; c++)
				sum += source[c];
			target[0] = sum / float(from);
		} else if (from == 1) {
			target[0] = target[1] = source[0];
		} else {
			for (int c = 0; c < std::min(from, to); c++)
				target[c] = source[c];
		}
	}
}

} // namespace

// The decoder of one file: libsndfile's samples, converted to the device's
// rate by libsamplerate when the file has another one. Created and destroyed
// outside the output's lock; read by the audio thread and sought by Seek
// under it.
struct AudioOutput::TrackState
{
	SNDFILE* file = nullptr;
	SRC_STATE* resampler = nullptr; // NULL at the device's rate
	double ratio = 1.0;             // device frames per file frame
	int rate = 0;
	int channels = 0;
	int deviceChannels = 0;
	int64_t frames = 0; // 0 when the format does not say
	int64_t size = 0;   // bytes
	bool seekable = false;
	bool inputEnded = false;    // the file is read to its end
	bool drained = false;       // and every frame made from it handed out
	std::vector<float> decoded; // read from the file, waiting for the resampler
	size_t decodedFrames = 0, decodedAt = 0;
	std::vector<float> converted; // at the device's rate, in the file's channels
	size_t convertedFrames = 0, convertedAt = 0;

	~TrackState()
	{
		if (resampler != nullptr)
			src_delete(resampler);
		if (file != nullptr)
			sf_close(file);
	}

	double Seconds() const { return rate > 0 && frames > 0 ? double(frames) / rate : 0.0; }

	// Writes up to `count` frames in the device's channels; fewer only once
	// the track is drained.
	size_t Read(float* out, size_t count)
	{
		size_t done = 0;
		while (done < count && !drained) {
			if (convertedAt < convertedFrames) {
				const size_t n = std::min(count - done, convertedFrames - convertedAt);
				MapChannels(converted.data() + convertedAt * size_t(channels), n, channels,
				            out + done * size_t(deviceChannels), deviceChannels);
				convertedAt += n;
				done += n;
				continue;
			}
			Convert();
		}
		return done;
	}

	// Makes the next frames at the device's rate, or marks the track drained.
	void Convert()
	{
		convertedAt = convertedFrames = 0;
		if (resampler == nullptr) {
			const sf_count_t got =
			    inputEnded ? 0 : sf_readf_float(file, converted.data(), kReadFrames);
			if (got > 0)
				convertedFrames = size_t(got);
			else
				inputEnded = drained = true;
			return;
		}
		if (decodedAt >= decodedFrames && !inputEnded) {
			const sf_count_t got = sf_readf_float(file, decoded.data(), kReadFrames);
			decodedAt = 0;
			decodedFrames = got > 0 ? size_t(got) : 0;
			inputEnded = got <= 0;
		}
		SRC_DATA data = {};
		data.data_in = decoded.data() + decodedAt * size_t(channels);
		data.input_frames = long(decodedFrames - decodedAt);
		data.data_out = converted.data();
		data.output_frames = long(converted.size() / size_t(channels));
		// At the end of the file the converter gives out the frames it holds
		// back for its filter, until it has none.
		data.end_of_input = inputEnded ? 1 : 0;
		data.src_ratio = ratio;
		if (src_process(resampler, &data) != 0) {
			inputEnded = drained = true;
			return;
		}
		decodedAt += size_t(data.input_frames_used);
		convertedFrames = size_t(data.output_frames_gen);
		if (inputEnded && data.input_frames_used == 0 && data.output_frames_gen == 0)
			drained = true;
	}

	// After a seek: nothing read ahead is kept.
	void Restart()
	{
		if (resampler != nullptr)
			src_reset(resampler);
		decodedFrames = decodedAt = convertedFrames = convertedAt = 0;
		inputEnded = drained = false;
	}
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
	// and channels follow the device, and each file is converted to them.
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
		fLimiter = std::make_unique<VolumeLimiter>(have.channels, have.freq);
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

	std::vector<std::unique_ptr<TrackState>> retired;
	{
		std::lock_guard<std::mutex> lock(fLock);
		_ResetTrack(&retired);
		for (std::unique_ptr<TrackState>& track : fRetired)
			retired.push_back(std::move(track));
		fRetired.clear();
		fPaused = false;
		fDevice = 0;
		fOpen = false;
		fDriver.clear();
		fDeviceRate = 0;
		fDeviceChannels = 0;
		fLimiter.reset();
	}
	retired.clear();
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
	track->file = OpenSndfile(path, &info, error, &track->size);
	if (track->file == nullptr)
		return nullptr;
	if (info.samplerate <= 0 || info.channels <= 0) {
		SetError(error, "no sample rate or channels in the header");
		return nullptr;
	}
	// A header claiming hundreds of channels would make each read that many
	// times larger for nothing a device can play.
	if (info.channels > kMaxAudioChannels) {
		SetError(error, std::to_string(info.channels) + " channels; at most " +
		                    std::to_string(kMaxAudioChannels) + " can be played");
		return nullptr;
	}
	track->rate = info.samplerate;
	track->channels = info.channels;
	track->deviceChannels = deviceChannels;
	track->frames = (info.frames < 0 || info.frames == SF_COUNT_MAX) ? 0 : info.frames;
	track->seekable = info.seekable != 0;
	size_t convertedFrames = size_t(kReadFrames);
	if (info.samplerate != deviceRate) {
		int status = 0;
		track->resampler = src_new(SRC_SINC_MEDIUM_QUALITY, info.channels, &status);
		if (track->resampler == nullptr) {
			SetError(error, std::string("cannot convert for the device: ") + src_strerror(status));
			return nullptr;
		}
		track->ratio = double(deviceRate) / info.samplerate;
		if (src_is_valid_ratio(track->ratio) == 0) {
			SetError(error, "cannot convert " + std::to_string(info.samplerate) +
			                    " Hz to the device's " + std::to_string(deviceRate) + " Hz");
			return nullptr;
		}
		track->decoded.resize(size_t(kReadFrames) * size_t(info.channels));
		convertedFrames = size_t(std::ceil(double(kReadFrames) * track->ratio)) + 64;
	}
	track->converted.resize(convertedFrames * size_t(info.channels));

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

void AudioOutput::_ResetTrack(std::vector<std::unique_ptr<TrackState>>* retired)
{
	if (fTrack)
		retired->push_back(std::move(fTrack));
	if (fQueued)
		retired->push_back(std::move(fQueued));
	fTrackId = 0;
	fOpening.clear();
	fOpeningTrack = 0;
	fQueuedId = 0;
	fQueuedPath.clear();
	fBase = 0;
	fDelivered = 0;
	fEnded = false;
	fEndsPending.clear();
	if (fLimiter)
		fLimiter->Reset();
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

	std::vector<std::unique_ptr<TrackState>> retired;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fOpen) {
			SetError(error, "audio output is not open");
			return false;
		}
		_ResetTrack(&retired);
		fTrack = std::move(track);
		fTrackId = ++fLastTrack;
		fBase = start;
		fPaused = false;
	}
	if (error != nullptr)
		error->clear();
	return true;
}

uint64_t AudioOutput::StartInBackground(const std::string& path, double startSeconds)
{
	std::vector<std::unique_ptr<TrackState>> retired;
	uint64_t track;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fOpen || path.empty())
			return 0;
		_ResetTrack(&retired);
		track = fTrackId = ++fLastTrack;
		fOpening = path;
		fOpeningTrack = track;
		fBase = std::max(0.0, startSeconds);
		fPaused = false;
	}
	fNotify.notify_all();
	return track;
}

uint64_t AudioOutput::QueueInBackground(const std::string& path, uint64_t after)
{
	std::unique_ptr<TrackState> replaced;
	uint64_t track;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fOpen || path.empty() || after == 0 || after != fTrackId)
			return 0;
		replaced = std::move(fQueued);
		track = fQueuedId = ++fLastTrack;
		fQueuedPath = path;
	}
	fNotify.notify_all();
	return track;
}

void AudioOutput::Unqueue(uint64_t track)
{
	std::unique_ptr<TrackState> dropped;
	std::lock_guard<std::mutex> lock(fLock);
	if (track == 0 || track != fQueuedId)
		return;
	dropped = std::move(fQueued);
	fQueuedId = 0;
	fQueuedPath.clear();
	// Closed by the notifier, not under the lock.
	fRetired.push_back(std::move(dropped));
	fNotify.notify_all();
}

bool AudioOutput::OpenedFileOf(uint64_t track, OpenedFile* file) const
{
	std::lock_guard<std::mutex> lock(fLock);
	if (track == 0)
		return false;
	const TrackState* state = track == fTrackId    ? fTrack.get()
	                          : track == fQueuedId ? fQueued.get()
	                                               : nullptr;
	if (state != nullptr) {
		*file = OpenedFile();
		file->rate = state->rate;
		file->channels = state->channels;
		file->frames = state->frames;
		file->size = state->size;
		return true;
	}
	return false;
}

bool AudioOutput::IsQueued(uint64_t track) const
{
	std::lock_guard<std::mutex> lock(fLock);
	return track != 0 && track == fQueuedId;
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
	if (!opened) {
		// A file that cannot be played leaves Track() at 0 (its playback
		// goes on on its own clock), and what was queued behind it with it;
		// the host hears why (without the lock, which its report does not
		// need).
		std::vector<std::unique_ptr<TrackState>> retired;
		_ResetTrack(&retired);
		ProblemCallback report = fProblemCallback;
		lock.unlock();
		retired.clear();
		if (report)
			report(path + ": " + error);
		lock.lock();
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

// On the notifier thread, as _OpenRequested.
void AudioOutput::_OpenQueued(std::unique_lock<std::mutex>& lock)
{
	const uint64_t track = fQueuedId;
	const std::string path = fQueuedPath;
	const int deviceRate = fDeviceRate, deviceChannels = fDeviceChannels;
	fQueuedPath.clear();
	lock.unlock();
	double start = 0;
	std::unique_ptr<TrackState> opened =
	    _OpenTrack(path, &start, deviceRate, deviceChannels, nullptr);
	lock.lock();
	if (track != fQueuedId || fQuit) {
		lock.unlock();
		opened.reset();
		lock.lock();
		return;
	}
	if (!opened) {
		// Tried again, and reported, if its turn comes.
		fQueuedId = 0;
		return;
	}
	fQueued = std::move(opened);
	// The track it follows ended while it was opened: it goes on now.
	if (fEnded && fTrack)
		_FollowOn();
}

void AudioOutput::_FollowOn()
{
	fRetired.push_back(std::move(fTrack));
	fTrack = std::move(fQueued);
	fTrackId = fQueuedId;
	fQueuedId = 0;
	fQueuedPath.clear();
	fBase = 0;
	fDelivered = 0;
	fEnded = false;
}

void AudioOutput::Stop()
{
	std::vector<std::unique_ptr<TrackState>> retired;
	std::lock_guard<std::mutex> lock(fLock);
	_ResetTrack(&retired);
	// The tracks are closed as the lock is released: the scope's end
	// destroys `retired` after `lock`.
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
	fTrack->Restart();
	fBase = target;
	fDelivered = 0;
	fEnded = false;
	fEndsPending.clear();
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
	return fTrackId;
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
	size_t channels = 0;
	size_t frames = 0;
	bool ended = false;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fLimiter)
			return;
		channels = size_t(fDeviceChannels);
		// The device was opened for float samples, so the buffer holds whole frames.
		frames = samples / channels;
		if (fPaused) {
			// The last frames that played before the pause, which the
			// limiter still holds, and exact silence after them.
			if (fLimiter->Drain(out, frames) == 0)
				return;
		}
		size_t filled = 0;
		while (!fPaused && fTrack && !fEnded && filled < frames) {
			const size_t got = fTrack->Read(out + filled * channels, frames - filled);
			filled += got;
			fDelivered += got;
			if (!fTrack->drained)
				continue;
			fEndsPending.push_back(fTrackId);
			ended = true;
			// A queued track's first frame follows the last one's.
			if (fQueued)
				_FollowOn();
			else
				fEnded = true;
		}
		// The rest stays silent; it still goes through the limiter, which
		// gives out the frames it held back.
		if (!fPaused)
			fLimiter->Process(out, frames, fVolume);
		tap = fTap;
	}
	if (ended)
		fNotify.notify_all();
	if (tap && frames > 0)
		(*tap)(out, frames * channels, int(channels));
}

void AudioOutput::_NotifierLoop()
{
	std::unique_lock<std::mutex> lock(fLock);
	for (;;) {
		fNotify.wait(lock, [this] {
			return fQuit || !fEndsPending.empty() || !fOpening.empty() || !fQueuedPath.empty() ||
			       !fRetired.empty();
		});
		if (fQuit)
			return;
		if (!fRetired.empty()) {
			std::vector<std::unique_ptr<TrackState>> retired;
			retired.swap(fRetired);
			lock.unlock();
			retired.clear();
			lock.lock();
			continue;
		}
		if (!fOpening.empty()) {
			_OpenRequested(lock);
			continue;
		}
		if (!fQueuedPath.empty()) {
			_OpenQueued(lock);
			continue;
		}
		const uint64_t track = fEndsPending.front();
		fEndsPending.erase(fEndsPending.begin());
		if (!fEndCallback)
			continue;
		EndCallback callback = fEndCallback;
		lock.unlock();
		callback(track);
		lock.lock();
	}
}
