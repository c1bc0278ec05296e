// The recognize request as the service reads it, and the transcript of its replies.
#include "game/speech/speech.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/audio/microphone.h"
#include "engine/platform/settings.h"
#include "game/catalogue/game_config.h"
#include "game/catalogue/settings_keys.h"

using namespace game;

namespace {

// Pins down the bytes the speech client sends and how it reads the answer, without a network.
// Float samples become 16-bit numbers, low byte first, then base64 text inside a compact JSON
// body; this helper undoes the byte step so that a test can compare sample i as a number. The
// reply test feeds raw text to readTranscript(), and the last tests cover the request path with
// its key and the order in which the base address is chosen.
std::int16_t sampleAt(const std::string& bytes, size_t i) {
    return std::int16_t(
        std::uint16_t(std::uint8_t(bytes[2 * i]) | (std::uint8_t(bytes[2 * i + 1]) << 8)));
}

TEST(SpeechRequest, SevenSecondClipAt16kHzSendsItsRateAndEverySample) {
    // Seven seconds at 16000 Hz are 112000 samples of two bytes, so 224000 bytes are expected
    // below although just two samples get written.
    engine::MicrophoneClip clip(16000, 7 * 16000);
    const float said[] = {0.25f, -0.25f};
    clip.write(100, said, 2);  // a little spoken, the rest never written
    const Speech s = Speech::fromClip(clip);
    const std::string body = s.body();

    // Members in the service's order, compact, and nothing else.
    const std::string head =
        R"({"config":{"encoding":"LINEAR16","sampleRateHertz":16000,"languageCode":"en-US"},"audio":{"content":")";
    ASSERT_EQ(body.substr(0, head.size()), head);
    EXPECT_EQ(body.substr(body.size() - 3), "\"}}");
    EXPECT_EQ(body.find_first_of(" \n\t"), std::string::npos);

    const auto doc = nlohmann::json::parse(body);
    const auto bytes = base64Decode(doc["audio"]["content"].get<std::string>());
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 2u * 7 * 16000);
    // 0.25 * 32767 is 8191.75, and the fraction is cut off on both sides of zero.
    EXPECT_EQ(sampleAt(*bytes, 100), 8191);
    EXPECT_EQ(sampleAt(*bytes, 101), -8191);
    EXPECT_EQ(sampleAt(*bytes, 7 * 16000 - 1), 0);
}

TEST(SpeechRequest, SamplesScaleTruncateTowardZeroAndGoLowByteFirst) {
    struct Case {
        float in;
        std::int16_t out;
    };
    // The factor is 32767 for both signs, so -1 gives -32767 and not -32768. 0.99999 becomes about
    // 32766.67 and is cut to 32766, where rounding would give 32767.
    const Case cases[] = {{1.0f, 32767}, {-1.0f, -32767},   {0.5f, 16383},  {-0.5f, -16383},
                          {0.0f, 0},     {0.99999f, 32766}, {-0.00001f, 0}, {1e-4f, 3}};
    for (const auto& c : cases) {
        const std::string b = linear16Bytes(&c.in, 1);
        ASSERT_EQ(b.size(), 2u);
        EXPECT_EQ(sampleAt(b, 0), c.out) << c.in;
    }
    const float one = 1.0f, minusOne = -1.0f;
    EXPECT_EQ(linear16Bytes(&one, 1), std::string("\xFF\x7F", 2));
    EXPECT_EQ(linear16Bytes(&minusOne, 1), std::string("\x01\x80", 2));
}

TEST(SpeechRequest, Base64IsTheStandardAlphabetWithPadding) {
    // The prefixes of "foobar" run through the three possible remainders and their padding. The
    // last entry splits into the six-bit values 62, 63, 62, 63, which are + and / in the standard
    // alphabet.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFB\xFF\xBF", 3), "+/+/"}};
    for (const auto& [raw, text] : vectors) {
        EXPECT_EQ(base64Encode(raw), text);
        EXPECT_EQ(base64Decode(text), raw);
    }
    // In order: a length that is not a multiple of four, one symbol with too few bits for a byte,
    // data after padding, a symbol outside the alphabet, and padding inside a group.
    for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9*", "Zm=v"})
        EXPECT_FALSE(base64Decode(bad)) << bad;
}

TEST(SpeechReply, TranscriptOnlyFromTheFirstAlternativeOfTheFirstResult) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"{}", std::nullopt},
        {R"({"results":[]})", std::nullopt},
        {R"({"results":[{"alternatives":[]}]})", std::nullopt},
        {R"({"results":[{}]})", std::nullopt},
        {R"({"results":[{"alternatives":[{"transcript":"apple","confidence":0.967}]}],"totalBilledTime":"2s","requestId":"7"})",
         "apple"},
        {R"({"results":[{"alternatives":[{"transcript":"cat"},{"transcript":"cut"}]},{"alternatives":[{"transcript":"dog"}]}]})",
         "cat"},
        {"ERROR  :: StatusCode: 400, ReasonPhrase: 'Bad Request'", std::nullopt},
        {"", std::nullopt},
        {R"({"results":"apple"})", std::nullopt},
    };
    for (const auto& [reply, want] : cases) EXPECT_EQ(readTranscript(reply), want) << reply;
}

TEST(SpeechRequest, TheKeyStaysOneQueryValue) {
    EXPECT_EQ(recognizeUrl("AIzaSy-abc_123"), "v1/speech:recognize?key=AIzaSy-abc_123");
    EXPECT_EQ(recognizeUrl(""), "v1/speech:recognize?key=");
    // Left as they are, & would begin another parameter and # would end the query, so the key
    // would arrive cut short.
    EXPECT_EQ(recognizeUrl("k&x=1#f /"), "v1/speech:recognize?key=k%26x%3D1%23f%20%2F");
}

}  // namespace

namespace {

TEST(SpeechAddress, OptionThenSettingThenTheLoopbackStandIn) {
    auto& settings = engine::Settings::instance();
    // Both stores outlive the test, so they are emptied first and again at the end; a leftover
    // value would hide the fallback.
    settings.remove(settingsKey::speechBaseUri);
    gameConfig().speechUrl.clear();
    EXPECT_EQ(speechBaseUri(), "http://127.0.0.1:8091/");
    settings.setString(settingsKey::speechBaseUri, "http://speech.example/");
    EXPECT_EQ(speechBaseUri(), "http://speech.example/");
    gameConfig().speechUrl = "http://127.0.0.1:9/";
    EXPECT_EQ(speechBaseUri(), "http://127.0.0.1:9/");
    gameConfig().speechUrl.clear();
    settings.remove(settingsKey::speechBaseUri);
}

}  // namespace
