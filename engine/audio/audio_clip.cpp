#include "engine/audio/audio_clip.h"

#include <SDL_rwops.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "engine/audio/pcm_convert.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/platform/job_threads.h"

namespace engine {

namespace {

enum class Container { Unknown, Wav, Ogg, Mp3 };

Container sniff(const uint8_t* p, size_t n) {
    if (n >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0)
        return Container::Wav;
    if (n >= 4 && std::memcmp(p, "OggS", 4) == 0) return Container::Ogg;
    if (n >= 3 && std::memcmp(p, "ID3", 3) == 0) return Container::Mp3;
    // A bare MPEG audio frame: 11 sync bits, then a layer other than the reserved 00.
    if (n >= 2 && p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && (p[1] & 0x06) != 0)
        return Container::Mp3;
    return Container::Unknown;
}

uint32_t readLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void writeLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// SDL's reader reserves whatever a chunk header claims before reading it, so a 100-byte file
// whose data chunk says 4 GiB asks for 4 GiB. Every chunk is held to the bytes that follow it:
// a file cut short (a recording stopped mid-write) still plays what it holds.
std::vector<uint8_t> wavWithHonestLengths(const uint8_t* p, size_t n) {
    std::vector<uint8_t> w(p, p + n);
    writeLe32(w.data() + 4, uint32_t(std::min<size_t>(n - 8, UINT32_MAX)));
    size_t at = 12;
    while (at + 8 <= n) {
        const size_t left = n - at - 8;
        size_t len = readLe32(w.data() + at + 4);
        if (len > left) {
            len = left;
            writeLe32(w.data() + at + 4, uint32_t(len));
        }
        at += 8 + len + (len & 1);
    }
    return w;
}

bool decodeWav(const uint8_t* p, size_t n, std::vector<int16_t>& out, std::string& error) {
    const std::vector<uint8_t> wav = wavWithHonestLengths(p, n);
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), int(wav.size()));
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) {
        error = std::string("bad WAV data: ") + SDL_GetError();
        SDL_ClearError();
        return false;
    }
    const bool ok =
        convertToMixerFormat(spec.format, spec.channels, spec.freq, buf, len, out, error);
    SDL_FreeWAV(buf);
    return ok;
}

struct MemReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

size_t oggRead(void* ptr, size_t size, size_t nmemb, void* src) {
    auto* m = static_cast<MemReader*>(src);
    const size_t want = size * nmemb;
    const size_t got = std::min(want, m->size - m->pos);
    std::memcpy(ptr, m->data + m->pos, got);
    m->pos += got;
    return size ? got / size : 0;
}

int oggSeek(void* src, ogg_int64_t off, int whence) {
    auto* m = static_cast<MemReader*>(src);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? ogg_int64_t(m->pos)
                                            : ogg_int64_t(m->size);
    const ogg_int64_t to = base + off;
    if (to < 0 || to > ogg_int64_t(m->size)) return -1;
    m->pos = size_t(to);
    return 0;
}

long oggTell(void* src) {
    return long(static_cast<MemReader*>(src)->pos);
}

bool decodeOgg(const uint8_t* p, size_t n, std::vector<int16_t>& out, std::string& error) {
    MemReader mem{p, n};
    OggVorbis_File vf;
    const ov_callbacks cb{oggRead, oggSeek, nullptr, oggTell};
    if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) != 0) {
        error = "bad OGG data: not a Vorbis stream";
        return false;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    const int channels = info ? info->channels : 0;
    const int rate = info ? int(info->rate) : 0;
    std::vector<uint8_t> pcm;
    char chunk[16384];
    int section = 0;
    bool bad = false;
    for (;;) {
        const long got =
            ov_read(&vf, chunk, sizeof chunk, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
        if (got == 0) break;
        if (got < 0) {
            // A hole in the stream: keep what decodes, but a stream with nothing is an error.
            if (got == OV_HOLE) continue;
            bad = true;
            break;
        }
        if (pcm.size() + size_t(got) > kMaxDecodedBytes) {
            ov_clear(&vf);
            error = "OGG stream is longer than a clip may be";
            return false;
        }
        pcm.insert(pcm.end(), chunk, chunk + got);
    }
    ov_clear(&vf);
    if (pcm.empty()) {
        error = bad ? "bad OGG data: cannot decode" : "OGG stream holds no audio";
        return false;
    }
    return convertToMixerFormat(AUDIO_S16SYS, channels, rate, pcm.data(), pcm.size(), out, error);
}

std::once_flag gMpgInit;

mpg123_ssize_t mpgRead(void* src, void* buf, size_t n) {
    auto* m = static_cast<MemReader*>(src);
    const size_t got = std::min(n, m->size - m->pos);
    std::memcpy(buf, m->data + m->pos, got);
    m->pos += got;
    return mpg123_ssize_t(got);
}

off_t mpgSeek(void* src, off_t off, int whence) {
    auto* m = static_cast<MemReader*>(src);
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(m->pos) : off_t(m->size);
    const off_t to = base + off;
    if (to < 0 || to > off_t(m->size)) return -1;
    m->pos = size_t(to);
    return to;
}

// True if the first MPEG frame carries a Xing or Info header (frame count of the stream).
bool hasLengthTag(const uint8_t* p, size_t n) {
    size_t at = 0;
    if (n >= 10 && std::memcmp(p, "ID3", 3) == 0)
        at = 10 + ((size_t(p[6] & 0x7f) << 21) | (size_t(p[7] & 0x7f) << 14) |
                   (size_t(p[8] & 0x7f) << 7) | size_t(p[9] & 0x7f));
    const size_t end = std::min(n, at + 200);
    for (size_t i = at; i + 4 <= end; ++i)
        if (std::memcmp(p + i, "Xing", 4) == 0 || std::memcmp(p + i, "Info", 4) == 0) return true;
    return false;
}

bool decodeMp3(const uint8_t* p, size_t n, std::vector<int16_t>& out, std::string& error) {
    std::call_once(gMpgInit, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) {
        error = std::string("cannot start MP3 decoder: ") + mpg123_plain_strerror(err);
        return false;
    }
    // Stereo 16-bit straight from the decoder: at 44.1 kHz nothing is left to convert. A
    // seekable reader lets the decoder read the encoder's gapless info and trim both ends.
    mpg123_param(mh, MPG123_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO | MPG123_GAPLESS, 0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t nrates = 0;
    mpg123_rates(&rates, &nrates);
    for (size_t i = 0; i < nrates; ++i)
        mpg123_format(mh, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    MemReader mem{p, n};
    // Frames go straight into the clip's buffer (16-bit stereo); only a rate other than the
    // mixer's is converted afterwards. Decoding into a byte buffer and copying it out held a
    // long clip two or three times over while it decoded.
    std::vector<int16_t> pcm;
    long rate = 0;
    int channels = 0, enc = 0;
    bool ok = mpg123_replace_reader_handle(mh, mpgRead, mpgSeek, nullptr) == MPG123_OK &&
              mpg123_open_handle(mh, &mem) == MPG123_OK &&
              mpg123_getformat(mh, &rate, &channels, &enc) == MPG123_OK;
    off_t declared = 0;
    if (ok) {
        // The header's length sizes the buffer only when an encoder's frame states it, and
        // never past a clip's limit; the buffer grows from what the file holds, so a forged
        // frame count cannot ask for terabytes.
        declared = mpg123_length(mh);
        const size_t guess = declared > 0 && hasLengthTag(p, n)
                                 ? size_t(declared) * 4 + 2 * 1152 * 4
                                 : std::min(n * 12, size_t(16) << 20);
        pcm.reserve(std::min(guess, kMaxDecodedBytes) / 2);
    }
    unsigned char* frame = nullptr;
    size_t frameBytes = 0;
    off_t frameNum = 0;
    while (ok) {
        const int r = mpg123_decode_frame(mh, &frameNum, &frame, &frameBytes);
        if (r == MPG123_OK || r == MPG123_NEW_FORMAT) {
            if (r == MPG123_NEW_FORMAT) mpg123_getformat(mh, &rate, &channels, &enc);
            if (pcm.size() * 2 + frameBytes > kMaxDecodedBytes) {
                error = "MP3 data is longer than a clip may be";
                mpg123_close(mh);
                mpg123_delete(mh);
                return false;
            }
            const auto* samples = reinterpret_cast<const int16_t*>(frame);
            if (frameBytes) pcm.insert(pcm.end(), samples, samples + frameBytes / 2);
        } else if (r == MPG123_DONE) {
            break;
        } else {
            // Decoding stops at damage; what came before it is kept only if there is some.
            if (pcm.empty()) ok = false;
            break;
        }
    }
    if (!ok) error = std::string("bad MP3 data: ") + mpg123_strerror(mh);
    // With an encoder's Xing/Info frame the length is known exactly, so a file cut short (an
    // interrupted download) shows; without one the length is only guessed from the size.
    const size_t decodedFrames = pcm.size() / 2;
    if (ok && declared > 0 && hasLengthTag(p, n) && decodedFrames + 2 * 1152 < size_t(declared)) {
        error = "MP3 data is truncated: " + std::to_string(decodedFrames) + " of " +
                std::to_string(declared) + " samples";
        ok = false;
    }
    mpg123_close(mh);
    mpg123_delete(mh);
    if (!ok) return false;
    if (pcm.empty() || rate <= 0) {
        error = "MP3 data holds no audio frames";
        return false;
    }
    if (rate == kMixerRate && channels == 2) {
        pcm.resize(pcm.size() & ~size_t(1));
        out = std::move(pcm);
        return true;
    }
    return convertToMixerFormat(AUDIO_S16SYS, channels, int(rate),
                                reinterpret_cast<const uint8_t*>(pcm.data()), pcm.size() * 2, out,
                                error);
}

// One thread for background decodes (music), started on first use and joined at exit. One is
// enough: a scene has one theme, and the media workers are left to pictures and words.
JobThreads& backgroundDecoder() {
    static JobThreads thread(1);
    return thread;
}

}  // namespace

namespace {

std::atomic<size_t> gLiveClips{0};
std::atomic<size_t> gLiveClipBytes{0};

}  // namespace

size_t AudioClip::liveCount() {
    return gLiveClips.load(std::memory_order_relaxed);
}
size_t AudioClip::liveBytes() {
    return gLiveClipBytes.load(std::memory_order_relaxed);
}

AudioClip::~AudioClip() {
    gLiveClips.fetch_sub(1, std::memory_order_relaxed);
    gLiveClipBytes.fetch_sub(counted_, std::memory_order_relaxed);
}

void AudioClip::count(size_t bytes) {
    gLiveClipBytes.fetch_add(bytes, std::memory_order_relaxed);
    gLiveClipBytes.fetch_sub(counted_, std::memory_order_relaxed);
    counted_ = bytes;
}

AudioClip::AudioClip(std::vector<int16_t> samples, std::string name)
    : samples_(std::move(samples)), name_(std::move(name)) {
    gLiveClips.fetch_add(1, std::memory_order_relaxed);
    count(samples_.capacity() * sizeof(int16_t));
    chunk_.allocated = 0;
    chunk_.abuf = reinterpret_cast<Uint8*>(samples_.data());
    chunk_.alen = Uint32(samples_.size() * sizeof(int16_t));
    chunk_.volume = MIX_MAX_VOLUME;
}

AudioClip::AudioClip(std::string name) : name_(std::move(name)), state_(State::Pending) {
    gLiveClips.fetch_add(1, std::memory_order_relaxed);
}

void AudioClip::fill(std::vector<int16_t> samples) {
    samples_ = std::move(samples);
    count(samples_.capacity() * sizeof(int16_t));
    chunk_.allocated = 0;
    chunk_.abuf = reinterpret_cast<Uint8*>(samples_.data());
    chunk_.alen = Uint32(samples_.size() * sizeof(int16_t));
    chunk_.volume = MIX_MAX_VOLUME;
    state_.store(State::Ready, std::memory_order_release);
}

std::shared_ptr<AudioClip> AudioClip::loadFileInBackground(const std::string& path) {
    // A file still held (the theme of the scene being left, asked for by the next one) is the
    // same clip: decoding it again would hold the seconds of it twice.
    static std::map<std::string, std::weak_ptr<AudioClip>> held;
    for (auto it = held.begin(); it != held.end();)
        it = it->second.expired() ? held.erase(it) : std::next(it);
    if (auto it = held.find(path); it != held.end())
        if (auto alive = it->second.lock(); alive && !alive->failed()) return alive;
    std::shared_ptr<AudioClip> clip(new AudioClip(path));
    held[path] = clip;
    LocalLoads::add();
    backgroundDecoder().run([clip, path] {
        std::string error;
        if (auto decoded = loadFile(path, error)) {
            decoded->count(0);  // its samples move to the clip
            clip->fill(std::move(decoded->samples_));
        } else {
            log::warning("sound " + path + ": " + error);
            clip->state_.store(State::Failed, std::memory_order_release);
        }
        LocalLoads::remove();
        MainThread::post([] {});  // wakes a game thread that waits for local loads
    });
    return clip;
}

int AudioClip::frequency() const {
    return kMixerRate;
}

std::shared_ptr<AudioClip> AudioClip::loadMemory(const void* data, size_t size, std::string& error,
                                                 std::string name) {
    const auto* p = static_cast<const uint8_t*>(data);
    std::vector<int16_t> samples;
    bool ok = false;
    error.clear();
    try {
        ok = decode(p, size, samples, error);
    } catch (const std::exception& e) {
        // Out of memory in a decoder: a sound that does not load, never the end of the program.
        ok = false;
        samples = {};
        error = std::string("cannot decode: ") + e.what();
    }
    if (ok && samples.empty()) {
        ok = false;
        error = "sound holds no samples";
    }
    if (!ok) {
        if (!name.empty()) error = name + ": " + error;
        return nullptr;
    }
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(samples), std::move(name)));
}

bool AudioClip::decode(const uint8_t* p, size_t size, std::vector<int16_t>& samples,
                       std::string& error) {
    bool ok = false;
    switch (sniff(p, size)) {
        case Container::Wav:
            ok = decodeWav(p, size, samples, error);
            break;
        case Container::Ogg:
            ok = decodeOgg(p, size, samples, error);
            break;
        case Container::Mp3:
            ok = decodeMp3(p, size, samples, error);
            break;
        case Container::Unknown:
            error = size == 0 ? "empty sound data" : "not a WAV, OGG or MP3 sound";
            break;
    }
    return ok;
}

std::shared_ptr<AudioClip> AudioClip::loadFile(const std::string& path, std::string& error) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        // A directory opens, and its "size" can be huge: never read one as a sound.
        error = path + ": not a file";
        return nullptr;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": cannot open (" + std::strerror(errno) + ")";
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long n = std::ftell(f);
        if (n > (256L << 20)) {  // decoders take an int length; no sound comes near this
            std::fclose(f);
            error = path + ": too large for a sound";
            return nullptr;
        }
        if (n > 0) bytes.resize(size_t(n));
        std::fseek(f, 0, SEEK_SET);
    }
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) {
        error = path + ": read error";
        return nullptr;
    }
    bytes.resize(got);
    return loadMemory(bytes.data(), bytes.size(), error, path);
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(const float* samples, size_t count, int rateHz,
                                                  std::string name) {
    std::vector<int16_t> out;
    std::string error;
    if (!convertToMixerFormat(AUDIO_F32SYS, 1, rateHz, reinterpret_cast<const uint8_t*>(samples),
                              count * sizeof(float), out, error))
        return nullptr;
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(out), std::move(name)));
}

}  // namespace engine
