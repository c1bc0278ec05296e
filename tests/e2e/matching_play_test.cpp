// The real program plays the matching activity of the demo project against the stand-in server:
// every word card dragged onto its picture, the asked word told by the clip the question player
// holds in the state dump, ends with 100; a run left alone ends when the time bar runs out.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

namespace fs = std::filesystem;

const std::string kWords = "Canvas/oyunKatmani/gamePanel/textParent/";
const std::string kPictures = "Canvas/oyunKatmani/gamePanel/imgParent/";

/// From the menu into the activity and past the play button, to the first question.
std::string intoPlay() {
    return e2e::scriptFile("menu_to_animals.jsonl") + e2e::scriptFile("matching_play.jsonl");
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
        e2e::seedLaterStart(box, {{"tutorialEsbul", 1}});
        server = std::make_unique<e2e::ContentServerProcess>(box.file("server.log"));
        ASSERT_FALSE(server->baseUrl().empty());
    }
    e2e::Sandbox box{"matching"};
    std::unique_ptr<e2e::ContentServerProcess> server;
};

TEST_F(MatchingPlay, EveryWordDraggedOntoItsPictureScoresAHundred) {
    // The asked word is heard, not shown: the clip on the question player names it.
    std::map<std::string, std::string> wordOfSound;
    auto cat = nlohmann::json::parse(
        std::ifstream(std::string(KELIME_BINARY_DIR) + "/content/catalogue.json"));
    for (auto& u : cat["units"])
        for (auto& a : u["csms"])
            if (a["code"] == "HWL01" && a["key"] == "hayvan-esle")
                for (auto& q : a["questions"]) wordOfSound[q["soundName"]] = q["text"];
    ASSERT_EQ(wordOfSound.size(), 10u);

    auto args = server->gameArgs();
    args.insert(args.end(), {"--seed", "5", "--seconds", "400"});
    e2e::StreamedKelime k(box, args);
    std::istringstream intro(intoPlay());
    for (std::string line; std::getline(intro, line);) k.send(line);

    std::vector<std::string> answered;
    nlohmann::json dump;
    for (int step = 0; step < 2000; ++step) {
        dump = k.dump();
        ASSERT_FALSE(dump.is_null()) << k.output();
        const nlohmann::json* board = e2e::findObject(dump["objects"], "scoreboard");
        if (board && board->value("active", false)) break;
        const nlohmann::json* player = e2e::findObject(dump["objects"], "soruAS");
        const nlohmann::json* praise = e2e::findObject(dump["objects"], "dogru");
        const nlohmann::json* pictures = e2e::findObject(dump["objects"], "imgParent");
        if (player && player->contains("audio") && praise && !praise->value("active", false) &&
            pictures && pictures->contains("children")) {
            const std::string word = wordOfSound[(*player)["audio"]["clip"]];
            // A word whose picture still shows its free slot is the one being asked.
            for (const auto& picture : (*pictures)["children"]) {
                const bool free =
                    picture.contains("children") && picture["children"][0].value("active", false);
                if (picture.value("name", "") != word || !free) continue;
                k.send(R"({"drag": {"path": ")" + kWords + word + R"("}, "to": {"path": ")" +
                       kPictures + word + R"("}, "seconds": 0.4})");
                answered.push_back(word);
                break;
            }
        }
        k.send(R"({"wait": 0.25})");
    }
    EXPECT_EQ(answered.size(), 10u);
    const nlohmann::json* score = e2e::findObject(dump["objects"], "scoreText");
    ASSERT_TRUE(score) << k.output();
    EXPECT_EQ((*score)["text"], "100");
    // The last board held two pairs, both locked into their pictures.
    const nlohmann::json* words = e2e::findObject(dump["objects"], "textParent");
    ASSERT_NE(words, nullptr);
    EXPECT_EQ((*words)["children"].size(), 2u);
    EXPECT_EQ(k.finish(), 0) << k.output();
}

TEST_F(MatchingPlay, TheTimeBarRunningOutEndsTheActivityWithZero) {
    auto r = run(intoPlay() +
                     "{\"expect\": {\"object\": \"textParent\"}}\n"
                     // The time-out is said first, while the HUD still shows the empty bar.
                     "{\"waitUntil\": {\"object\": \"sureDoldu\"}, \"timeout\": 200}\n"
                     "{\"expect\": {\"text\": \"sureText\", \"equals\": \"0\"}}\n"
                     "{\"waitUntil\": {\"object\": \"scoreboard\"}, \"timeout\": 10}\n"
                     "{\"expect\": {\"text\": \"scoreText\", \"equals\": \"0\"}}\n",
                 "timeout");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto dump = box.readJson("timeout.json");
    EXPECT_GE(dump["time"].get<double>(), 100.0);
}

}  // namespace
