// The real program plays the demo project's voice answer activity with spoken clips as the
// microphone (made at build time: two voices over a noise floor), on both recognizer paths: the
// on-device recognizer, and the cloud path through the stand-in speech service. It looks at the
// picture in the state dump, puts that word's clip in the microphone, holds the voice button and
// lets go, as a child would. A last run answers silence and wrong words, and checks the replay
// button, the pass button and a question that runs out of time. Screenshots go to KELIME_SHOT_DIR.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "e2e-speech-key";

// The stand-in cloud speech service, on a free loopback port; its address ends with "/".
class SpeechServerProcess {
  public:
    explicit SpeechServerProcess(const std::string& logPath)
        : server_("kelime-speech-server",
                  {"--content", std::string(KELIME_BINARY_DIR) + "/content", "--key", kKey,
                   "--port", "0"},
                  logPath),
          base_(server_.baseUrl().empty() ? "" : server_.baseUrl() + "/") {}
    const std::string& baseUrl() const { return base_; }

  private:
    e2e::ServerProcess server_;
    std::string base_;
};

std::string clip(const std::string& word, const std::string& voice = "hts",
                 const std::string& noise = "quiet") {
    return std::string(KELIME_BINARY_DIR) + "/speech-clips/" + word + "-" + voice + "-" + noise +
           ".wav";
}
std::string silence(const std::string& noise = "quiet") {
    return std::string(KELIME_BINARY_DIR) + "/speech-clips/silence-" + noise + ".wav";
}

// Answer -> its accepted pronunciations, for the first unit's voice answer activity.
std::map<std::string, std::set<std::string>> pronunciations() {
    auto cat = nlohmann::json::parse(
        std::ifstream(std::string(KELIME_BINARY_DIR) + "/content/catalogue.json"));
    std::map<std::string, std::set<std::string>> out;
    for (auto& u : cat["units"])
        for (auto& a : u["csms"]) {
            if (a["key"] != "hayvan-soyle") continue;
            for (auto& q : a["questions"]) {
                std::string d = q.value("description", ""), part;
                std::istringstream in(d);
                while (std::getline(in, part, ';')) out[q["text"]].insert(part);
            }
        }
    return out;
}

// Picture name (without extension) -> answer, for the first unit's voice answer activity.
std::map<std::string, std::string> answerOfPicture() {
    auto cat = nlohmann::json::parse(
        std::ifstream(std::string(KELIME_BINARY_DIR) + "/content/catalogue.json"));
    std::map<std::string, std::string> out;
    for (auto& u : cat["units"])
        for (auto& a : u["csms"]) {
            if (a["key"] != "hayvan-soyle") continue;
            for (auto& q : a["questions"]) {
                std::string pic = q["imageName"];
                out[pic.substr(0, pic.rfind('.'))] = q["text"];
            }
        }
    return out;
}

std::string shotDir() {
    const char* d = std::getenv("KELIME_SHOT_DIR");
    return d ? d : "";
}

class VoiceRun {
  public:
    VoiceRun(const std::string& name, const std::string& size, int select,
             const std::string& speechUrl = "", bool tutorialSeen = true)
        : box_(name), size_(size) {
        nlohmann::json settings = nlohmann::json::object();
        if (tutorialSeen) settings["sesKomuTutorial"] = 1;
        e2e::seedLaterStart(box_, settings);
        std::vector<std::string> extra;
        if (select == 2) extra = {"--speech-select", "2", "--speech-key", kKey};
        server_ = std::make_unique<e2e::ContentServerProcess>(box_.file("server.log"), extra);
        auto args = server_->gameArgs();
        // The microphone is the file microphone from the start, so the scene finds one.
        args.insert(args.end(),
                    {"--seed", "4", "--size", size, "--seconds", "900", "--mic-file", silence()});
        if (!speechUrl.empty()) args.insert(args.end(), {"--speech-url", speechUrl});
        k_ = std::make_unique<e2e::StreamedKelime>(box_, args);
        k_->sendScript(e2e::scriptFile("menu_to_animals.jsonl") +
                       e2e::scriptFile("voice_answer_open.jsonl"));
    }
    e2e::StreamedKelime& k() { return *k_; }
    bool serverUp() const { return !server_->baseUrl().empty(); }

    nlohmann::json dump() {
        last_ = k_->dump();
        return last_;
    }
    const nlohmann::json* find(const std::string& name) const {
        return last_.is_null() ? nullptr : e2e::findObject(last_["objects"], name);
    }
    bool active(const std::string& name) const {
        const auto* o = find(name);
        return o && o->value("active", false);
    }
    std::string text(const std::string& name) const {
        const auto* o = find(name);
        return o ? o->value("text", "") : "";
    }
    size_t count(const std::string& name) const {
        size_t n = 0;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& objs) {
            for (auto& o : objs) {
                if (o.value("name", "") == name && o.value("active", false)) ++n;
                if (o.contains("children")) walk(o["children"]);
            }
        };
        if (!last_.is_null()) walk(last_["objects"]);
        return n;
    }
    bool ended() const { return active("scoreboard"); }
    /// A question waits for its first answer: its picture is up and nothing is judged yet.
    bool questionUp() const {
        return active("voiceButton") && active("soruImage") && text("cevaptext") == " " &&
               !active("tutorialPanel");
    }
    std::string shown() const {
        const auto* img = find("soruImage");
        return img ? img->value("sprite", "") : "";
    }
    /// Waits until a new question is up (or the end); false after `polls` tries.
    bool awaitQuestion(int polls = 200) {
        for (int i = 0; i < polls; ++i) {
            if (dump().is_null()) return false;
            if (ended() || questionUp()) return true;
            k_->send(R"({"wait": 0.25})");
        }
        return false;
    }
    /// Holds the voice button while `file` plays as the microphone, then lets go.
    void say(const std::string& file, double holdSec = 2.4, const std::string& shot = "") {
        k_->send(R"({"micFile": ")" + file + "\"}");
        k_->send(R"({"press": "speechButton"})");
        k_->send(R"({"wait": )" + std::to_string(holdSec) + "}");
        if (!shot.empty()) screenshot(shot);
        k_->send(R"({"release": "speechButton"})");
    }
    /// Waits until the judged text is no longer `before`; false if it stays for `polls` tries
    /// (a tenth of a second of real time each: a sanitizer build decodes slowly).
    bool awaitJudged(const std::string& before, int polls = 150) {
        for (int i = 0; i < polls; ++i) {
            if (dump().is_null()) return false;
            if (text("cevaptext") != before || ended()) return true;
            k_->send(R"({"waitRealtime": 0.1})");
        }
        return false;
    }
    void screenshot(const std::string& name) {
        if (shotDir().empty()) return;
        k_->send(R"({"screenshot": ")" + shotDir() + "/" + size_ + "-" + name + ".png\"}");
    }
    int finish() { return k_->finish(); }
    std::string output() { return k_->output(); }

  private:
    e2e::Sandbox box_;
    std::string size_;
    std::unique_ptr<e2e::ContentServerProcess> server_;
    std::unique_ptr<e2e::StreamedKelime> k_;
    nlohmann::json last_;
};

// Says every question's word in its clips (another clip after a miss, a skip when none is heard
// right) and expects the scoreboard to show what the right answers make.
void playWell(VoiceRun& run, bool cloud) {
    const auto answers = answerOfPicture();
    const auto spoken = pronunciations();
    int rights = 0, heardTries = 0;
    std::vector<std::string> misheard, unheard;
    for (int q = 0; q < 20; ++q) {
        ASSERT_TRUE(run.awaitQuestion()) << run.output();
        if (run.ended()) break;
        const auto it = answers.find(run.shown());
        ASSERT_NE(it, answers.end()) << run.shown();
        const std::string word = it->second;
        if (q == 0) run.screenshot(cloud ? "cloud-question" : "question");
        // The first clip that is heard right: a wrong answer costs nothing but the try.
        const std::pair<const char*, const char*> tries[] = {
            {"hts", "quiet"}, {"espeak", "quiet"}, {"hts", "noisy"}, {"espeak", "noisy"}};
        std::string before = " ";
        for (const auto& [voice, noise] : tries) {
            run.say(clip(word, voice, noise), 2.4,
                    q == 0 && before == " " ? (cloud ? "cloud-holding" : "holding") : "");
            // The loopback service answers within a frame or two: the wait is only caught in a
            // picture (the unit tests hold a reply to see it).
            if (cloud && q == 0 && before == " ") run.screenshot("cloud-recognising");
            // A wrong answer heard the same as the last one leaves the text as it was.
            const bool judged = run.awaitJudged(before);
            ++heardTries;
            if (run.text("cevaptext") == word) break;
            if (judged) {
                before = run.text("cevaptext");
                misheard.push_back(word + " as " + before + " (" + voice + ", " + noise + ")");
            }
        }
        if (run.text("cevaptext") == word) {
            ++rights;
            if (cloud) {
                // The service returns the answer or one of its accepted pronunciations.
                const std::string heard = run.text("speechText");
                EXPECT_TRUE(heard == word || spoken.at(word).count(heard))
                    << heard << " for " << word;
            }
        } else {
            // No clip of it was heard right: the pupil skips it.
            unheard.push_back(word);
            run.k().send(R"({"tap": "pasButton"})");
        }
        if (q == 0) run.screenshot(cloud ? "cloud-right" : "right");
    }
    ASSERT_TRUE(run.awaitQuestion());
    ASSERT_TRUE(run.ended()) << run.output();
    std::string list;
    for (const auto& m : misheard) list += "\n  " + m;
    for (const auto& w : unheard) list += "\n  " + w + " never heard right, skipped";
    std::printf("voice answer (%s): %d of %zu right in %d tries; misheard:%s\n",
                cloud ? "cloud" : "device", rights, answers.size(), heardTries, list.c_str());
    // The recognizer's own accuracy is measured by the speech tests; here the path must carry
    // nearly every word, and the score must be what the right answers make.
    EXPECT_GE(rights, static_cast<int>(answers.size()) - 2);
    const int expected = static_cast<int>(
        std::nearbyint(100.0f / static_cast<float>(answers.size()) * static_cast<float>(rights)));
    EXPECT_EQ(run.text("scoreText"), std::to_string(expected));
    run.k().send(R"({"wait": 3.5})");
    run.screenshot(cloud ? "cloud-scoreboard" : "scoreboard");
}

TEST(VoiceAnswerPlay, OnDeviceTheWordsSaidReachTheScoreboardWithTheirScore) {
    VoiceRun run("hss-device", "1280x720", 1);
    ASSERT_TRUE(run.serverUp());
    playWell(run, false);
    EXPECT_EQ(run.finish(), 0) << run.output();
}

TEST(VoiceAnswerPlay, ThroughTheCloudStandInTheWordsSaidReachTheScoreboardWithTheirScore) {
    SpeechServerProcess speech(fs::temp_directory_path() /
                               ("kelime-speech-" + std::to_string(::getpid()) + ".log"));
    ASSERT_FALSE(speech.baseUrl().empty());
    VoiceRun run("hss-cloud", "1024x768", 2, speech.baseUrl());
    ASSERT_TRUE(run.serverUp());
    playWell(run, true);
    EXPECT_EQ(run.finish(), 0) << run.output();
}

// Silence and wrong words: nothing judged for silence, one replay button for any number of wrong
// answers, the pass button after one, and the last question left to run out of time: 0.
void playBadly(const std::string& size) {
    VoiceRun run("hss-bad-" + size, size, 1, "", false);
    ASSERT_TRUE(run.serverUp());
    const auto answers = answerOfPicture();
    std::vector<std::string> words;
    for (auto& [pic, word] : answers) words.push_back(word);
    for (int q = 0; q < 20; ++q) {
        ASSERT_TRUE(run.awaitQuestion()) << run.output();
        if (run.ended()) break;
        const std::string word = answers.at(run.shown());
        // Two other words of the activity, said instead of the right one.
        std::vector<std::string> others;
        for (const auto& w : words)
            if (w != word && others.size() < 2) others.push_back(w);
        if (q == 0) {
            run.screenshot("tutorial");
            run.say(silence());
            run.k().send(R"({"wait": 1.5})");
            run.dump();
            EXPECT_EQ(run.text("cevaptext"), " ") << "silence is no answer";
            EXPECT_EQ(run.count("sesTekrar"), 0u);
        }
        run.say(clip(others[0]));
        ASSERT_TRUE(run.awaitJudged(" ")) << run.output();
        const std::string heard = run.text("cevaptext");
        EXPECT_NE(heard, word);
        EXPECT_EQ(run.count("sesTekrar"), 1u) << "a wrong answer brings the replay button";
        const auto* pass = run.find("pasButton");
        ASSERT_TRUE(pass);
        EXPECT_TRUE(pass->value("interactable", false)) << "and the pass button";
        if (q == 0) {
            run.screenshot("wrong");
            run.say(clip(others[1], "espeak"));
            run.awaitJudged(heard, 40);
            EXPECT_EQ(run.count("sesTekrar"), 1u) << "a second wrong answer adds no second button";
            run.k().send(R"({"tap": "sesTekrar"})");
        }
        if (answers.size() - static_cast<size_t>(q) == 1) {
            // The last question runs out of time: counted as skipped.
            run.k().send(R"({"wait": 26})");
            ASSERT_TRUE(run.awaitJudged(heard, 80));
            EXPECT_EQ(run.text("cevaptext"), word) << "the answer is shown when time runs out";
            continue;
        }
        run.k().send(R"({"tap": "pasButton"})");
        run.dump();
        EXPECT_EQ(run.text("cevaptext"), word) << "the skip shows the answer";
        if (q == 0) run.screenshot("skipped");
    }
    ASSERT_TRUE(run.awaitQuestion());
    ASSERT_TRUE(run.ended()) << run.output();
    EXPECT_EQ(run.text("scoreText"), "0");
    run.k().send(R"({"wait": 2.5})");
    run.screenshot("scoreboard-zero");
    EXPECT_EQ(run.finish(), 0) << run.output();
}

TEST(VoiceAnswerPlay, SilenceWrongWordsSkipsAndATimeOutScoreZero) {
    playBadly("1280x720");
}

TEST(VoiceAnswerPlay, TheBadRunFitsAFourByThreeScreen) {
    playBadly("1024x768");
}

}  // namespace
