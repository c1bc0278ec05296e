/*
 * Checks by structure, without decoding, that a downloaded body is a supported picture or sound.
 * isWholePicture lets the engine's probePicture identify the format and then looks for the end of
 * the PNG or JPEG. isWholeSound chooses a check from the leading bytes, and each format check that
 * fails leaves its reason in `why`.
 */
#include "game/cache/media_check.h"

#include <cstdint>
#include <cstring>

#include "engine/media/media_loader.h"

namespace game {

namespace {

std::uint32_t be32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Chunk by chunk from the signature to IEND: a body cut anywhere short of it is refused.
bool pngChunksWhole(const unsigned char* p, size_t n, std::string& why) {
    size_t at = 8;
    bool data = false;
    // Every chunk has 12 bytes around its data: length, type and checksum. The loop needs that
    // many left before reading a header.
    while (at + 12 <= n) {
        const std::uint32_t len = be32(p + at);
        if (len > 0x7fffffffu) break;
        const unsigned char* type = p + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0) data = true;
        // Subtracting from n cannot wrap, since the loop condition guarantees at least 12 bytes
        // after `at`. A chunk ending exactly at n still passes.
        if (n - at - 12 < len) break;
        at += 12 + size_t(len);
        if (std::memcmp(type, "IEND", 4) == 0) {
            if (data) return true;
            why = "a PNG without image data";
            return false;
        }
    }
    why = "a PNG cut short before its end";
    return false;
}

// The end-of-image marker, allowing the few padding bytes some writers put after it.
bool jpegEnds(const unsigned char* p, size_t n, std::string& why) {
    const size_t from = n > 64 ? n - 64 : 0;
    // Inside the loop i runs from n - 1 down to from + 1, so p[i - 1] never falls before the
    // window. An empty body skips the loop.
    for (size_t i = n; i-- > from + 1;)
        if (p[i - 1] == 0xFF && p[i] == 0xD9) return true;
    why = "a JPEG cut short before its end";
    return false;
}

// Walks the RIFF chunks after the 12-byte file header. "fmt " has to come before "data", because
// the walk ends at the first data chunk.
bool wavChunks(const unsigned char* p, size_t n, std::string& why) {
    bool format = false;
    size_t at = 12;
    while (at + 8 <= n) {
        const std::uint32_t len = le32(p + at + 4);
        if (std::memcmp(p + at, "fmt ", 4) == 0) format = len >= 16 && n - at - 8 >= 16;
        if (std::memcmp(p + at, "data", 4) == 0) {
            if (format && len > 0 && at + 8 < n) return true;
            break;
        }
        if (n - at - 8 < len) break;
        // RIFF pads odd-sized chunks to an even length: a 5-byte chunk advances 8 + 5 + 1 = 14
        // bytes.
        at += 8 + size_t(len) + (len & 1);
    }
    why = "a WAV without a format and sound data";
    return false;
}

bool oggVorbis(const unsigned char* p, size_t n, std::string& why) {
    // The first page holds the identification header: 0x01 "vorbis".
    if (n >= 27 && p[4] == 0) {
        const size_t segments = p[26];
        // The segment table follows the 27-byte page header with one byte per segment, so a page
        // with one segment has its packet at offset 28.
        const size_t packet = 27 + segments;
        if (packet + 7 <= n && p[packet] == 0x01 && std::memcmp(p + packet + 1, "vorbis", 6) == 0)
            return true;
    }
    why = "an OGG stream that is not Vorbis";
    return false;
}

/// Length in bytes of the MPEG audio frame whose header starts at `p`; 0 when it is none.
/// A free-format frame (no bitrate in the header) counts as 1: real, length unknown.
size_t mpegFrameLength(const unsigned char* p) {
    // A frame header starts with eleven set bits. Three bytes are read here, so callers must have
    // at least that many left.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    const int version = (p[1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layer = (p[1] >> 1) & 3;    // 1: III, 2: II, 3: I, 0: reserved
    const int rateIndex = p[2] >> 4;
    const int srIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    if (version == 1 || layer == 0 || rateIndex == 15 || srIndex == 3) return 0;
    if (rateIndex == 0) return 1;
    static const int kRates[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // 1, I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // 1, II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // 1, III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // 2, I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // 2, II and III
    };
    static const int kSampleRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    // MPEG 2 halves the MPEG 1 rates and 2.5 quarters them: index 0 gives 44100, 22050 or 11025.
    const int sampleRate = kSampleRates[srIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int row = mpeg1 ? 3 - layer : layer == 3 ? 3 : 4;
    const long bitrate = kRates[row][rateIndex] * 1000L;
    if (layer == 3) return size_t((12 * bitrate / sampleRate + padding) * 4);
    // Layer III of MPEG 2 and 2.5 carries 576 samples per frame instead of 1152, hence half the
    // factor.
    if (layer == 1 && !mpeg1) return size_t(72 * bitrate / sampleRate + padding);
    // MPEG 1 Layer III at 128 kbit/s and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, or 418
    // with padding.
    return size_t(144 * bitrate / sampleRate + padding);
}

// After any ID3v2 tags, two frames in a row (or one filling the file) within the first 64 KiB,
// as a decoder finds its first frame.
bool mpegFrames(const unsigned char* p, size_t n, std::string& why) {
    size_t at = 0;
    while (at + 10 <= n && std::memcmp(p + at, "ID3", 3) == 0) {
        // The tag size holds seven bits per byte: 00 00 02 01 means 2 * 128 + 1 = 257.
        const size_t size = size_t(p[at + 6] & 0x7f) << 21 | size_t(p[at + 7] & 0x7f) << 14 |
                            size_t(p[at + 8] & 0x7f) << 7 | size_t(p[at + 9] & 0x7f);
        // The size leaves out the 10-byte header and the optional 10-byte footer announced by flag
        // 0x10. A size running past the body puts `at` beyond n, which skips the scan below.
        at += 10 + size + ((p[at + 5] & 0x10) ? 10 : 0);
    }
    const size_t last = at + 65536 < n ? at + 65536 : n;
    for (size_t i = at; i + 4 <= last; ++i) {
        const size_t len = mpegFrameLength(p + i);
        if (len == 0) continue;
        // Length 1 marks a free-format frame, whose successor cannot be located, so its header
        // alone is accepted.
        if (len == 1 || i + len == n) return true;
        // Sync bits can occur by chance in other data, so a second header must stand exactly where
        // the first frame ends.
        if (i + len + 4 <= n && mpegFrameLength(p + i + len) != 0) return true;
    }
    why = at >= n ? "an MP3 tag without sound" : "no MPEG audio frames";
    return false;
}

}  // namespace

bool isWholePicture(std::string_view body, std::string& why) {
    const auto* p = reinterpret_cast<const unsigned char*>(body.data());
    int w = 0, h = 0;
    switch (engine::MediaLoader::probePicture(p, body.size(), w, h, why)) {
        case engine::MediaLoader::PictureKind::Png:
            return pngChunksWhole(p, body.size(), why);
        case engine::MediaLoader::PictureKind::Jpeg:
            return jpegEnds(p, body.size(), why);
        case engine::MediaLoader::PictureKind::None:
            break;
    }
    return false;
}

bool isWholeSound(std::string_view body, std::string& why) {
    const auto* p = reinterpret_cast<const unsigned char*>(body.data());
    const size_t n = body.size();
    if (n >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0)
        return wavChunks(p, n, why);
    if (n >= 4 && std::memcmp(p, "OggS", 4) == 0) return oggVorbis(p, n, why);
    // Without a tag, a valid frame header must stand at the first byte. The size tests come first
    // because mpegFrameLength does not check bounds.
    if ((n >= 3 && std::memcmp(p, "ID3", 3) == 0) || (n >= 4 && mpegFrameLength(p) != 0))
        return mpegFrames(p, n, why);
    why = n == 0 ? "empty sound data" : "not a WAV, OGG or MP3 sound";
    return false;
}

}  // namespace game
