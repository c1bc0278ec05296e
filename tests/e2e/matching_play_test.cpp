// The real program plays the matching activity of the demo project against the stand-in server:
// every word card dragged onto its picture, the asked word read from the state dump of a repeated
// run with the same seed, ends with 100; a run left alone ends when the time bar runs out.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

namespace fs = std::filesystem;

const char* kActivity = "Eşleştir:hayvan-esle:HWL01";
const std::string kWords = "Canvas/oyunKatmani/gamePanel/textParent/";
const std::string kPictures = "Canvas/oyunKatmani/gamePanel/imgParent/";

/// A later start (no bulk download) with the matching tutorial already seen.
void seedLaterStart(const e2e::Sandbox& box) {
    fs::create_directories(box.data());
    fs::create_directories(box.config());
    box.write("data/kq4offline.json", "{}");
    std::time_t t = std::time(nullptr);
    char when[32];
    std::strftime(when, sizeof when, "%d.%m.%Y %H:%M:%S", std::localtime(&t));
    box.write("config/settings.json",
              nlohmann::json({{"ilkGiriskq4", 1}, {"jsonUpdateDate", when}, {"tutorialEsbul", 1}})
                  .dump());
}

/// From the menu into the activity and past the play button, to the first question.
std::string intoPlay() {
    return "{\"waitUntil\": {\"scene\": \"menu\"}, \"timeout\": 30}\n"
           "{\"wait\": 0.2}\n"
           "{\"tap\": \"Hayvanlar\"}\n"
           "{\"wait\": 1.6}\n"
           "{\"tap\": \"" +
           std::string(kActivity) +
           "\"}\n"
           "{\"waitUntil\": {\"scene\": \"HWL01\"}, \"timeout\": 60}\n"
           "{\"wait\": 0.5}\n"
           "{\"tap\": \"playbutton\"}\n"
           "{\"wait\": 2.5}\n";
}

/// Drags the word card `word` onto its picture, then waits for the next question (longer after
/// the fourth pair of a board, while the board changes).
std::string answer(const std::string& word, size_t nth) {
    const bool boardChange = nth % 4 == 3;
    return "{\"drag\": {\"path\": \"" + kWords + word + "\"}, \"to\": {\"path\": \"" + kPictures +
           word + "\"}, \"seconds\": 0.4}\n{\"wait\": " + (boardChange ? "7" : "4.5") + "}\n";
}

std::string tagOf(const nlohmann::json& dump, const std::string& name) {
    const nlohmann::json* o = e2e::findObject(dump["objects"], name);
    return o ? o->value("tag", "") : "";
}

class MatchingPlay : public ::testing::Test {
  protected:
    e2e::RunResult run(const std::string& script, const std::string& name) {
        box.write(name + ".jsonl", script);
        auto args = server->gameArgs();
        args.insert(args.end(), {"--seed", "5", "--script", box.file(name + ".jsonl"), "--dump",
                                 box.file(name + ".json"), "--seconds", "400"});
        return e2e::runKelime(box, args);
    }
    void SetUp() override {
        seedLaterStart(box);
        server = std::make_unique<e2e::ContentServerProcess>(box.file("server.log"));
        ASSERT_FALSE(server->baseUrl().empty());
        // The first opening fetches the media; every later run opens the same way.
        auto r = run(intoPlay(), "warm");
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    e2e::Sandbox box{"matching"};
    std::unique_ptr<e2e::ContentServerProcess> server;
};

TEST_F(MatchingPlay, EveryWordDraggedOntoItsPictureScoresAHundred) {
    std::vector<std::string> asked;
    std::string script = intoPlay();
    for (size_t i = 0; i < 10; ++i) {
        auto r = run(script, "learn" + std::to_string(i));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        auto dump = box.readJson("learn" + std::to_string(i) + ".json");
        ASSERT_EQ(dump["scene"], "HWL01");
        const std::string word = tagOf(dump, "soruAS");
        ASSERT_FALSE(word.empty()) << "question " << i;
        for (const auto& w : asked) ASSERT_NE(w, word) << "the demo's words are all different";
        asked.push_back(word);
        script += answer(word, i);
    }
    script +=
        "{\"waitUntil\": {\"object\": \"scoreboard\"}, \"timeout\": 20}\n"
        "{\"expect\": {\"text\": \"scoreText\", \"equals\": \"100\"}}\n";
    auto r = run(script, "play");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto dump = box.readJson("play.json");
    // The last board held two pairs, both locked into their pictures.
    const nlohmann::json* words = e2e::findObject(dump["objects"], "textParent");
    ASSERT_NE(words, nullptr);
    EXPECT_EQ((*words)["children"].size(), 2u);
}

TEST_F(MatchingPlay, TheTimeBarRunningOutEndsTheActivityWithZero) {
    auto r = run(intoPlay() +
                     "{\"expect\": {\"object\": \"textParent\"}}\n"
                     "{\"waitUntil\": {\"object\": \"scoreboard\"}, \"timeout\": 200}\n"
                     "{\"expect\": {\"text\": \"scoreText\", \"equals\": \"0\"}}\n"
                     "{\"expect\": {\"text\": \"sureText\", \"equals\": \"0\"}}\n",
                 "timeout");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto dump = box.readJson("timeout.json");
    EXPECT_GE(dump["time"].get<double>(), 100.0);
}

}  // namespace
