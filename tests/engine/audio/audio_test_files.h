#pragma once
// Small sound files made in code for the audio and media tests.
#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testfiles {

inline std::string fixture(const char* name) {
    return std::string(KELIME_TEST_DIR) + "/../audio/fixtures/" + name;
}

/// A per-test scratch directory under the build tree, emptied first. The process id keeps tests
/// that CTest runs side by side (each its own process) out of each other's files.
inline std::filesystem::path scratchDir(const std::string& name) {
    auto dir = std::filesystem::path(KELIME_BINARY_DIR) / "test-scratch" /
               (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

/// A PCM WAV of a 440 Hz sine at half scale: `bits` 8, 16 or 32 (float).
inline std::vector<uint8_t> makeWav(int rateHz, int channels, int bits, double seconds) {
    const uint32_t frames = uint32_t(std::lround(rateHz * seconds));
    const uint32_t bytesPerSample = uint32_t(bits / 8);
    const uint32_t dataBytes = frames * uint32_t(channels) * bytesPerSample;
    std::vector<uint8_t> w;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) w.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        w.push_back(uint8_t(v));
        w.push_back(uint8_t(v >> 8));
    };
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    u32(36 + dataBytes);
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(bits == 32 ? 3 : 1);
    u16(uint16_t(channels));
    u32(uint32_t(rateHz));
    u32(uint32_t(rateHz) * uint32_t(channels) * bytesPerSample);
    u16(uint16_t(channels * int(bytesPerSample)));
    u16(uint16_t(bits));
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        const double s = 0.5 * std::sin(2 * M_PI * 440.0 * i / rateHz);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                w.push_back(uint8_t(std::lround(128 + 127 * s)));
            } else if (bits == 16) {
                u16(uint16_t(int16_t(std::lround(32767 * s))));
            } else {
                float f = float(s);
                uint32_t v;
                std::memcpy(&v, &f, 4);
                u32(v);
            }
        }
    }
    return w;
}

}  // namespace testfiles
