// The voice answer activity in its real scene: the hold-to-talk timings on both recognizer paths,
// the pulsing ring, pruning to fifteen, the judge's forms and pronunciations, the replay button,
// the cloud replies through a loopback service, the countdown with the side menu, and a device
// with no microphone. The on-device recognizer is a scripted plugin of the test's own.
#include <httplib.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>

#include "engine/audio/microphone.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/activities/kinds.h"
#include "game/activities/voice_answer/controller.h"
#include "game/activities/voice_answer/speech_button.h"
#include "game/cache/culture.h"
#include "game/catalogue/settings_keys.h"
#include "game/speech/speech_plugin.h"
#include "tests/game/activity/activity_fixture.h"

namespace acttest {
namespace {

using game::voice_answer::sescontroller;
using game::voice_answer::SpeechButton;

// Shown both when the service recognised nothing and when it reported an error, so the text alone
// can't tell the two apart; the tests look at the replay button and the answer text for that.
constexpr const char* kNotRecognised = "Sesinizi Tan\xC4\xB1yamad\xC4\xB1k";

// Records what the activity asks of the recognizer; a stop hands over the text set beforehand.
class ScriptedPlugin : public game::SpeechPlugin {
  public:
    void setRecognizerLanguage(const std::string& code) override { language = code; }
    void setGrammar(const std::vector<std::string>& phrases) override { grammar = phrases; }
    void startRecognizer(const std::string& prompt) override { prompts.push_back(prompt); }
    // The result is delivered inside the stop call, so an answer is already judged when the frame
    // with the release ends. With no text set, or no listener, the stop is only counted. The text
    // isn't used up: a later stop hands it over again.
    void stopRecognizer() override {
        ++stops;
        if (heard && onResult) onResult(*heard);
    }
    void setSynthesizer(const std::string&, float, float) override {}
    void speak(const std::string&) override {}
    void stopSpeaking() override {}
    void update() override {}

    std::string language;
    std::vector<std::string> grammar, prompts;
    int stops = 0;
    std::optional<std::string> heard;
};

// A loopback recognize service: answers each request with the next canned reply, and can hold
// a reply until the test lets it go.
class CloudStandIn {
  public:
    // The port is bound before the thread starts, so baseUri() is valid as soon as the constructor
    // returns. The handler runs on the server's own threads, and the mutex guards what it shares
    // with the test.
    CloudStandIn() {
        server_.Post(
            "/v1/speech:recognize", [this](const httplib::Request& req, httplib::Response& res) {
                // A unique_lock is needed because the wait gives up the mutex while a reply is
                // held; otherwise reply(), requests() and release() would block. The request is
                // recorded before the wait, so a held one already counts in requests().
                std::unique_lock lock(mutex_);
                bodies.push_back(req.body);
                keys.push_back(req.get_param_value("key"));
                cv_.wait(lock, [this] { return !holding_; });
                // The reply is chosen after the wait and copied before its entry is erased. With
                // nothing queued the service answers 200 with an empty JSON object, which the
                // activity takes as nothing recognised.
                const auto [status, body] =
                    replies_.empty() ? std::pair{200, std::string("{}")} : replies_.front();
                if (!replies_.empty()) replies_.erase(replies_.begin());
                res.status = status;
                res.set_content(body, "application/json");
            });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // Held replies are let go first: a handler still waiting would never finish, and stopping and
    // joining the server would hang.
    ~CloudStandIn() {
        release();
        server_.stop();
        thread_.join();
    }
    std::string baseUri() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    void reply(int status, std::string body) {
        std::lock_guard lock(mutex_);
        replies_.emplace_back(status, std::move(body));
    }
    // Call this before the request is made; a reply already past the wait is not held back.
    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    // The inner block gives up the mutex before the wake-up, so a woken handler can take it
    // straight away.
    void release() {
        {
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        cv_.notify_all();
    }
    size_t requests() {
        std::lock_guard lock(mutex_);
        return bodies.size();
    }
    // One entry per request, in the order of arrival and at the same index in both lists.
    std::vector<std::string> bodies, keys;

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool holding_ = false;
    std::vector<std::pair<int, std::string>> replies_;
};

// The text goes into the JSON as it is, with no escaping, so it must not contain quotes or
// backslashes.
std::string transcriptReply(const std::string& text) {
    return R"({"results":[{"alternatives":[{"transcript":")" + text +
           R"(","confidence":0.9}]}],"totalBilledTime":"2s"})";
}

class VoiceAnswerTest : public ActivityTest {
  protected:
    // The raw pointer is taken before ownership moves to the game, and it lets the tests read what
    // was recorded and set the text to be heard. It is valid until TearDown() replaces the plugin.
    void SetUp() override {
        ActivityTest::SetUp();
        game::registerActivityKinds();
        Settings::instance().setInt(game::settingsKey::sesKomuTutorial, 1);
        auto p = std::make_unique<ScriptedPlugin>();
        plugin = p.get();
        game::setSpeechPlugin(std::move(p));
    }
    // The plugin and the microphone source are set for the whole process, so both are put back;
    // otherwise the next test would inherit them.
    void TearDown() override {
        ActivityTest::TearDown();
        game::setSpeechPlugin(nullptr);
        Microphone::useSystem();
    }

    /// A one-second tone as the microphone (raw 16-bit samples at 16 kHz).
    void microphone() {
        // The sign flips every 20 samples, so one full wave takes 40 and 16000 / 40 gives a 400 Hz
        // square wave of height 8000. The file is closed before it is handed over, so the last
        // samples are written out.
        const auto path = dir / "mic.raw";
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 16000; ++i) {
            const int16_t s = static_cast<int16_t>(8000 * ((i / 20) % 2 ? 1 : -1));
            out.write(reinterpret_cast<const char*>(&s), 2);
        }
        out.close();
        Microphone::useFile(path.string(), 16000);
    }

    /// Questions with a picture and a sound; `descriptions[i]` becomes question i's description.
    void open(const std::vector<std::string>& words,
              const std::vector<std::string>& descriptions = {}) {
        // Picture and sound files are named after the word, so words in one call should differ.
        std::vector<Q> qs;
        for (const auto& w : words) qs.push_back({w, png(w + ".png"), mp3(w + ".mp3")});
        catalogue({{"Hayvanlar", "Söyle Bakalım", "soyle", "HSS01", qs}});
        // The descriptions are written straight into the loaded catalogue, which the helper's
        // question type has no place for. This has to come before the scene loads, because the
        // controller splits them into pronunciations while it prepares. Missing entries leave a
        // question as it is, and surplus ones are dropped.
        auto& questions = *firebaseController::proje->units->front().csms->front().questions;
        for (size_t i = 0; i < descriptions.size() && i < questions.size(); ++i)
            questions[i].description = descriptions[i];
        SceneManager::loadImmediately("HSS01");
        run(0.2);
    }
    /// Opens, presses play and waits for the first question.
    void play(const std::vector<std::string>& words,
              const std::vector<std::string>& descriptions = {}) {
        open(words, descriptions);
        tap("playbutton");
        ASSERT_TRUE(runUntil([&] { return questionShown(); }, 5));
    }
    // Both conditions are needed: the round must be running and the talk button must accept a
    // press. Between two questions this is false, so tests wait on it before they answer again.
    bool questionShown() { return ctrl().oyunBasladiMi && ctrl().seppechbutton->enabled(); }

    sescontroller& ctrl() { return *scene().find("sescontroller")->getComponent<sescontroller>(); }
    SpeechButton& button() { return *ctrl().seppechbutton; }
    GameObject& speechButtonObject() { return button().gameObject(); }
    // The finger stays down through any later run() until release() lifts it, so the time between
    // the two calls is the length of the hold.
    void press() {
        const Vec2 at = screenOf(speechButtonObject());
        frame([&] { Input::injectPointer(1, TouchPhase::Began, at); });
    }
    void release() {
        const Vec2 at = screenOf(speechButtonObject());
        frame([&] { Input::injectPointer(1, TouchPhase::Ended, at); });
    }
    bool loadingShown() { return ctrl().loadingButtonAnim->activeSelf(); }
    std::string text(const char* name) {
        return scene().find(name)->getComponent<engine::Text>()->text();
    }
    size_t replayButtons() { return scene().findAll("sesTekrar").size(); }
    bool passUsable() { return ctrl().pasButton->interactable(); }

    /// Runs frames until `cond` holds, for at most `wallSec` of real time: a reply of the
    /// loopback service comes in real time, however fast the frames go.
    bool settle(const std::function<bool()>& cond, double wallSec = 20) {
        // The condition is tested before each frame, so one that already holds costs no game time.
        // The 2 ms sleep lets the service's thread work. With frames of 1/60 s, game time can run
        // about eight times as fast as real time here, so countdowns go on during the wait.
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(static_cast<int>(wallSec * 1000));
        while (std::chrono::steady_clock::now() < end) {
            if (cond()) return true;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return cond();
    }

    ScriptedPlugin* plugin = nullptr;
};

// ---- The judge ----

TEST(VoiceAnswerForms, ComparisonFormDropsPunctuationCaseAndTheDotlessI) {
    // Inner blanks, hyphens and both the straight and the curly apostrophe vanish, while letters
    // such as \xC3\xA7 keep their marks and are only lowered. The escapes are UTF-8 bytes.
    struct Case {
        const char* in;
        const char* form;
    } cases[] = {
        {"Kitap.", "kitap"},
        {"kitap", "kitap"},
        {"kahve-altı", "kahvealti"},
        {"ice cream", "icecream"},
        {"It's", "its"},
        {"a?b!c:d;e*f/g+h,i_j", "abcdefghij"},
        {"don\xE2\x80\x99t", "dont"},
        {"\xC3\x87ilek", "\xC3\xA7ilek"},
        {"G\xC3\x9CZEL", "g\xC3\xBCzel"},
        {"\xC4\xB0nek", "inek"},
    };
    for (const char* culture : {"tr-TR", "en-US"}) {
        // The result is asserted because the pass would otherwise quietly test the previous
        // culture again.
        ASSERT_TRUE(game::setCulture(culture));
        for (const Case& c : cases)
            EXPECT_EQ(sescontroller::karsilastirmayaHazirla(c.in), c.form)
                << culture << ": " << c.in;
        // An upper-case I ends dotted whether the culture lowers it to dotted or dotless i.
        EXPECT_EQ(sescontroller::karsilastirmayaHazirla("PIG"), "pig") << culture;
    }
    // The culture is global, so the default used by the other tests is put back.
    game::setCulture("tr-TR");
}

TEST_F(VoiceAnswerTest, TheJudgeTakesListedPronunciationsAndComparisonForms) {
    struct Case {
        const char* answer;
        const char* description;
        const char* heard;
        bool right;
    } cases[] = {
        {"Elma", "elma;alma", "alma", true},         // a listed pronunciation, as heard
        {"Elma", "elma;alma", "Elma.", true},        // the same comparison form
        {"Elma", "elma;alma", "elmalar", false},     // a longer word is another word
        {"kedi", "kedi; kedicik", "kedicik", true},  // only the trimmed alternative matches
        {"  ice cream ", "", "Ice-cream", true},     // the answer loses its outer blanks
        {"dog", "", "cat", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " / " + c.heard);
        play({c.answer}, {c.description});
        // The judge is called directly, so neither a microphone nor a recognizer takes part. With
        // a single question, a right answer empties the list and a wrong one leaves it there,
        // which the two checks below read off.
        ctrl().soruCevapla(c.heard);
        EXPECT_EQ(ctrl().dogruSay, c.right ? 1 : 0);
        EXPECT_EQ(ctrl()._soruList.empty(), c.right);
        // Each case needs a scene of its own, since a wrong answer leaves the question open.
        SceneManager::shutdown();
    }
}

TEST_F(VoiceAnswerTest, PronunciationsKeepEachPartAndEndWithTheAnswer) {
    open({"kedi", "dog"}, {"kedi; kedicik", ""});
    // The questions are shuffled on preparation, so they are looked up by answer and not by
    // position.
    std::map<std::string, std::vector<std::string>> byAnswer;
    for (const auto& item : ctrl()._soruList) byAnswer[*item->cevap] = item->okunuslar;
    // The description is cut at the semicolon and the blank after it stays, so "kedi; kedicik"
    // gives "kedi" and " kedicik", then the answer itself. An empty description adds no part of
    // its own, which leaves just "dog".
    EXPECT_EQ(byAnswer["kedi"], (std::vector<std::string>{"kedi", " kedicik", "kedi"}));
    EXPECT_EQ(byAnswer["dog"], (std::vector<std::string>{"dog"}));
    // The recognizer is given every answer and pronunciation once, trimmed.
    const std::set<std::string> grammar(plugin->grammar.begin(), plugin->grammar.end());
    EXPECT_EQ(grammar, (std::set<std::string>{"kedi", "kedicik", "dog"}));
}

TEST_F(VoiceAnswerTest, AWrongAnswerShowsTheTextInRedAndAddsOneReplayButton) {
    play({"dog", "cat"});
    // A copy, because the field changes when the next question comes and is compared with this one
    // at the end.
    const std::string expected = ctrl().dogruCevap;
    EXPECT_FALSE(passUsable());
    ctrl().soruCevapla("banana");
    EXPECT_EQ(text("cevaptext"), "<color=red>banana</color>");
    EXPECT_TRUE(passUsable());
    EXPECT_EQ(replayButtons(), 1u);
    ctrl().soruCevapla("apple");
    EXPECT_EQ(replayButtons(), 1u) << "a second wrong answer adds no second button";
    EXPECT_EQ(ctrl().dogruCevap, expected) << "the question stays";
    run(0.1);
    tap("sesTekrar");
    EXPECT_TRUE(ctrl().yonergeAS->isPlaying()) << "the replay plays the word";

    // The pass button skips: the answer in black, the next question without the button.
    tap("pasButton");
    EXPECT_EQ(text("cevaptext"), "<color=black>" + expected + "</color>");
    ASSERT_TRUE(runUntil([&] { return questionShown(); }, 5));
    EXPECT_EQ(replayButtons(), 0u);
    EXPECT_NE(ctrl().dogruCevap, expected);
    EXPECT_EQ(ctrl().dogruSay, 0);
}

TEST_F(VoiceAnswerTest, TwentyQuestionsPlayFifteenInRandomOrder) {
    std::vector<std::string> words;
    for (int i = 1; i <= 20; ++i) words.push_back("w" + std::to_string(i));
    open(words);
    ASSERT_EQ(ctrl()._soruList.size(), 15u);
    EXPECT_EQ(ctrl().soruSayisi, 15);
    std::vector<std::string> order;
    for (const auto& item : ctrl()._soruList) order.push_back(*item->cevap);
    std::vector<std::string> sorted = order;
    // The order goes by the number after the "w". Compared as plain text, "w10" would come before
    // "w2" and the list would not be in catalogue order.
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a.substr(1)) < std::stoi(b.substr(1));
    });
    // A shuffle could give this order by chance, but only once in 15! (about 1.3 trillion) cases.
    EXPECT_NE(order, sorted) << "not in catalogue order";
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), 15u);

    // Fifteen is the denominator: every one skipped but one right gives 7.
    tap("playbutton");
    // One right of 15 is 6.67, which is shown rounded as 7; a cut-off fraction would give 6, and
    // the original 20 questions would give 5.
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(runUntil([&] { return questionShown(); }, 5)) << i;
        if (i == 0)
            ctrl().soruCevapla(ctrl().dogruCevap);
        else
            ctrl().pasGec();
    }
    ASSERT_TRUE(runUntil([&] { return ctrl().scoreboard->activeSelf(); }, 10));
    EXPECT_EQ(text("scoreText"), "7");
}

TEST_F(VoiceAnswerTest, BadQuestionsArePrunedAndTheRestPlaysToTheEnd) {
    // Sixty letters are no reason to drop a question: the two that stay are "dog" and this word.
    const std::string longWord(60, 'w');
    catalogue({{"Hayvanlar",
                "Söyle Bakalım",
                "soyle",
                "HSS01",
                {{"dog", png("dog.png"), mp3("dog.mp3")},
                 {"cat", std::nullopt, mp3("cat.mp3")},
                 {"cow", png("cow.png"), junk("cow.mp3")},
                 {"pig", junk("pig.png"), mp3("pig.mp3")},
                 {longWord, png("long.png"), mp3("long.mp3")}}}});
    SceneManager::loadImmediately("HSS01");
    run(0.2);
    ASSERT_EQ(ctrl()._soruList.size(), 2u) << "no picture, a broken sound, a broken picture";
    tap("playbutton");
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(runUntil([&] { return questionShown(); }, 5));
        // The added full stop disappears in the comparison form, so both answers still count as
        // right and the score reaches 100.
        ctrl().soruCevapla(ctrl().dogruCevap + ".");
    }
    ASSERT_TRUE(runUntil([&] { return ctrl().scoreboard->activeSelf(); }, 10));
    EXPECT_EQ(text("scoreText"), "100");
    EXPECT_EQ(sescontroller::puan, 100);
}

// ---- The hold-to-talk control ----

TEST_F(VoiceAnswerTest, OnDeviceAPressStartsTheRecognizerAndItsTextIsJudged) {
    // Even the on-device path needs a capture device, because without one the activity reports the
    // missing microphone and doesn't start the recognizer.
    microphone();
    play({"dog"});
    EXPECT_EQ(plugin->language, "en-EN");
    // Set before the press and handed over when the release stops the recognizer. The checks after
    // release() therefore need no wait.
    plugin->heard = "dog";
    press();
    ASSERT_EQ(plugin->prompts, (std::vector<std::string>{"Speak any"}));
    EXPECT_TRUE(button().effect->activeSelf());
    run(1.0);
    release();
    EXPECT_EQ(plugin->stops, 1);
    EXPECT_FALSE(button().effect->activeSelf());
    EXPECT_EQ(ctrl().dogruSay, 1);
    EXPECT_EQ(text("cevaptext"), "<color=green>dog</color>");
}

TEST_F(VoiceAnswerTest, CloudHeldTwoSecondsStopsOnReleaseAndShowsTheWait) {
    microphone();
    CloudStandIn cloud;
    // Address, choice of recognizer and key are set before play() starts the activity. The value 2
    // selects the cloud service.
    Settings::instance().setString(game::settingsKey::speechBaseUri, cloud.baseUri());
    Settings::instance().setInt(game::settingsKey::selectPlugin, 2);
    game::DBMenager::voiceAPIKey = "test-key";
    cloud.reply(200, transcriptReply("dog"));
    play({"dog"});
    press();
    EXPECT_TRUE(Microphone::isRecording(""));
    EXPECT_TRUE(plugin->prompts.empty()) << "the on-device recognizer stays out of it";
    run(2.0);
    release();
    EXPECT_FALSE(Microphone::isRecording(""));
    EXPECT_TRUE(loadingShown());
    EXPECT_FALSE(ctrl().voiceButton->activeSelf());
    // The judgement waits for an answer over a real connection, so settle() is used here and not
    // runUntil(), which counts game time.
    ASSERT_TRUE(settle([&] { return ctrl().dogruSay == 1; }));
    EXPECT_FALSE(loadingShown());
    ASSERT_EQ(cloud.keys.size(), 1u);
    EXPECT_EQ(cloud.keys[0], "test-key");
    EXPECT_EQ(text("speechText"), "dog");
}

TEST_F(VoiceAnswerTest, CloudHeldFourAndAHalfSecondsRunsToFive) {
    microphone();
    CloudStandIn cloud;
    Settings::instance().setString(game::settingsKey::speechBaseUri, cloud.baseUri());
    Settings::instance().setInt(game::settingsKey::selectPlugin, 2);
    // The reply is held so that the waiting sign can't be taken away before it is checked.
    cloud.hold();
    play({"dog"});
    press();
    run(4.5);
    release();
    EXPECT_TRUE(Microphone::isRecording("")) << "a late release does nothing";
    EXPECT_FALSE(loadingShown());
    // The two short runs close in on the limit: at about 4.9 s the recording still goes on, at
    // about 5.1 s it has ended without any further release.
    run(0.4);
    EXPECT_TRUE(Microphone::isRecording(""));
    run(0.2);
    EXPECT_FALSE(Microphone::isRecording("")) << "stopped at 5 s";
    EXPECT_TRUE(loadingShown());
    ASSERT_TRUE(settle([&] { return cloud.requests() == 1; }));
    cloud.release();
}

TEST_F(VoiceAnswerTest, TheRingGrowsToItsTopThenSwingsBelowIt) {
    microphone();
    play({"dog"});
    press();
    auto scale = [&] { return button().effect->transform().localScale.x; };
    float first = 0;
    // The loop stops at the first frame above 1.2. The tolerance accepts frames 10 to 14, from
    // 0.17 s to 0.23 s. If the ring doesn't get there within 15 frames, the time stays 0 and the
    // check fails.
    for (int i = 0; i < 15 && !first; ++i) {
        frame();
        if (scale() > 1.2f) first = static_cast<float>(i + 1) / 60;
    }
    EXPECT_NEAR(first, 0.2f, 0.04f) << "from 1 to just above 1.2";
    float low = 2, high = 0;
    // 180 frames are 3 s, enough for several swings. The lowest value has to stay near 1.1, so
    // after the first climb the ring doesn't shrink back to 1.
    for (int i = 0; i < 180; ++i) {
        frame();
        low = std::min(low, scale());
        high = std::max(high, scale());
    }
    EXPECT_NEAR(low, 1.1f, 0.03f);
    EXPECT_NEAR(high, 1.2f, 0.03f);
    release();
}

// ---- Cloud replies ----

TEST_F(VoiceAnswerTest, CloudRepliesWithoutATranscriptAreToldAndOnlyAnEmptyResultIsJudged) {
    microphone();
    CloudStandIn cloud;
    Settings::instance().setString(game::settingsKey::speechBaseUri, cloud.baseUri());
    Settings::instance().setInt(game::settingsKey::selectPlugin, 2);
    // Replies are served in the order they are queued, so the first recording gets the empty
    // result and the second the error.
    cloud.reply(200, "{}");
    cloud.reply(
        400,
        R"({"error":{"code":400,"message":"API key not valid.","status":"INVALID_ARGUMENT"}})");
    play({"dog"});
    // A full hold and release. It returns true once no reply is pending, whatever that reply was,
    // so the callers have to check the outcome themselves.
    auto record = [&] {
        press();
        run(1.0);
        release();
        return settle([&] { return !ctrl().bekleyenCevap; });
    };
    // Nothing recognised: told, and judged wrong with the message as the answer.
    ASSERT_TRUE(record());
    EXPECT_EQ(text("speechText"), kNotRecognised);
    EXPECT_EQ(replayButtons(), 1u);
    EXPECT_TRUE(ctrl().voiceButton->activeSelf());
    // An error of the service: told, the button back, no judgement.
    run(0.1);
    // The first recording has left its message here. If the text is the same after the second, no
    // judgement was made, since the judge would have written to it.
    const std::string before = text("cevaptext");
    ASSERT_TRUE(record());
    EXPECT_EQ(text("speechText"), kNotRecognised);
    EXPECT_EQ(text("cevaptext"), before);
    EXPECT_TRUE(ctrl().voiceButton->activeSelf());
    EXPECT_TRUE(button().enabled());
    EXPECT_EQ(cloud.requests(), 2u);
}

TEST_F(VoiceAnswerTest, AReplyAfterTheTimeRanOutIsIgnored) {
    microphone();
    CloudStandIn cloud;
    Settings::instance().setString(game::settingsKey::speechBaseUri, cloud.baseUri());
    Settings::instance().setInt(game::settingsKey::selectPlugin, 2);
    cloud.reply(200, transcriptReply("dog"));
    cloud.hold();
    play({"dog", "cat"});
    ctrl().okunuslarList = {"dog", "cat"};  // whichever is shown, "dog" would be right
    press();
    run(0.5);
    release();
    // The request has to reach the service before time runs out; otherwise there would be no late
    // reply to ignore.
    ASSERT_TRUE(settle([&] { return cloud.requests() == 1; }));
    // Cutting the countdown to 0.1 s lets the next 0.3 s run past zero without playing the whole
    // 30 s.
    ctrl().currentTime = 0.1f;
    run(0.3);
    ASSERT_FALSE(ctrl().oyunBasladiMi) << "the time ran out";
    EXPECT_EQ(ctrl()._soruList.size(), 1u) << "counted as a skip";
    cloud.release();
    // The pending mark is cleared even though the reply isn't used. After that neither the score
    // nor the list may have changed: "dog" would have counted as right and taken away the second
    // question.
    ASSERT_TRUE(settle([&] { return !ctrl().bekleyenCevap; }));
    run(0.1);
    EXPECT_EQ(ctrl().dogruSay, 0);
    EXPECT_EQ(ctrl()._soruList.size(), 1u);
    EXPECT_TRUE(runUntil([&] { return questionShown(); }, 5)) << "the next question comes";
}

// ---- Countdown and microphone ----

TEST_F(VoiceAnswerTest, TheSideMenuHoldsTheCountdownButNotTheGame) {
    play({"dog"});
    run(1.0);
    tap("pause");
    ASSERT_TRUE(ctrl().solMenuIsOpen);
    const float left = ctrl().currentTime;
    // Ten seconds would show clearly in the countdown if it were still running, and they stay
    // below the 30 s limit.
    run(10.0);
    EXPECT_FLOAT_EQ(ctrl().currentTime, left);
    // With the time scale still at 1, the countdown is held by the activity itself and not by a
    // stopped clock.
    EXPECT_EQ(Time::timeScale(), 1.0f) << "the game does not freeze";
    ctrl().resume();
    run(1.0);
    EXPECT_LT(ctrl().currentTime, left - 0.9f);
}

TEST_F(VoiceAnswerTest, TimeRunningOutSkipsWithTheWrongSound) {
    play({"dog", "cat"});
    // Just past the 30 s limit and short of the next question, so the skipped word is gone and the
    // talk button is still hidden.
    run(30.2);
    EXPECT_EQ(ctrl()._soruList.size(), 1u);
    EXPECT_FALSE(ctrl().voiceButton->activeSelf());
    ASSERT_TRUE(runUntil([&] { return questionShown(); }, 5));
    // The next question starts with a full countdown, not with what the last one left over.
    EXPECT_NEAR(ctrl().currentTime, 30, 0.1);
    EXPECT_EQ(ctrl().dogruSay, 0);
}

TEST_F(VoiceAnswerTest, NoMicrophoneIsToldOnBothPaths) {
    // The value 2 takes the cloud path and 1 the on-device one. On both, the press must end in the
    // message, and the recognizer must not be started.
    for (int select : {2, 1}) {
        SCOPED_TRACE(select);
        Settings::instance().setInt(game::settingsKey::selectPlugin, select);
        play({"dog"});  // the tests' audio driver has no capture device
        EXPECT_FALSE(ctrl().micConnected);
        press();
        EXPECT_EQ(text("speechText"), "Mikrafona eri\xC5\x9Fim sa\xC4\x9Flanamad\xC4\xB1.");
        EXPECT_TRUE(plugin->prompts.empty());
        release();
        // The next pass needs a fresh scene, since the choice of recognizer is changed before it
        // opens.
        SceneManager::shutdown();
    }
}

}  // namespace
}  // namespace acttest
