// The real program plays the sentence building activity of the demo project against the
// stand-in server. Which sentence is asked is read from the dump (the words on the cards, matched
// against the catalogue's sentences): every sentence built in order ends with 100; every
// sentence built backwards, five times, then left alone until the time bar runs out, ends with 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

const std::string kTray = "Canvas/oyunKatmani/gamePanel/ItemParent/";

std::vector<std::string> words(const std::string& sentence) {
    std::vector<std::string> out;
    std::istringstream in(sentence);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::vector<std::string> childNames(const nlohmann::json* obj) {
    std::vector<std::string> out;
    if (obj && obj->contains("children"))
        for (const auto& c : (*obj)["children"])
            if (c.value("active", false)) out.push_back(c.value("name", ""));
    return out;
}

class SentencePlay : public ::testing::Test {
  protected:
    void SetUp() override {
        e2e::seedLaterStart(box, {{"heceCumleTutorial", 1}});
        server = std::make_unique<e2e::ContentServerProcess>(box.file("server.log"));
        ASSERT_FALSE(server->baseUrl().empty());
        auto cat = nlohmann::json::parse(
            std::ifstream(std::string(KELIME_BINARY_DIR) + "/content/catalogue.json"));
        for (auto& u : cat["units"])
            for (auto& a : u["csms"])
                if (a["code"] == "COW01" && a["key"] == "okul-cumle")
                    for (auto& q : a["questions"]) sentences.push_back(q["text"]);
        ASSERT_EQ(sentences.size(), 10u);
    }

    /// The sentence whose words are the cards on the tray and on the row.
    std::string askedBy(std::vector<std::string> cards) const {
        std::sort(cards.begin(), cards.end());
        for (const std::string& s : sentences) {
            auto w = words(s);
            std::sort(w.begin(), w.end());
            if (w == cards) return s;
        }
        return "";
    }

    /// Plays until the scoreboard shows, dragging the next word of each asked sentence (in
    /// order, or backwards while `backwardsLeft` sentences remain to be built wrong; once none
    /// remain and `stopAfterWrong`, only waits). Returns the last dump.
    nlohmann::json playThrough(e2e::StreamedKelime& k, int backwardsLeft, bool stopAfterWrong,
                               std::set<std::string>& built, std::vector<std::string>& shown) {
        nlohmann::json dump;
        std::string current;
        for (int step = 0; step < 4000; ++step) {
            dump = k.dump();
            if (dump.is_null()) return dump;
            const auto& objects = dump["objects"];
            const nlohmann::json* board = e2e::findObject(objects, "scoreboard");
            if (board && board->value("active", false)) return dump;
            if (const auto* text = e2e::findObject(objects, "dogruCevapText"))
                if (text->value("text", " ") != " " &&
                    (shown.empty() || shown.back() != (*text)["text"]))
                    shown.push_back((*text)["text"]);
            if (stopAfterWrong && backwardsLeft == 0) {
                // Left alone: only the time bar can end it now.
                k.send(R"({"waitUntil": {"object": "scoreboard"}, "timeout": 300})");
                continue;
            }
            const auto tray = childNames(e2e::findObject(objects, "ItemParent"));
            const auto row = childNames(e2e::findObject(objects, "konum"));
            std::vector<std::string> all = tray;
            all.insert(all.end(), row.begin(), row.end());
            const std::string asked = askedBy(all);
            if (!asked.empty() && !tray.empty()) {
                auto order = words(asked);
                const bool backwards = backwardsLeft > 0;
                if (backwards) std::reverse(order.begin(), order.end());
                const std::string next = order[row.size()];
                if (std::find(tray.begin(), tray.end(), next) != tray.end()) {
                    k.send(R"({"drag": {"path": ")" + kTray + next +
                           R"("}, "to": "konum", "seconds": 0.3})");
                    if (row.size() + 1 == order.size()) {
                        // The sentence is complete: wait for its outcome to begin.
                        if (backwards)
                            --backwardsLeft;
                        else
                            built.insert(asked);
                        k.send(R"({"wait": 2.3})");
                    }
                }
            }
            k.send(R"({"wait": 0.2})");
        }
        return dump;
    }

    e2e::Sandbox box{"sentence"};
    std::unique_ptr<e2e::ContentServerProcess> server;
    std::vector<std::string> sentences;
};

TEST_F(SentencePlay, EverySentenceBuiltInOrderScoresAHundred) {
    auto args = server->gameArgs();
    args.insert(args.end(), {"--seed", "5", "--seconds", "400"});
    e2e::StreamedKelime k(box, args);
    k.sendScript(e2e::scriptFile("sentence_play.jsonl"));
    std::set<std::string> built;
    std::vector<std::string> shown;
    const nlohmann::json dump = playThrough(k, 0, false, built, shown);
    ASSERT_FALSE(dump.is_null()) << k.output();
    EXPECT_EQ(built.size(), 10u);
    // Each right sentence was written out while it was read.
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()), built);
    const nlohmann::json* score = e2e::findObject(dump["objects"], "scoreText");
    ASSERT_TRUE(score) << k.output();
    EXPECT_EQ((*score)["text"], "100");
    EXPECT_LT(dump["time"].get<double>(), 240.0) << "ended by the last sentence, not the time";
    EXPECT_EQ(k.finish(), 0) << k.output();
}

TEST_F(SentencePlay, FiveWrongSentencesAndTheTimeOutScoreZero) {
    auto args = server->gameArgs();
    args.insert(args.end(), {"--seed", "5", "--seconds", "600"});
    e2e::StreamedKelime k(box, args);
    k.sendScript(e2e::scriptFile("sentence_play.jsonl"));
    std::set<std::string> built;
    std::vector<std::string> shown;
    const nlohmann::json dump = playThrough(k, 5, true, built, shown);
    ASSERT_FALSE(dump.is_null()) << k.output();
    EXPECT_TRUE(built.empty());
    EXPECT_TRUE(shown.empty());
    EXPECT_GE(dump["time"].get<double>(), 240.0);
    const nlohmann::json* score = e2e::findObject(dump["objects"], "scoreText");
    ASSERT_TRUE(score) << k.output();
    EXPECT_EQ((*score)["text"], "0");
    // The cards of the sentence asked five times are all back in the tray.
    EXPECT_FALSE(childNames(e2e::findObject(dump["objects"], "ItemParent")).empty());
    EXPECT_TRUE(childNames(e2e::findObject(dump["objects"], "konum")).empty());
    EXPECT_EQ(k.finish(), 0) << k.output();
}

}  // namespace
