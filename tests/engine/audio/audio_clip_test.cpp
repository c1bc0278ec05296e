/*
 * Checks that AudioClip turns sound bytes into interleaved stereo 16-bit samples at 44100 Hz,
 * whatever rate, channel count or sample format goes in. The inputs are WAVs built in code and
 * compressed fixtures, then damaged copies of both, whose loads must end in a null clip with an
 * error text or in no more than the audio that is there. Loads go through memory, a path, sixteen
 * threads at once and raw float samples.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/engine/audio/audio_test_files.h"

using namespace engine;

namespace {

struct WavCase {
    int rate, channels, bits;
    double seconds;
};

class WavDuration : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavDuration, LengthInSecondsAtTheMixerRate) {
    const auto c = GetParam();
    const auto bytes = testfiles::makeWav(c.rate, c.channels, c.bits, c.seconds);
    std::string error;
    auto clip = AudioClip::loadMemory(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(clip) << error;
    // The 2 ms tolerance is about 88 frames at 44100 Hz, room for rounding in the rate conversion.
    // The 48000 Hz case goes in as 60000 frames and must come out near 55125.
    EXPECT_NEAR(clip->length(), c.seconds, 0.002);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_NEAR(double(clip->frames()), c.seconds * 44100, 0.002 * 44100);
    // A half-scale sine must survive conversion at about half scale, in both channels.
    const int16_t* d = clip->data();
    int16_t peakL = 0, peakR = 0;
    // Left lies at 2 * i and right at 2 * i + 1, and a mono source must fill both. Half scale is
    // 0.5 * 32767, about 16384; the margin of 1200 covers 8-bit steps of 256 and resampling.
    for (size_t i = 0; i < clip->frames(); ++i) {
        peakL = std::max<int16_t>(peakL, d[2 * i]);
        peakR = std::max<int16_t>(peakR, d[2 * i + 1]);
    }
    EXPECT_NEAR(peakL, 16384, 1200);
    EXPECT_NEAR(peakR, 16384, 1200);
}

INSTANTIATE_TEST_SUITE_P(Formats, WavDuration,
                         ::testing::Values(WavCase{44100, 1, 16, 2.0}, WavCase{22050, 2, 16, 0.5},
                                           WavCase{48000, 1, 32, 1.25}, WavCase{8000, 1, 8, 0.75}));

TEST(AudioClip, CompressedFilesDecodeToTheirDuration) {
    struct Case {
        const char* file;
        double seconds, tolerance;
    };
    // Encoders pad to whole frames; at 44.1 kHz the gapless info trims it, the 22 kHz MP3
    // keeps up to three frames of 576 samples of padding.
    for (const Case& c :
         {Case{"tone_1s_44k_mono.mp3", 1.0, 0.01}, Case{"tone_05s_22k_stereo.mp3", 0.5, 0.08},
          Case{"tone_05s_22k_stereo.ogg", 0.5, 0.01}}) {
        std::string error;
        auto clip = AudioClip::loadFile(testfiles::fixture(c.file), error);
        ASSERT_TRUE(clip) << c.file << ": " << error;
        EXPECT_NEAR(clip->length(), c.seconds, c.tolerance) << c.file;
        int peak = 0;
        // frames() counts stereo pairs, so there are twice as many samples to scan. Length alone
        // would pass for a buffer of zeros, hence the peak.
        for (size_t i = 0; i < clip->frames() * 2; ++i)
            peak = std::max(peak, std::abs(int(clip->data()[i])));
        EXPECT_GT(peak, 10000) << c.file << " decoded to silence";
    }
}

TEST(AudioClip, BadDataGivesAnErrorText) {
    const auto wav = testfiles::makeWav(44100, 1, 16, 0.5);
    const auto mp3 = testfiles::readBytes(testfiles::fixture("tone_1s_44k_mono.mp3"));
    const auto ogg = testfiles::readBytes(testfiles::fixture("tone_05s_22k_stereo.ogg"));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> noise(4000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t((i * 7919u) >> 3);
    // The 20-byte WAV ends right after the fmt chunk's size field, before any format value. The
    // ID3 case is a whole ten-byte tag header of size zero with no audio behind it.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"noise", noise},
        {"WAV header only", {wav.begin(), wav.begin() + 20}},
        {"ID3 tag only", {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}},
        {"MP3 cut after its first bytes", {mp3.begin(), mp3.begin() + 200}},
        {"MP3 cut in half (its Info frame gives the length)",
         {mp3.begin(), mp3.begin() + long(mp3.size() / 2)}},
        {"OGG cut in its headers", {ogg.begin(), ogg.begin() + 100}},
        {"PNG", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto clip = AudioClip::loadMemory(c.bytes.data(), c.bytes.size(), error, "x");
        EXPECT_FALSE(clip) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    EXPECT_FALSE(AudioClip::loadFile("/nonexistent/dir/a.mp3", error));
    EXPECT_NE(error.find("/nonexistent/dir/a.mp3"), std::string::npos) << error;
}

// A WAV cut short, or one whose data chunk lies, says it holds 4 GiB: what is there plays, and
// nothing near the claim is reserved (a sanitizer build would stop on such a request).
TEST(AudioClip, AWavDataChunkIsHeldToTheBytesThatFollowIt) {
    auto wav = testfiles::makeWav(22050, 1, 16, 0.5);
    size_t data = 0;
    // Starts past the 12-byte RIFF header and stops where a tag and its size field no longer fit.
    // makeWav puts the tag at 36, so 0 can stand for "not found".
    for (size_t i = 12; i + 8 <= wav.size() && !data; ++i)
        if (std::memcmp(&wav[i], "data", 4) == 0) data = i;
    ASSERT_NE(data, 0u);
    for (int k = 4; k < 8; ++k) wav[data + k] = 0xFF;
    for (int k = 4; k < 8; ++k) wav[k] = 0xFF;
    std::string error;
    auto clip = AudioClip::loadMemory(wav.data(), wav.size(), error, "x");
    ASSERT_TRUE(clip) << error;
    EXPECT_NEAR(clip->length(), 0.5, 0.01);
}

// Headers that claim far more audio than the file holds must neither reserve what they claim
// nor take the caller down: the decode fails or yields what is really there.
TEST(AudioClip, HeadersThatClaimHugeLengthsAreNotTrusted) {
    auto mp3 = testfiles::readBytes(testfiles::fixture("tone_1s_44k_mono.mp3"));
    size_t info = 0;
    for (size_t i = 0; i + 12 <= mp3.size() && !info; ++i)
        if (std::memcmp(&mp3[i], "Info", 4) == 0 || std::memcmp(&mp3[i], "Xing", 4) == 0) info = i;
    ASSERT_NE(info, 0u) << "the fixture has an encoder's Info frame";
    ASSERT_TRUE(mp3[info + 7] & 1) << "and it carries a frame count";
    // The count sits after the 4-byte tag and 4 bytes of flags. The total comes from 1152 samples
    // a frame at 4 bytes per stereo pair.
    for (int k = 8; k < 12; ++k) mp3[info + k] = 0xFF;  // 4.3 G frames: about 19.8 TB of PCM

    // 1 Hz: every second of data would become 44100 frames at the mixer's rate.
    auto slowWav = testfiles::makeWav(1, 1, 16, 200000);
    // The slow WAV is only 400000 bytes of samples, yet its 200000 frames would grow to 8.82
    // billion at 44100 Hz, about 35 GB.
    for (const auto* bytes : {&mp3, &slowWav}) {
        std::string error;
        std::shared_ptr<AudioClip> clip;
        // A failed allocation that escaped as an exception would be caught here. Both a null clip
        // with an error and a short clip are accepted.
        ASSERT_NO_THROW(clip = AudioClip::loadMemory(bytes->data(), bytes->size(), error, "x"));
        if (clip)
            EXPECT_LE(clip->length(), 2.0);
        else
            EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(AudioClip::loadMemory(slowWav.data(), slowWav.size(), error));
    EXPECT_NE(error.find("Hz"), std::string::npos) << error;
}

TEST(AudioClip, DecodesOnManyThreadsAtOnce) {
    const auto mp3 = testfiles::readBytes(testfiles::fixture("tone_1s_44k_mono.mp3"));
    const auto ogg = testfiles::readBytes(testfiles::fixture("tone_05s_22k_stereo.ogg"));
    // Sized before any thread starts and never resized, so each thread writes its own element
    // without a lock. The index is captured by value because the loop moves on while threads run.
    std::vector<double> lengths(16, 0);
    std::vector<std::string> errors(lengths.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < lengths.size(); ++i) {
        threads.emplace_back([&, i] {
            const auto& bytes = i % 2 ? ogg : mp3;
            if (auto clip = AudioClip::loadMemory(bytes.data(), bytes.size(), errors[i]))
                lengths[i] = clip->length();
        });
    }
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < lengths.size(); ++i)
        EXPECT_NEAR(lengths[i], i % 2 ? 0.5 : 1.0, 0.03) << i << ": " << errors[i];
}

TEST(AudioClip, FromMicrophoneSamples) {
    std::vector<float> samples(16000, 0.25f);
    auto clip = AudioClip::fromSamples(samples.data(), samples.size(), 16000);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 1.0, 0.002);
    // With two samples a frame, index frames() lies halfway through the clip, away from any
    // resampling effects at the ends. The level 0.25 becomes about 8192.
    EXPECT_NEAR(clip->data()[clip->frames()], 0.25 * 32767, 300);
}

}  // namespace
