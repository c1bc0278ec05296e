/*
 * Turns interleaved PCM into typed samples: 16-bit stereo at the mixer's rate, or one channel of
 * floats at a rate the caller picks. The public functions pass their input to convert(), which
 * checks it, runs SDL's converter in a byte buffer and leaves that buffer to be copied into the
 * caller's vector. Input that is already 16-bit mono or stereo at the mixer's rate bypasses SDL.
 * The calls share nothing but a once-flag that has SDL choose its converters before the first real
 * conversion.
 */
#include "engine/audio/pcm_convert.h"

#include <SDL_error.h>

#include <cstring>
#include <limits>
#include <mutex>

namespace engine {

namespace {

// One-shot SDL conversion into a byte buffer; `outFormat` decides the element type read back.
bool convert(SDL_AudioFormat format, int channels, int srcRate, SDL_AudioFormat outFormat,
             int outChannels, int outRate, const uint8_t* data, size_t bytes,
             std::vector<uint8_t>& out, std::string& error) {
    if (channels <= 0 || channels > 8 || srcRate < kMinSourceRate || srcRate > kMaxSourceRate) {
        error = "invalid audio format (" + std::to_string(channels) + " channels, " +
                std::to_string(srcRate) + " Hz)";
        return false;
    }
    const size_t frame = size_t(SDL_AUDIO_BITSIZE(format) / 8) * size_t(channels);
    // Only whole frames go on: 16-bit stereo has 4-byte frames, so 10 bytes become 8.
    bytes -= bytes % frame;
    // What the conversion makes, worked out before anything is allocated for it.
    const double outFrames = double(bytes / frame) * double(outRate) / double(srcRate);
    // The output rate cancels out, so this limits playing time: exactly 600 s still passes.
    if (outFrames > double(kMaxClipSeconds) * outRate) {
        error = "audio longer than " + std::to_string(kMaxClipSeconds) + " s";
        return false;
    }
    // cvt.len is an int, and playing time alone does not bound the bytes: 8 channels of floats at
    // 384 kHz reach this limit after about 22 s.
    if (bytes > size_t(std::numeric_limits<int>::max() / 8)) {
        error = "audio data too long";
        return false;
    }
    // SDL picks its sample converters on the first conversion without a lock: two decodes
    // starting together on the media workers could find none ("no conversion ... available").
    static std::once_flag chosen;
    std::call_once(chosen, [] {
        SDL_AudioCVT warm;
        SDL_BuildAudioCVT(&warm, AUDIO_S16SYS, 1, 22050, AUDIO_F32SYS, 2, 44100);
    });
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, format, Uint8(channels), srcRate, outFormat,
                                        Uint8(outChannels), outRate);
    if (built < 0) {
        error = std::string("cannot convert audio: ") + SDL_GetError();
        SDL_ClearError();
        return false;
    }
    // Zero means the formats already match, so the input bytes are the result.
    if (built == 0) {
        out.assign(data, data + bytes);
        return true;
    }
    cvt.len = int(bytes);
    // SDL converts in place and needs room for len * len_mult bytes; the result is cut to len_cvt
    // afterwards. The extra bytes also keep the buffer pointer non-null for empty input.
    out.resize(bytes * size_t(cvt.len_mult) + 64);
    if (bytes) std::memcpy(out.data(), data, bytes);
    cvt.buf = out.data();
    if (SDL_ConvertAudio(&cvt) < 0) {
        error = std::string("cannot convert audio: ") + SDL_GetError();
        SDL_ClearError();
        return false;
    }
    out.resize(size_t(cvt.len_cvt));
    return true;
}

}  // namespace

bool convertToMixerFormat(SDL_AudioFormat format, int channels, int rateHz, const uint8_t* data,
                          size_t bytes, std::vector<int16_t>& out, std::string& error) {
    if (format == AUDIO_S16SYS && channels == 1 && rateHz == kMixerRate) {
        // The usual spoken-word MP3: duplicating the channel here skips SDL's extra copies.
        const size_t n = bytes / 2;
        // Samples {5, -3} become {5, 5, -3, -3}; an odd last byte is lost in the division.
        out.resize(n * 2);
        const auto* in = reinterpret_cast<const int16_t*>(data);
        for (size_t i = 0; i < n; ++i) out[2 * i] = out[2 * i + 1] = in[i];
        return true;
    }
    if (format == AUDIO_S16SYS && channels == 2 && rateHz == kMixerRate) {
        // Counts 16-bit values in whole 4-byte frames: 10 bytes hold 2 frames, so 4 values.
        out.resize(bytes / 4 * 2);
        if (!out.empty()) std::memcpy(out.data(), data, out.size() * 2);
        return true;
    }
    std::vector<uint8_t> buf;
    if (!convert(format, channels, rateHz, AUDIO_S16SYS, kMixerChannels, kMixerRate, data, bytes,
                 buf, error))
        return false;
    out.resize(buf.size() / 4 * 2);
    if (!out.empty()) std::memcpy(out.data(), buf.data(), out.size() * 2);
    return true;
}

// `rateHz` is the output rate. `out` is replaced only on success; after a failure it keeps its old
// contents.
bool convertToMonoFloat(SDL_AudioFormat format, int channels, int srcRateHz, int rateHz,
                        const uint8_t* data, size_t bytes, std::vector<float>& out,
                        std::string& error) {
    std::vector<uint8_t> buf;
    if (!convert(format, channels, srcRateHz, AUDIO_F32SYS, 1, rateHz, data, bytes, buf, error))
        return false;
    out.resize(buf.size() / 4);
    if (!out.empty()) std::memcpy(out.data(), buf.data(), out.size() * 4);
    return true;
}

}  // namespace engine
