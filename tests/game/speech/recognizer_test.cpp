// The on-device recognizer and synthesizer on real models and the clips made at build time.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_backend.h"
#include "engine/audio/microphone.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/time.h"
#include "game/speech/on_device_speech.h"
#include "game/speech/speech_libraries.h"
#include "game/speech/sphinx_decoder.h"

using namespace game;

namespace {

// Runs the Sphinx decoder and the on-device speech plugin on WAV clips from the build directory
// and checks what they hear, say and log. clips.tsv lists the clips and catalogue.json the
// answers; wavSamples() turns a clip into samples for SphinxDecoder, whose grammar has to be set
// before decode() can hear a word. The OnDevicePlugin tests feed the microphone from a file
// instead: a worker decodes after stopRecognizer(), and the result reaches results_ in a later
// update(). The last tests use libraries that fail to load and expect empty answers, not failures.
const std::string kClips = std::string(KELIME_BINARY_DIR) + "/speech-clips/";

// One row of clips.tsv. In the accuracy test, kind "word" is scored against expected, "offlist"
// should be turned down by the grammar, and other kinds are passed over.
struct Clip {
    std::string file, expected, voice, noise, kind;
};

std::vector<Clip> clips() {
    std::ifstream in(kClips + "clips.tsv");
    std::vector<Clip> out;
    std::string line;
    while (std::getline(in, line)) {
        Clip c;
        std::stringstream f(line);
        std::getline(f, c.file, '\t');
        std::getline(f, c.expected, '\t');
        std::getline(f, c.voice, '\t');
        std::getline(f, c.noise, '\t');
        std::getline(f, c.kind, '\t');
        out.push_back(c);
    }
    return out;
}

// 16-bit mono samples of a clip (the tool writes plain 44-byte-header WAV files).
std::vector<std::int16_t> wavSamples(const std::string& file, int& rate) {
    std::ifstream in(kClips + file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_GT(bytes.size(), 44u) << file;
    // The rate is stored low byte first at offset 24, and three of its four bytes are read. For
    // 16000 they are 0x80, 0x3E and 0x00: 128 + 62 * 256 + 0.
    rate = int(std::uint8_t(bytes[24]) | (std::uint8_t(bytes[25]) << 8) |
               (std::uint8_t(bytes[26]) << 16));
    std::vector<std::int16_t> out((bytes.size() - 44) / 2);
    // Each byte passes through uint8_t because a plain char may be signed, and 0xFF widened as -1
    // would swamp the other byte. 0xFF, 0x7F gives 0x7FFF, that is 32767.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = std::int16_t(std::uint16_t(std::uint8_t(bytes[44 + 2 * i]) |
                                            (std::uint8_t(bytes[45 + 2 * i]) << 8)));
    return out;
}

// Each voice-answer activity of the demo project: its answers with their pronunciations.
struct Activity {
    std::vector<std::string> phrases;
    std::map<std::string, std::vector<std::string>> accepted;  // answer -> what counts as it
};

// Builds one Activity per HSS01 entry. A question with text "cat" and description "cat;kat" gives
// the phrases cat, cat, kat, and the same three forms under accepted["cat"].
std::vector<Activity> activities() {
    std::ifstream in(std::string(KELIME_BINARY_DIR) + "/content/catalogue.json");
    const auto doc = nlohmann::json::parse(in);
    std::vector<Activity> out;
    for (const auto& unit : doc["units"])
        for (const auto& csm : unit["csms"]) {
            if (csm["code"] != "HSS01") continue;
            Activity a;
            for (const auto& q : csm["questions"]) {
                const std::string text = q["text"];
                std::vector<std::string> forms{text};
                std::stringstream d(q.value("description", ""));
                std::string part;
                while (std::getline(d, part, ';'))
                    if (!part.empty()) forms.push_back(part);
                for (auto& f : forms) {
                    // decode() answers in the decoder's token form, so the accepted spellings go
                    // through the same tokens(); raw text could differ in case or punctuation.
                    std::string joined;
                    for (const auto& t : SphinxDecoder::tokens(f))
                        joined += (joined.empty() ? "" : " ") + t;
                    a.phrases.push_back(f);
                    a.accepted[text].push_back(joined);
                }
            }
            out.push_back(a);
        }
    return out;
}

// "Cat" and "cat" fold into one entry, the blank phrase vanishes, and "dog xqzv" goes as a whole
// because of its second word. Case and the full stop are gone before the lookup, so the log names
// "kedi" for "Kedi.".
TEST(Grammar, WordsTheDictionaryLacksAreDroppedWithALogLine) {
    SphinxDecoder d;
    ASSERT_TRUE(d.ok());
    engine::log::startCapture();
    const auto kept =
        d.setGrammar({"Cat", "Kedi.", "ice cream", "kedicik", "dog xqzv", "  ", "cat", "ağaç"});
    EXPECT_EQ(kept, (std::vector<std::string>{"cat", "ice cream"}));
    EXPECT_TRUE(engine::log::captured("\"kedi\" is not in the dictionary"));
    EXPECT_TRUE(engine::log::captured("\"ağaç\" is not in the dictionary"));
    EXPECT_TRUE(engine::log::captured("\"xqzv\" is not in the dictionary"));
    engine::log::stopCapture();
    EXPECT_EQ(SphinxDecoder::jsgf({{"cat"}, {"ice", "cream"}}),
              "#JSGF V1.0; grammar g; public <w> = cat | ice cream ;");
}

TEST(Grammar, NoPhraseLeftGivesNoResultInsteadOfAFailure) {
    SphinxDecoder d;
    int rate = 0;
    const auto cat = wavSamples("cat-hts-quiet.wav", rate);
    EXPECT_TRUE(d.setGrammar({"kedi", "xqzv"}).empty());
    EXPECT_EQ(d.decode(cat.data(), cat.size(), rate), "");
}

TEST(Recognizer, DecodesMadeClipsAndHearsNothingInSilence) {
    SphinxDecoder d;
    d.setGrammar({"cat", "dog", "cow", "horse", "pig", "rabbit", "mouse", "lion", "fish", "duck"});
    int rate = 0;
    for (const char* f : {"cat-hts-quiet.wav", "rabbit-espeak-noisy.wav", "duck-hts-noisy.wav"}) {
        const auto s = wavSamples(f, rate);
        ASSERT_EQ(rate, 16000);
        // The expected word is the file name up to its first hyphen: "rabbit-espeak-noisy.wav"
        // gives "rabbit".
        const std::string want = std::string(f).substr(0, std::string(f).find('-'));
        EXPECT_EQ(d.decode(s.data(), s.size(), rate), want) << f;
    }
    for (const char* f : {"silence-quiet.wav", "silence-noisy.wav"}) {
        const auto s = wavSamples(f, rate);
        EXPECT_EQ(d.decode(s.data(), s.size(), rate), "") << f;
    }
    // A recording that runs on past the file-fed microphone's end: digital silence around it.
    {
        const auto word = wavSamples("dog-espeak-quiet.wav", rate);
        // At 16000 samples a second this puts 1 s of zeros before the word and 1.5 s after it.
        std::vector<std::int16_t> padded(16000, 0);
        padded.insert(padded.end(), word.begin(), word.end());
        padded.resize(padded.size() + 24000, 0);
        EXPECT_EQ(d.decode(padded.data(), padded.size(), rate), "dog");
        const std::vector<std::int16_t> zeros(32000, 0);
        EXPECT_EQ(d.decode(zeros.data(), zeros.size(), rate), "");
    }
    // The same clip at another rate is resampled to the model's.
    const auto cat = wavSamples("cat-hts-quiet.wav", rate);
    std::vector<std::int16_t> at8k;
    // Keeping each second sample halves the rate but not the duration: 16000 samples become 8000,
    // still one second once decode() is told 8000 Hz.
    for (size_t i = 0; i < cat.size(); i += 2) at8k.push_back(cat[i]);
    EXPECT_EQ(d.decode(at8k.data(), at8k.size(), 8000), "cat");
}

// The figure of the note: right answers of the made clips, and how many off-list words the
// grammar takes for one of its own. A floor keeps a broken grammar or conversion from passing.
TEST(Recognizer, AccuracyOverTheMadeClips) {
    const auto acts = activities();
    ASSERT_FALSE(acts.empty());
    std::map<std::string, std::pair<int, int>> byCondition;  // voice/noise -> right, total
    int right = 0, total = 0, offAccepted = 0, offTotal = 0;
    std::vector<SphinxDecoder> decoders(acts.size());
    for (size_t i = 0; i < acts.size(); ++i) decoders[i].setGrammar(acts[i].phrases);
    for (const auto& c : clips()) {
        int rate = 0;
        const auto s = wavSamples(c.file, rate);
        if (c.kind == "word") {
            // An answer that occurs in two activities is decoded and counted twice, so total can
            // exceed the number of clips.
            for (size_t i = 0; i < acts.size(); ++i) {
                auto it = acts[i].accepted.find(c.expected);
                if (it == acts[i].accepted.end()) continue;
                const std::string hyp = decoders[i].decode(s.data(), s.size(), rate);
                const bool ok =
                    std::find(it->second.begin(), it->second.end(), hyp) != it->second.end();
                right += ok;
                ++total;
                auto& b = byCondition[c.voice + "/" + c.noise];
                b.first += ok;
                ++b.second;
            }
        } else if (c.kind == "offlist") {
            // An off-list clip is tried against each activity's grammar, and a non-empty answer is
            // a false acceptance. These counts go into the figure, but no check depends on them.
            for (auto& d : decoders) {
                offAccepted += !d.decode(s.data(), s.size(), rate).empty();
                ++offTotal;
            }
        }
    }
    std::string figure =
        "on-device accuracy: " + std::to_string(right) + " of " + std::to_string(total);
    for (const auto& [k, v] : byCondition)
        figure += "; " + k + " " + std::to_string(v.first) + "/" + std::to_string(v.second);
    figure += "; off-list words accepted " + std::to_string(offAccepted) + " of " +
              std::to_string(offTotal);
    std::printf("%s\n", figure.c_str());
    RecordProperty("accuracy", figure);
    // Without a scored clip the next check would read 0 >= 0 and pass.
    ASSERT_GT(total, 0);
    // Whole-number form of a 70 percent floor: 70 right of 100 gives 700 >= 700 and passes, 69
    // gives 690 and fails.
    EXPECT_GE(right * 10, total * 7) << figure;
}

// Drives the plugin by hand, one headless frame at a time, and gathers its results in results_,
// where a repeated or dropped one shows. TearDown puts the system microphone back because
// useFile() changes state shared beyond the fixture.
class OnDevicePlugin : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::AudioBackend::close();
        engine::Time::resetAll();
        plugin_ = makeOnDeviceSpeechPlugin();
        plugin_->onResult = [this](const std::string& t) { results_.push_back(t); };
    }
    void TearDown() override { engine::Microphone::useSystem(); }
    // What a headless frame does: waits for the plugin's workers, then the game thread runs.
    void frame(double sec) {
        // Engine time moves by sec, while the wait below runs on the real clock for at most 20 s,
        // so a slow decode does not alter the elapsed time a test sees. update() comes last
        // because it delivers what the workers finished.
        engine::Time::beginFrame(sec);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (engine::LocalLoads::count() > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        plugin_->update();
    }
    // Records 2.5 s of engine time and stops. The decode begun by the stop may still be running on
    // return; its result needs a further frame() to arrive.
    void listenTo(const std::string& file) {
        engine::Microphone::useFile(kClips + file);
        plugin_->startRecognizer("Speak any");
        frame(2.5);
        plugin_->stopRecognizer();
    }
    std::unique_ptr<SpeechPlugin> plugin_;
    std::vector<std::string> results_;
};

TEST_F(OnDevicePlugin, FileMicrophoneRecordingIsRecognisedAndDeliveredOnUpdate) {
    plugin_->setRecognizerLanguage("en-EN");
    plugin_->setGrammar(
        {"mother", "father", "baby", "grand mother", "grandmother", "sister", "brother"});
    listenTo("baby-espeak-noisy.wav");
    // Nothing arrives from the worker by itself: only update() hands it over.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (engine::LocalLoads::count() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(results_.empty());
    frame(0.016);
    EXPECT_EQ(results_, std::vector<std::string>{"baby"});
    frame(0.016);
    EXPECT_EQ(results_.size(), 1u);
}

TEST_F(OnDevicePlugin, SilenceOrAStopWithoutAStartGivesNoResult) {
    plugin_->setGrammar({"red", "blue", "green"});
    plugin_->stopRecognizer();
    listenTo("silence-noisy.wav");
    frame(0.016);
    EXPECT_TRUE(results_.empty());
}

TEST_F(OnDevicePlugin, ANewStartAbandonsTheRecognitionBeforeIt) {
    plugin_->setGrammar({"red", "blue", "green", "black"});
    engine::Microphone::useFile(kClips + "red-hts-quiet.wav");
    plugin_->startRecognizer("");
    frame(2.0);
    // No frame runs between this stop and the start inside listenTo(), so "red" is still
    // undelivered then. The frame in listenTo() calls update(), which would deliver it if the new
    // start had not dropped it.
    plugin_->stopRecognizer();
    listenTo("black-hts-quiet.wav");
    frame(0.016);
    EXPECT_EQ(results_, std::vector<std::string>{"black"});
}

TEST_F(OnDevicePlugin, CancelDropsTheDecodeInFlight) {
    plugin_->setGrammar({"cat", "dog"});
    listenTo("cat-hts-quiet.wav");
    // The frame after cancel() waits for the worker, so an empty results_ means the result was
    // dropped, not merely late.
    plugin_->cancel();
    frame(0.016);
    EXPECT_TRUE(results_.empty());
}

TEST_F(OnDevicePlugin, SpeakStartAndDoneFollowPlayback) {
    std::vector<std::pair<std::string, double>> events;
    plugin_->onSpeakStart = [&] { events.push_back({"start", engine::Time::realtime()}); };
    plugin_->onSpeakDone = [&] { events.push_back({"done", engine::Time::realtime()}); };
    plugin_->setSynthesizer("en-EN", 1.0f, 1.0f);
    plugin_->speak("Hello, how are you today?");
    for (int i = 0; i < 400 && events.size() < 2; ++i) frame(0.02);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, "start");
    EXPECT_EQ(events[1].first, "done");
    // The sentence takes a second or more to say, on the engine clock.
    EXPECT_GT(events[1].second - events[0].second, 0.8);

    // Stopped while speaking: done at once, and only once.
    events.clear();
    plugin_->speak("One two three four five six seven");
    for (int i = 0; i < 10 && events.empty(); ++i) frame(0.02);
    ASSERT_EQ(events.size(), 1u);
    plugin_->stopSpeaking();
    // Two more seconds of frames would bring out a second "done" from the end of the cut-off
    // playback.
    for (int i = 0; i < 20; ++i) frame(0.1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].first, "done");
}

TEST_F(OnDevicePlugin, FasterRateSpeaksShorter) {
    // Returns the engine time between start and done. The handlers are set anew on each call since
    // they refer to that call's locals. If done does not fire in the normal run it stays at -1,
    // and the check that normal is above 0 fails.
    auto length = [&](float rate) {
        double start = -1, done = -1;
        plugin_->onSpeakStart = [&] { start = engine::Time::realtime(); };
        plugin_->onSpeakDone = [&] { done = engine::Time::realtime(); };
        plugin_->setSynthesizer("en-US", 1.0f, rate);
        plugin_->speak("The quick brown fox jumps over the lazy dog");
        for (int i = 0; i < 600 && done < 0; ++i) frame(0.02);
        return done - start;
    };
    const double normal = length(1.0f), fast = length(2.0f);
    EXPECT_GT(normal, 0);
    // A normal length of 2.4 s demands a fast one under 1.8 s, where exact halving would give 1.2
    // s.
    EXPECT_LT(fast, normal * 0.75);
}

// A tablet without the speech libraries (or with an older one lacking a function): a clear
// line in the log, and the activity goes on as with no on-device speech.
std::optional<SphinxLibrary> missingRecognizer() {
    // The first name cannot be found while the second list names the real library: one missing
    // half makes the whole load fail.
    return SphinxLibrary::load({"libsphinxbase-kelime-missing.so.3"}, {"libpocketsphinx.so.3"});
}
std::optional<FliteLibrary> oldSynthesizer() {
    // The real library, asked for a function it lacks, stands for an incompatible version.
    return FliteLibrary::load({"libflite.so.1"}, {"libflite.so.1"});
}

TEST(SpeechLibraries, AMissingLibraryOrFunctionIsNotAvailableWithTheReasonLogged) {
    engine::log::startCapture();
    EXPECT_FALSE(missingRecognizer());
    EXPECT_TRUE(engine::log::captured(
        "speech: the on-device recognizer is not available: libsphinxbase-kelime-missing.so.3"));
    EXPECT_FALSE(oldSynthesizer());
    EXPECT_TRUE(
        engine::log::captured("speech: the on-device synthesizer is not available: "
                              "libflite.so.1 lacks register_cmu_us_slt"));
    engine::log::stopCapture();
    // The system's are there on this machine.
    EXPECT_NE(SphinxLibrary::system(), nullptr);
    EXPECT_NE(FliteLibrary::system(), nullptr);

    // A decoder built without a library is still a valid object: ok() is false, and setGrammar()
    // and decode() give empty answers.
    SphinxDecoder d(nullptr, "");
    EXPECT_FALSE(d.ok());
    EXPECT_TRUE(d.setGrammar({"cat", "dog"}).empty());
    int rate = 0;
    const auto cat = wavSamples("cat-hts-quiet.wav", rate);
    EXPECT_EQ(d.decode(cat.data(), cat.size(), rate), "");
}

TEST_F(OnDevicePlugin, WithoutTheLibrariesNothingIsHeardOrSaidAndNothingBreaks) {
    SpeechLibraries missing;
    missing.sphinx = [] {
        // The static keeps the optional alive after the lambda returns, since the caller gets a
        // pointer into it. It also means the load is tried once, on first use.
        static const auto lib = missingRecognizer();
        return lib ? &*lib : nullptr;
    };
    missing.flite = [] {
        static const auto lib = oldSynthesizer();
        return lib ? &*lib : nullptr;
    };
    plugin_ = makeOnDeviceSpeechPlugin(missing);
    plugin_->onResult = [this](const std::string& t) { results_.push_back(t); };
    int events = 0;
    plugin_->onSpeakStart = [&] { ++events; };
    plugin_->onSpeakDone = [&] { ++events; };
    plugin_->setRecognizerLanguage("en-EN");
    plugin_->setGrammar({"cat", "dog"});
    // The pupil may press again: each recognition just gives no result.
    for (int i = 0; i < 2; ++i) {
        listenTo("cat-hts-quiet.wav");
        frame(0.016);
    }
    plugin_->setSynthesizer("en-EN", 1.0f, 1.0f);
    plugin_->speak("Hello");
    for (int i = 0; i < 20; ++i) frame(0.05);
    plugin_->stopSpeaking();
    EXPECT_TRUE(results_.empty());
    EXPECT_EQ(events, 0);
}

}  // namespace
