#pragma once
// Conversion of decoded PCM into the format every clip is kept in: the mixer's format, signed
// 16-bit stereo at 44.1 kHz. Pure functions, safe on any thread.
#include <SDL_audio.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Sample rate of the mixer and of every decoded clip, in Hz.
inline constexpr int kMixerRate = 44100;
/// Interleaved channels of the mixer and of every decoded clip.
inline constexpr int kMixerChannels = 2;

/// Longest clip, in seconds at the mixer's format, that decoding or conversion makes; a longer
/// one is refused instead of filling memory (words and music tracks are far shorter).
inline constexpr int kMaxClipSeconds = 600;
/// The same as a number of bytes of decoded PCM (16-bit stereo at kMixerRate).
inline constexpr size_t kMaxDecodedBytes = size_t(kMaxClipSeconds) * kMixerRate * 4;
/// Sample rates a sound may have; anything outside is damage, not audio.
inline constexpr int kMinSourceRate = 1000;
inline constexpr int kMaxSourceRate = 384000;

/// Converts `bytes` of interleaved PCM (`format`, `channels`, `rateHz`) to interleaved signed
/// 16-bit stereo at kMixerRate into `out` (replacing its contents). A trailing partial frame
/// is dropped. Returns false with `error` set if SDL cannot build the conversion, the rate is
/// outside kMinSourceRate..kMaxSourceRate, or the result would be longer than kMaxClipSeconds.
bool convertToMixerFormat(SDL_AudioFormat format, int channels, int rateHz, const uint8_t* data,
                          size_t bytes, std::vector<int16_t>& out, std::string& error);

/// Converts interleaved PCM to one channel of floats at `rateHz` (the file-fed microphone).
bool convertToMonoFloat(SDL_AudioFormat format, int channels, int srcRateHz, int rateHz,
                        const uint8_t* data, size_t bytes, std::vector<float>& out,
                        std::string& error);

}  // namespace engine
