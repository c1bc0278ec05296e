// The two speech screens in running scenes: the cloud screen against the stand-in service with
// the file-fed microphone, and the label bridge over a plugin the test installs.
#include "game/speech/speech_scenes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "engine/audio/microphone.h"
#include "engine/core/frame.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/ui/text.h"
#include "game/catalogue/game_config.h"
#include "game/catalogue/selection_state.h"
#include "game/speech/speech_plugin.h"
#include "tools/speech-server/speech_server.h"

using namespace game;

namespace {

// Loads the two speech scenes, runs them frame by frame and checks what they show and what they
// ask of others. For the cloud screen a clip goes from the file-fed microphone through a real HTTP
// request to a speech server on its own thread, and the reply comes back as label text. For the
// label bridge a FakePlugin notes the commands it gets, and the test fires the plugin's handlers
// itself. Address, key, microphone and plugin are shared state, so TearDown resets them.
const std::string kClips = std::string(KELIME_BINARY_DIR) + "/speech-clips/";

class SpeechScenes : public ::testing::Test {
  protected:
    void SetUp() override {
        // Scene registration outlasts the fixture, so a static initialiser runs it once for the
        // whole process.
        static bool once = [] {
            registerSpeechScenes();
            engine::SceneManager::registerScene("empty", [](engine::Scene&) {});
            return true;
        }();
        (void)once;
        engine::Time::resetAll();
    }
    void TearDown() override {
        // The scenes go first: the bridge calls its plugin when its scene is left, so the plugin
        // has to exist until then.
        engine::SceneManager::shutdown();
        engine::Microphone::useSystem();
        setSpeechPlugin(nullptr);
        DBMenager::voiceAPIKey.reset();
        gameConfig().speechUrl.clear();
    }
    // At the default step of 1/60 s, frames(150) is 2.5 s of engine time and frames(30) half a
    // second.
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) runner_.run(dt);
    }
    // The reference points into the active scene and must not be used once another scene is
    // loaded.
    template <class T>
    T& component(const char* object) {
        auto* go = engine::SceneManager::active()->find(object);
        EXPECT_TRUE(go) << object;
        return *go->getComponent<T>();
    }
    bool shown(const char* name) { return engine::SceneManager::active()->find(name) != nullptr; }
    engine::FrameRunner runner_;
};

TEST_F(SpeechScenes, CloudScreenRecordsSendsAndShowsTheTranscript) {
    kelime::tools::SpeechServerOptions o;
    // Port 0 lets the system choose, so the address below can be built only after bind().
    o.port = 0;
    o.apiKey = "screen-key";
    o.phrases = {"cat", "dog", "cow"};
    kelime::tools::SpeechServer server(o);
    ASSERT_TRUE(server.bind());
    std::thread serving([&] { server.listen(); });
    gameConfig().speechUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    DBMenager::voiceAPIKey = "screen-key";
    engine::Microphone::useFile(kClips + "cat-hts-quiet.wav");

    ASSERT_TRUE(engine::SceneManager::loadImmediately(kGoogleVoiceSpeechScene));
    frames(2);
    auto& screen = component<GoogleVoiceSpeech>("Canvas");
    ASSERT_TRUE(screen.micConnected());
    EXPECT_TRUE(shown("Record"));
    EXPECT_FALSE(shown("StopAndPlay"));
    EXPECT_EQ(screen.speechText->text().rfind("minFreq: ", 0), 0u);
    EXPECT_GT(screen.recordingRate(), 0);

    engine::log::startCapture();
    screen.record();
    frames(1);
    EXPECT_TRUE(shown("StopAndPlay"));
    EXPECT_TRUE(shown("recording"));
    frames(150);  // 2.5 s of the clip
    // stopAndSend() returns with the reply already in resultText(), so no frame runs before the
    // first checks; the label and the buttons are looked at after the next frame.
    screen.stopAndSend();
    EXPECT_TRUE(engine::log::captured("Recording Stopped"));
    // The key is part of the request URL, so logging that URL would fail here.
    EXPECT_FALSE(engine::log::captured("screen-key"));
    engine::log::stopCapture();
    // The result text holds the raw reply after " 1-" and ends with the transcript, hence one
    // check at each end.
    EXPECT_EQ(screen.resultText().rfind(" 1-{\"results\"", 0), 0u) << screen.resultText();
    EXPECT_EQ(screen.resultText().substr(screen.resultText().size() - 3), "cat")
        << screen.resultText();
    frames(1);
    EXPECT_EQ(screen.speechText->text(), screen.resultText());
    EXPECT_TRUE(shown("Record"));
    EXPECT_FALSE(shown("recording"));

    // A wrong key: the error text, and the reason it does not read as a reply.
    DBMenager::voiceAPIKey = "not-the-key";
    screen.record();
    frames(30);
    screen.stopAndSend();
    EXPECT_EQ(screen.resultText().rfind(" 1-ERROR  :: StatusCode: 400", 0), 0u)
        << screen.resultText();
    // stop() makes listen() return; without it the join would not end, and the server has to
    // outlive the thread that uses it.
    server.stop();
    serving.join();
}

TEST_F(SpeechScenes, CloudScreenWithoutAMicrophoneShowsOnlyItsWarning) {
    engine::log::startCapture();
    // No useFile() call comes before this, so the screen looks at the system microphone, which
    // must offer no device for the test to hold.
    ASSERT_TRUE(engine::SceneManager::loadImmediately(kGoogleVoiceSpeechScene));
    frames(2);
    EXPECT_TRUE(engine::log::captured("Microphone not connected!"));
    engine::log::stopCapture();
    EXPECT_TRUE(shown("noMicrophone"));
    EXPECT_FALSE(shown("Record"));
    EXPECT_FALSE(shown("StopAndPlay"));
}

// Records what the bridge asks of the plugin.
struct FakePlugin : SpeechPlugin {
    std::vector<std::string> calls;
    void setRecognizerLanguage(const std::string& c) override { calls.push_back("lang " + c); }
    void setGrammar(const std::vector<std::string>& p) override {
        calls.push_back("grammar " + std::to_string(p.size()));
    }
    void startRecognizer(const std::string& p) override { calls.push_back("start '" + p + "'"); }
    void stopRecognizer() override { calls.push_back("stop"); }
    void setSynthesizer(const std::string& c, float pitch, float rate) override {
        // Tenths as whole numbers keep the text short: 1.0 is written as 10, where to_string() of
        // the float would give 1.000000.
        calls.push_back("synth " + c + " " + std::to_string(int(pitch * 10)) + " " +
                        std::to_string(int(rate * 10)));
    }
    void speak(const std::string& t) override { calls.push_back("speak " + t); }
    void stopSpeaking() override { calls.push_back("hush"); }
    // Not noted, because the test below picks calls by position, from the front and from the end,
    // and frame-driven entries could shift them.
    void update() override {}
    void cancel() override { calls.push_back("cancel"); }
};

TEST_F(SpeechScenes, LabelBridgeSetsUpThePluginAndShowsWhatItHears) {
    auto owned = std::make_unique<FakePlugin>();
    FakePlugin& fake = *owned;
    setSpeechPlugin(std::move(owned));
    ASSERT_TRUE(engine::SceneManager::loadImmediately(kSpeecControllerScene));
    frames(2);
    auto& ctl = component<SpeecController>("Canvas");
    ASSERT_GE(fake.calls.size(), 3u);
    EXPECT_EQ(fake.calls[0], "lang en-EN");
    EXPECT_EQ(fake.calls[1], "synth en-EN 10 10");

    ctl.StartListening();
    ctl.StopListening();
    // Calling an empty std::function throws, so both handlers are checked before the test fires
    // them.
    ASSERT_TRUE(fake.onPartialResult && fake.onResult);
    fake.onPartialResult("gre");
    EXPECT_EQ(ctl.UIText->text(), "gre");
    fake.onResult("green");
    EXPECT_EQ(ctl.UIText->text(), "green");
    ctl.StartSpeech("hello");
    ctl.StopSpeech();
    engine::log::startCapture();
    fake.onSpeakStart();
    fake.onSpeakDone();
    EXPECT_TRUE(engine::log::captured("Talking started...."));
    EXPECT_TRUE(engine::log::captured("Talking stoped ...."));
    engine::log::stopCapture();
    const std::vector<std::string> tail(fake.calls.end() - 4, fake.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"start ''", "stop", "speak hello", "hush"}));

    // Leaving the scene: its handlers go and nothing in flight survives it.
    ASSERT_TRUE(engine::SceneManager::loadImmediately("empty"));
    // The plugin outlives the scene, so a handler left in place could later call into a destroyed
    // controller.
    EXPECT_FALSE(fake.onResult);
    EXPECT_FALSE(fake.onSpeakDone);
    EXPECT_EQ(fake.calls.back(), "cancel");
}

}  // namespace
