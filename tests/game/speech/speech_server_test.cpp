// The stand-in cloud service: the client's request recognised end to end, and its refusals.
#include "tools/speech-server/speech_server.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "game/speech/speech.h"

using namespace game;
using namespace kelime::tools;

namespace {

// Exercises the speech server through the game's own client and by direct calls. clipSamples()
// reads a clip, Speech turns it into a request, sendToApi() posts it, and readTranscript() reads
// the word out of the JSON reply. One server, loaded with the phrases of the built catalogue, runs
// on its own thread for the whole suite. handle() takes a key and a body without HTTP, which lets
// the refusal tests see the exact status and error body.
const std::string kClips = std::string(KELIME_BINARY_DIR) + "/speech-clips/";

std::vector<float> clipSamples(const std::string& file) {
    std::ifstream in(kClips + file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> out((bytes.size() - 44) / 2);
    // Dividing by 32768 keeps the samples from -1 to just under 1. The client scales by 32767 and
    // truncates, so a value can come back one step smaller: 16384 becomes 0.5 and is sent as
    // 16383.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float(std::int16_t(std::uint16_t(std::uint8_t(bytes[44 + 2 * i]) |
                                                  (std::uint8_t(bytes[45 + 2 * i]) << 8)))) /
                 32768.0f;
    return out;
}

class SpeechServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::ifstream in(std::string(KELIME_BINARY_DIR) + "/content/catalogue.json");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        std::string error;
        SpeechServerOptions o;
        o.port = 0;
        o.apiKey = "stand-in-key";
        o.phrases = phrasesFromCatalogue(text, error);
        ASSERT_FALSE(o.phrases.empty()) << error;
        server_ = new SpeechServer(o);
        // bind() comes before the thread starts, so port() is known when the first test asks for
        // it.
        ASSERT_TRUE(server_->bind());
        thread_ = new std::thread([] { server_->listen(); });
    }
    static void TearDownTestSuite() {
        // stop() ends listen() and join() waits for the thread to leave the server; only then may
        // both be deleted, as destroying a joinable thread ends the process.
        server_->stop();
        thread_->join();
        delete thread_;
        delete server_;
    }
    static std::string base() {
        return "http://127.0.0.1:" + std::to_string(server_->port()) + "/";
    }
    static inline SpeechServer* server_ = nullptr;
    static inline std::thread* thread_ = nullptr;
};

TEST_F(SpeechServerTest, RecognisesTheClientsRequestInTheServicesShape) {
    const auto samples = clipSamples("horse-hts-noisy.wav");
    const Speech s = Speech::fromSamples(samples.data(), samples.size(), 16000);
    std::string reply;
    ASSERT_TRUE(s.sendToApi(base(), recognizeUrl("stand-in-key"), reply));
    // The demo project accepts "hors" for "horse" too.
    const auto said = readTranscript(reply);
    ASSERT_TRUE(said) << reply;
    EXPECT_TRUE(*said == "horse" || *said == "hors") << reply;
    const auto doc = nlohmann::json::parse(reply);
    EXPECT_TRUE(doc["results"][0]["alternatives"][0].contains("confidence"));
    EXPECT_TRUE(doc.contains("totalBilledTime"));
    EXPECT_TRUE(doc.contains("requestId"));
}

TEST_F(SpeechServerTest, SilenceHasNoResults) {
    const auto samples = clipSamples("silence-quiet.wav");
    std::string reply;
    ASSERT_TRUE(Speech::fromSamples(samples.data(), samples.size(), 16000)
                    .sendToApi(base(), recognizeUrl("stand-in-key"), reply));
    // Silence is a successful exchange whose reply lacks the results member altogether, rather
    // than holding an empty list.
    EXPECT_FALSE(nlohmann::json::parse(reply).contains("results")) << reply;
    EXPECT_EQ(readTranscript(reply), std::nullopt);
}

TEST_F(SpeechServerTest, WrongOrMissingKeyGetsTheServices400) {
    const float one = 0.1f;
    const Speech s = Speech::fromSamples(&one, 1, 16000);
    // An empty key, one of the right length with a wrong last letter, and the right key with more
    // behind it: a comparison of lengths or of a prefix would let one of them through.
    for (const char* key : {"", "stand-in-kez", "stand-in-key-and-more"}) {
        std::string reply;
        EXPECT_TRUE(s.sendToApi(base(), recognizeUrl(key), reply));
        EXPECT_EQ(reply.rfind("ERROR  :: StatusCode: 400", 0), 0u) << reply;
        std::string body;
        EXPECT_EQ(server_->handle(key, s.body(), body), 400);
        EXPECT_EQ(
            body,
            R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.","status":"INVALID_ARGUMENT"}})");
    }
}

TEST_F(SpeechServerTest, MalformedRequestsAreRefused) {
    // The key is right in these calls, so the refusal has to come from the body: no JSON, an
    // encoding other than LINEAR16, a rate of 4000, and content that is not base64.
    const std::string cases[] = {
        "not json",
        R"({"config":{"encoding":"FLAC","sampleRateHertz":16000,"languageCode":"en-US"},"audio":{"content":""}})",
        R"({"config":{"encoding":"LINEAR16","sampleRateHertz":4000,"languageCode":"en-US"},"audio":{"content":""}})",
        R"({"config":{"encoding":"LINEAR16","sampleRateHertz":16000,"languageCode":"en-US"},"audio":{"content":"@@@"}})",
    };
    for (const auto& body : cases) {
        std::string reply;
        EXPECT_EQ(server_->handle("stand-in-key", body, reply), 400) << body;
        EXPECT_EQ(nlohmann::json::parse(reply)["error"]["status"], "INVALID_ARGUMENT");
    }
}

TEST(SpeechServerCatalogue, PhrasesAreTheVoiceQuestionsAndTheirPronunciations) {
    // "cat" repeats the question's text and is kept once, " ket " loses its spaces, and the empty
    // end after the last semicolon adds nothing. A question without a description gives its text
    // alone, and the MGL01 entry is passed over.
    const std::string catalogue = R"({"units":[{"csms":[
        {"code":"HSS01","questions":[{"text":"cat","description":"cat;kat; ket ;"},{"text":"ice cream"}]},
        {"code":"MGL01","questions":[{"text":"dog"}]}]}]})";
    std::string error;
    EXPECT_EQ(phrasesFromCatalogue(catalogue, error),
              (std::vector<std::string>{"cat", "kat", "ket", "ice cream"}));
    // Valid JSON of the wrong shape: the list is empty and the reason is left in error.
    EXPECT_TRUE(phrasesFromCatalogue("[]", error).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
