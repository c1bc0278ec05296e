/*
 * Runs Microphone against three sources: SDL's dummy driver with no device, a sound file standing
 * in for the microphone, and SDL's capture path fed from disk. File recordings advance with the
 * engine clock, so tests step time and compare the clip with the sine that expected() computes.
 * The capture path runs in real time and in its own process. Microphone keeps its source between
 * calls, so the fixture puts the system one back after each test.
 */
#include "engine/audio/microphone.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "tests/engine/audio/audio_test_files.h"

using namespace engine;

namespace {

class MicrophoneTest : public ::testing::Test {
  protected:
    void SetUp() override { Time::resetAll(); }
    // Without this, a file set by one test would still be the microphone in the next.
    void TearDown() override { Microphone::useSystem(); }
};

TEST_F(MicrophoneTest, DummyDriverHasNoMicrophoneAndLeavesNoError) {
    // SDL keeps its last error text until it is cleared, so an older one would fail the check
    // below.
    SDL_ClearError();
    EXPECT_TRUE(Microphone::devices().empty());
    EXPECT_STREQ(SDL_GetError(), "");
    int minHz = -1, maxHz = -1;
    Microphone::getDeviceCaps("", minHz, maxHz);
    EXPECT_EQ(minHz, 0);
    EXPECT_EQ(maxHz, 0);
    EXPECT_EQ(Microphone::start("", true, 7, 16000), nullptr);
    EXPECT_FALSE(Microphone::isRecording(""));
    EXPECT_EQ(Microphone::getPosition(""), 0);
}

// 1 s of a 440 Hz sine at half scale, at 16 kHz: what the file-fed microphone hears.
std::string sineFile() {
    auto dir = testfiles::scratchDir("microphone");
    const std::string path = (dir / "voice.wav").string();
    testfiles::writeBytes(path, testfiles::makeWav(16000, 1, 16, 1.0));
    return path;
}

// Must match the formula in makeWav, at 16000 Hz. It gives the sine for any index, but sineFile()
// holds only the first 16000 samples.
double expected(size_t i) {
    return 0.5 * std::sin(2 * M_PI * 440.0 * double(i) / 16000);
}

TEST_F(MicrophoneTest, FilePlaysAsTheMicrophoneOnTheEngineClock) {
    Microphone::useFile(sineFile());
    ASSERT_EQ(Microphone::devices(), std::vector<std::string>{"File microphone (voice.wav)"});
    int minHz = -1, maxHz = -1;
    Microphone::getDeviceCaps("", minHz, maxHz);
    EXPECT_EQ(minHz, 0);
    EXPECT_EQ(maxHz, 16000);

    auto clip = Microphone::start("", true, 2, 16000);
    ASSERT_TRUE(clip);
    // Two seconds at the requested 16000 Hz: the recording keeps that rate and is not converted to
    // the mixer's 44100.
    EXPECT_EQ(clip->lengthSamples(), 32000u);
    EXPECT_EQ(clip->frequency(), 16000);
    EXPECT_TRUE(Microphone::isRecording(""));
    EXPECT_EQ(Microphone::getPosition(""), 0);
    Time::beginFrame(0.5);
    EXPECT_EQ(Microphone::getPosition(""), 8000);
    auto s = clip->samples();
    for (size_t i = 0; i < 8000; i += 97) EXPECT_NEAR(s[i], expected(i), 1e-3) << i;
    EXPECT_EQ(s[8000], 0.0f) << "not recorded yet";

    // Past the clip's end a looping recording wraps round; the file has ended, so silence.
    Time::beginFrame(2.0);
    EXPECT_TRUE(Microphone::isRecording(""));
    // 2.5 s is 40000 samples, and less one round of 32000 that leaves 8000. The second pass has
    // overwritten the first 8000 samples with silence, while 8000 to 15999 still hold the sine
    // from the first pass.
    EXPECT_EQ(Microphone::getPosition(""), 8000);
    s = clip->samples();
    EXPECT_EQ(*std::max_element(s.begin(), s.begin() + 8000), 0.0f);
    for (size_t i = 8000; i < 16000; i += 97) EXPECT_NEAR(s[i], expected(i), 1e-3) << i;
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float v) { return v >= -1 && v <= 1; }));

    Microphone::end("");
    EXPECT_FALSE(Microphone::isRecording(""));
    Time::beginFrame(1.0);
    EXPECT_EQ(clip->samples(), s) << "the clip keeps what was recorded";
}

TEST_F(MicrophoneTest, NonLoopingRecordingEndsWhenTheClipIsFull) {
    Microphone::useFile(sineFile());
    auto clip = Microphone::start("", false, 1, 16000);
    ASSERT_TRUE(clip);
    Time::beginFrame(0.75);
    EXPECT_TRUE(Microphone::isRecording(""));
    // This step goes to 1.25 s, past the one-second clip. The part up to the end must still be
    // filled, which sample 15990 shows, and the position goes back to 0.
    Time::beginFrame(0.5);
    EXPECT_FALSE(Microphone::isRecording(""));
    EXPECT_EQ(Microphone::getPosition(""), 0);
    auto s = clip->samples();
    EXPECT_NEAR(s[15990], expected(15990), 1e-3);
}

TEST_F(MicrophoneTest, RawFilesAtTheirRateAreResampled) {
    auto dir = testfiles::scratchDir("microphone-raw");
    // 0.5 s of a constant level at 8 kHz, as floats and as 16-bit samples.
    std::vector<uint8_t> f32, s16;
    for (int i = 0; i < 4000; ++i) {
        const float v = -0.25f;
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        f32.insert(f32.end(), b, b + 4);
        // This is -8192, or 0xE000, stored low byte first as 00 E0. It is the same level as the
        // float, so one set of checks serves both files.
        const int16_t w = int16_t(-0.25 * 32768);
        s16.push_back(uint8_t(w));
        s16.push_back(uint8_t(uint16_t(w) >> 8));
    }
    for (const auto& [name, bytes] : {std::pair{"level.f32", f32}, std::pair{"level.raw", s16}}) {
        const std::string path = (dir / name).string();
        testfiles::writeBytes(path, bytes);
        // Raw samples carry no header, so the rate has to be passed in.
        Microphone::useFile(path, 8000);
        Time::resetAll();
        auto clip = Microphone::start("", true, 1, 16000);
        ASSERT_TRUE(clip) << name;
        // The file's 4000 samples at 8 kHz become 8000 at 16 kHz. Index 4000 is the middle of the
        // level and 12000 the middle of the silence after it.
        Time::beginFrame(1.0);
        auto s = clip->samples();
        // The middle of the recorded half second holds the level; after it, silence.
        EXPECT_NEAR(s[4000], -0.25, 0.01) << name;
        EXPECT_NEAR(s[12000], 0.0, 1e-6) << name;
        Microphone::end("");
    }
}

TEST_F(MicrophoneTest, MissingFileFailsToStart) {
    Microphone::useFile("/nonexistent/voice.wav");
    EXPECT_EQ(Microphone::start("", true, 7, 16000), nullptr);
    EXPECT_FALSE(Microphone::isRecording(""));
}

}  // namespace

namespace {

// The SDL capture path, fed by SDL's disk driver (it reads raw samples of the device's format
// from a file, in real time). Runs in a fresh process: SDL picks its driver once.
int recordThroughSdl(const std::string& rawFloats) {
    // Both variables must be set before the first call that starts SDL audio. The return codes 10
    // to 17 tell which step failed, since the parent sees only the exit status.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", rawFloats.c_str(), 1);
    const auto names = Microphone::devices();
    if (names.size() != 1) return 10;
    int minHz = -1, maxHz = -1;
    Microphone::getDeviceCaps(names[0], minHz, maxHz);
    if (minHz != 0) return 11;
    auto clip = Microphone::start(names[0], false, 1, 16000);
    if (!clip || !Microphone::isRecording("")) return 12;
    // A one-second recording should end well within this limit; if it does not, the loop stops and
    // code 13 is returned.
    const auto limit = SDL_GetTicks64() + 5000;
    int lastPos = 0;
    bool advanced = false;
    while (Microphone::isRecording("") && SDL_GetTicks64() < limit) {
        const int pos = Microphone::getPosition("");
        // Remembers any forward step, because the position may drop back once the recording ends.
        advanced = advanced || pos > lastPos;
        lastPos = pos;
        SDL_Delay(20);
    }
    if (Microphone::isRecording("")) return 13;  // a full non-looping clip ends the recording
    if (!advanced) return 14;
    const auto s = clip->samples();
    for (size_t i = 0; i < s.size(); i += 101) {
        if (std::fabs(s[i] - expected(i)) > 1e-3) {
            std::fprintf(stderr, "sample %zu: %f, expected %f\n", i, s[i], expected(i));
            return 15;
        }
    }
    // A looping recording keeps running past its length and wraps its position.
    clip = Microphone::start("", true, 1, 16000);
    // Longer than the one-second clip, so the position has to have wrapped to stay below 16000.
    SDL_Delay(1300);
    if (!Microphone::isRecording("") || Microphone::getPosition("") >= 16000) return 16;
    Microphone::end("");
    if (Microphone::isRecording("")) return 17;
    std::fprintf(stderr, "recorded through SDL\n");
    return 0;
}

TEST_F(MicrophoneTest, SdlCaptureFillsTheClipAsTheDeviceDelivers) {
    auto dir = testfiles::scratchDir("microphone-sdl");
    const std::string raw = (dir / "in.f32").string();
    std::vector<uint8_t> bytes;
    // Two seconds of sine, twice what the first recording needs, so it never meets the end of the
    // file.
    for (size_t i = 0; i < 2 * 16000; ++i) {
        const float v = float(expected(i));
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), b, b + 4);
    }
    testfiles::writeBytes(raw, bytes);
    // In this style the child starts the test binary afresh and runs this test from the top, so
    // SDL has not yet chosen a driver there. The child has its own process id, so it writes and
    // reads its own scratch file.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Passing needs both exit code 0 and the final message on stderr, so the text printed by
    // recordThroughSdl() and this pattern must change together.
    EXPECT_EXIT(std::exit(recordThroughSdl(raw)), ::testing::ExitedWithCode(0),
                "recorded through SDL");
}

}  // namespace
