/*
 * Records into a fixed-length clip, either from an SDL capture device or from a file that plays
 * the part of a microphone. With a device, SDL's audio thread writes the samples and publishes a
 * running count. With a file nothing runs in the background: asking for samples, position or
 * recording state first copies in whatever the engine clock says is due. One recording exists at a
 * time, held in gRec, and starting another ends it. A finished recording stays in gRec until it is
 * ended or replaced, while callers keep their clip through shared ownership.
 */
#include "engine/audio/microphone.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/audio/pcm_convert.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

// ---- MicrophoneClip ----

MicrophoneClip::MicrophoneClip(int frequencyHz, size_t lengthSamples)
    : frequency_(frequencyHz), length_(lengthSamples), data_(lengthSamples, 0.0f) {}

std::vector<float> MicrophoneClip::samples() const {
    // Has to come before mutex_ is taken: catchUp() locks gMicMutex and may call write(), which
    // locks mutex_. The order is gMicMutex first, then mutex_.
    catchUp(this);
    std::lock_guard lock(mutex_);
    return data_;
}

// The size of `out` decides how many samples are copied, and reading wraps at the clip's end: with
// length 16000 and offset 15999, the second sample comes from index 0.
void MicrophoneClip::getData(std::vector<float>& out, size_t offset) const {
    catchUp(this);
    std::lock_guard lock(mutex_);
    if (length_ == 0) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    for (size_t i = 0; i < out.size(); ++i) out[i] = data_[(offset + i) % length_];
}

// `at` may be any position, as the index wraps, but the clip must not have zero length. The lock
// keeps readers from seeing a half-written block.
void MicrophoneClip::write(size_t at, const float* data, size_t n) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < n; ++i) {
        // Devices may deliver slightly out-of-range floats; the clip promises -1..1.
        data_[(at + i) % length_] = std::clamp(data[i], -1.0f, 1.0f);
    }
}

// ---- recording state ----

struct MicrophoneState {
    std::shared_ptr<MicrophoneClip> clip;
    bool loop = false;
    size_t length = 0;
    // SDL capture: the audio thread counts delivered samples.
    SDL_AudioDeviceID device = 0;
    // A running total that is not wrapped; the place in the clip is this modulo length. `filled`
    // is the same count for a file.
    std::atomic<uint64_t> written{0};
    // Set once a recording that does not loop has filled its clip.
    std::atomic<bool> full{false};
    // File-fed: samples already at the recording rate, played from startRealtime on.
    bool fromFile = false;
    std::vector<float> file;
    double startRealtime = 0;
    uint64_t filled = 0;
};

namespace {

// Guards gRec and the file settings: a clip may be read on another thread while recording.
std::recursive_mutex gMicMutex;
std::unique_ptr<MicrophoneState> gRec;
std::string gFilePath;  // empty: the SDL devices
int gFileRawRate = 16000;
bool gSdlAudioUp = false;

bool sdlAudio() {
    if (!gSdlAudioUp) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            SDL_ClearError();
            return false;
        }
        // Set on success alone, so a failed start of SDL audio is tried again at the next call.
        gSdlAudioUp = true;
    }
    return true;
}

// The dummy driver lists a capture device that hears nothing: no microphone.
bool placeholderDriver() {
    const char* d = SDL_GetCurrentAudioDriver();
    // A null name means no audio driver is running, which also counts as no microphone.
    return !d || std::strcmp(d, "dummy") == 0;
}

bool endsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool readAll(const std::string& path, std::vector<uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    // fread() returns 0 both at the end of the file and on an error; ferror() tells them apart.
    // After an error `out` may hold part of the file.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Reads the file microphone as mono floats at `rateHz` (its own rate if 0); returns its rate.
int loadMicFile(int rateHz, std::vector<float>* out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readAll(gFilePath, bytes)) {
        error = gFilePath + ": cannot read";
        return 0;
    }
    // Without a RIFF header the bytes are taken as raw mono at gFileRawRate: 16-bit little-endian,
    // or 32-bit float if the name ends in .f32.
    SDL_AudioFormat format = AUDIO_S16LSB;
    int channels = 1, srcRate = gFileRawRate;
    const uint8_t* pcm = bytes.data();
    size_t pcmBytes = bytes.size();
    Uint8* wav = nullptr;
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        SDL_AudioSpec spec;
        Uint32 len = 0;
        if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, &spec, &wav,
                            &len)) {
            error = gFilePath + ": bad WAV data: " + SDL_GetError();
            SDL_ClearError();
            return 0;
        }
        format = spec.format;
        channels = spec.channels;
        srcRate = spec.freq;
        pcm = wav;
        pcmBytes = len;
    } else if (endsWith(gFilePath, ".f32")) {
        format = AUDIO_F32LSB;
    }
    bool ok = true;
    if (out)
        ok = convertToMonoFloat(format, channels, srcRate, rateHz ? rateHz : srcRate, pcm, pcmBytes,
                                *out, error);
    // Freed after the conversion, because pcm points into this buffer for a WAV file.
    if (wav) SDL_FreeWAV(wav);
    return ok ? srcRate : 0;
}

// Runs on SDL's audio thread. It must not take gMicMutex: end() holds that while closing the
// device, and closing waits for a running callback, so both would hang.
void SDLCALL captureCallback(void* user, Uint8* stream, int len) {
    auto* rec = static_cast<MicrophoneState*>(user);
    const auto* samples = reinterpret_cast<const float*>(stream);
    size_t n = size_t(len) / sizeof(float);
    const uint64_t at = rec->written.load(std::memory_order_relaxed);
    if (!rec->loop) {
        if (at >= rec->length) {
            rec->full.store(true, std::memory_order_release);
            return;
        }
        // Cuts the last block to fit: with length 16000 and 15360 written, a block of 1024 gives
        // 640 samples and the clip is full.
        n = std::min<size_t>(n, size_t(rec->length - at));
    }
    rec->clip->write(size_t(at % rec->length), samples, n);
    // Stored after the samples are written, and paired with the acquire in delivered(), so a
    // reader who sees the count also finds the samples.
    rec->written.store(at + n, std::memory_order_release);
    if (!rec->loop && at + n >= rec->length) rec->full.store(true, std::memory_order_release);
}

// Brings the file-fed recording up to the engine clock.
void advanceFile(MicrophoneState& rec) {
    const double elapsed = std::max(0.0, Time::realtime() - rec.startRealtime);
    // The small addition keeps a product that rounding left just under a whole number from losing
    // a sample.
    uint64_t target = uint64_t(std::floor(elapsed * rec.clip->frequency() + 1e-6));
    if (!rec.loop) target = std::min<uint64_t>(target, rec.length);
    if (target <= rec.filled) return;
    // After a long jump only the last clip length of samples survives the wrap-round.
    uint64_t from = std::max<uint64_t>(rec.filled, target > rec.length ? target - rec.length : 0);
    // Example: a looping 1 s clip at 16000 Hz with 8000 filled, read at 3.5 s, has target 56000.
    // `from` becomes 40000, and 16000 samples are written starting at index 40000 % 16000 = 8000.
    // Beyond the end of the file the samples are silence, as the file does not repeat.
    std::vector<float> chunk;
    chunk.reserve(size_t(target - from));
    for (uint64_t k = from; k < target; ++k)
        chunk.push_back(k < rec.file.size() ? rec.file[size_t(k)] : 0.0f);
    rec.clip->write(size_t(from % rec.length), chunk.data(), chunk.size());
    rec.filled = target;
}

uint64_t delivered(MicrophoneState& rec) {
    if (rec.fromFile) {
        advanceFile(rec);
        return rec.filled;
    }
    return rec.written.load(std::memory_order_acquire);
}

void stopRecording() {
    if (!gRec) return;
    // The callback holds a plain pointer to *gRec, so the device must be closed before the state
    // is freed.
    if (gRec->device) SDL_CloseAudioDevice(gRec->device);
    gRec.reset();
}

}  // namespace

// ---- Microphone ----

void MicrophoneClip::catchUp(const MicrophoneClip* clip) {
    std::lock_guard lock(gMicMutex);
    // Clips from earlier recordings, and those fed by a device, are left as they are.
    if (gRec && gRec->fromFile && gRec->clip.get() == clip) advanceFile(*gRec);
}

std::string Microphone::fileDeviceName() {
    std::lock_guard lock(gMicMutex);
    const size_t slash = gFilePath.find_last_of('/');
    return "File microphone (" +
           (slash == std::string::npos ? gFilePath : gFilePath.substr(slash + 1)) + ")";
}

std::vector<std::string> Microphone::devices() {
    std::lock_guard lock(gMicMutex);
    if (!gFilePath.empty()) return {fileDeviceName()};
    std::vector<std::string> names;
    if (!sdlAudio()) return names;
    if (!placeholderDriver()) {
        const int n = SDL_GetNumAudioDevices(1);
        for (int i = 0; i < n; ++i)
            if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
    }
    // Asking a driver without a server (no PulseAudio here) leaves an error text behind.
    SDL_ClearError();
    return names;
}

void Microphone::getDeviceCaps(const std::string& device, int& minFreqHz, int& maxFreqHz) {
    std::lock_guard lock(gMicMutex);
    minFreqHz = maxFreqHz = 0;
    const auto names = devices();
    if (names.empty()) return;
    if (!gFilePath.empty()) {
        // The file is resampled to whatever rate is asked for, up to its own rate.
        std::string error;
        // Stays 0 if the file cannot be read. No samples are converted here.
        maxFreqHz = loadMicFile(0, nullptr, error);
        return;
    }
    // An empty name takes the first device listed; an unknown one leaves both limits at 0.
    const auto it = device.empty() ? names.begin() : std::find(names.begin(), names.end(), device);
    if (it == names.end()) return;
    // SDL converts to any rate; the device's own rate is the top worth asking for.
    SDL_AudioSpec spec;
    if (SDL_GetAudioDeviceSpec(int(it - names.begin()), 1, &spec) == 0 && spec.freq > 0)
        maxFreqHz = spec.freq;
    SDL_ClearError();
}

std::shared_ptr<MicrophoneClip> Microphone::start(const std::string& device, bool loop,
                                                  int lengthSec, int frequencyHz) {
    // The previous recording ends even if the new one is then refused.
    stopRecording();
    // These limits give at least 1000 samples, so the modulo by length is valid, and at most 3600
    // * 192000 = 691200000, which fits the int returned by getPosition().
    if (lengthSec <= 0 || lengthSec > 3600 || frequencyHz < 1000 || frequencyHz > 192000) {
        log::error("microphone: cannot record " + std::to_string(lengthSec) + " s at " +
                   std::to_string(frequencyHz) + " Hz");
        return nullptr;
    }
    auto rec = std::make_unique<MicrophoneState>();
    rec->loop = loop;
    rec->length = size_t(lengthSec) * size_t(frequencyHz);
    rec->clip = std::make_shared<MicrophoneClip>(frequencyHz, rec->length);
    if (!gFilePath.empty()) {
        std::string error;
        if (!loadMicFile(frequencyHz, &rec->file, error)) {
            log::error("microphone: " + error);
            return nullptr;
        }
        rec->fromFile = true;
        rec->startRealtime = Time::realtime();
        gRec = std::move(rec);
        return gRec->clip;
    }
    const auto names = devices();
    if (names.empty() ||
        (!device.empty() && std::find(names.begin(), names.end(), device) == names.end())) {
        log::error("microphone: no recording device" +
                   (device.empty() ? std::string() : " named " + device));
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = frequencyHz;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = captureCallback;
    want.userdata = rec.get();
    SDL_AudioSpec have;
    // Passing 0 for allowed changes makes SDL convert to exactly the format asked for, which the
    // callback relies on when it reads floats.
    rec->device =
        SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 1, &want, &have, 0);
    if (rec->device == 0) {
        log::error(std::string("microphone: cannot open the recording device: ") + SDL_GetError());
        SDL_ClearError();
        return nullptr;
    }
    // Moving the unique_ptr leaves the state at the same address, so the callback's userdata stays
    // valid. The device opens paused and delivers nothing until the next line.
    gRec = std::move(rec);
    SDL_PauseAudioDevice(gRec->device, 0);
    return gRec->clip;
}

void Microphone::end(const std::string&) {
    std::lock_guard lock(gMicMutex);
    // The last chance to copy in what is due: once gRec is gone, catchUp() no longer touches this
    // clip.
    if (gRec && gRec->fromFile) advanceFile(*gRec);
    stopRecording();
}

bool Microphone::isRecording(const std::string&) {
    std::lock_guard lock(gMicMutex);
    if (!gRec) return false;
    // Asked first even when looping, because this is what moves a file recording forward.
    const uint64_t n = delivered(*gRec);
    if (gRec->loop) return true;
    return n < gRec->length && !gRec->full.load(std::memory_order_acquire);
}

int Microphone::getPosition(const std::string& device) {
    std::lock_guard lock(gMicMutex);
    // isRecording() locks gMicMutex again, which works because it is recursive. A clip that has
    // filled up without looping counts as not recording, so its position reads 0.
    if (!isRecording(device)) return 0;
    return int(delivered(*gRec) % gRec->length);
}

// Ends the current recording. The file is not opened here, so a bad path shows up when recording
// starts or the device limits are asked for.
void Microphone::useFile(const std::string& path, int rawRateHz) {
    std::lock_guard lock(gMicMutex);
    stopRecording();
    gFilePath = path;
    gFileRawRate = rawRateHz > 0 ? rawRateHz : 16000;
}

void Microphone::useSystem() {
    std::lock_guard lock(gMicMutex);
    stopRecording();
    gFilePath.clear();
}

void Microphone::configureFromEnvironment() {
    const char* path = std::getenv("KELIME_MIC_FILE");
    if (!path || !*path) return;
    const char* rate = std::getenv("KELIME_MIC_RATE");
    // atoi() gives 0 for text that is not a number, and useFile() turns that into 16000.
    useFile(path, rate ? std::atoi(rate) : 16000);
    log::info(std::string("microphone: playing ") + path + " as the microphone");
}

}  // namespace engine
