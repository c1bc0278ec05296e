// The real program plays the demo project's cargo letters against the stand-in server: every
// crate tapped in its word's order ends with 100 and three stars; every word lost to the hearts
// ends with 0 and none, each lost word first shown written out. The word being played is read
// from the answer letters in the state dump, the crates' places from their screen positions.
// Screenshots go to KELIME_SHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

namespace fs = std::filesystem;

const nlohmann::json kNone = nlohmann::json::array();

const nlohmann::json& childrenOf(const nlohmann::json* obj) {
    return obj && obj->contains("children") ? (*obj)["children"] : kNone;
}

// Whether the object's whole rect is on a `w` x `h` screen (the view is 10 world units tall).
bool onScreen(const nlohmann::json& obj, int w, int h) {
    const double ppu = h / 10.0;
    const double x = obj["screen"][0], y = obj["screen"][1];
    const double hw = double(obj["size"][0]) * ppu / 2, hh = double(obj["size"][1]) * ppu / 2;
    return x - hw >= -1 && x + hw <= w + 1 && y - hh >= -1 && y + hh <= h + 1;
}

class CargoPlay : public ::testing::Test {
  protected:
    struct Outcome {
        nlohmann::json end;      ///< the dump with the scoreboard up
        int words = 0;           ///< words played
        int lostShown = 0;       ///< lost words seen written out
        bool fitted = true;      ///< every crate and slot was on the screen
        std::string firstHeard;  ///< the first word's clip on `as_`
    };

    /// Plays the activity through `k`: each word spelled right (`well`) or lost to wrong taps.
    Outcome play(e2e::StreamedKelime& k, bool well, int w, int h, const std::string& shots) {
        Outcome out;
        std::string word;       // the current word's answer letters, spaces included
        size_t next = 0;        // letters placed or wrong taps made on it
        std::set<size_t> used;  // crates tapped right
        bool shotBuilding = false, shotLost = false, countedLost = false;
        for (int step = 0; step < 3000; ++step) {
            nlohmann::json dump = k.dump();
            if (dump.is_null()) {
                ADD_FAILURE() << k.output();
                return out;
            }
            const nlohmann::json* board = e2e::findObject(dump["objects"], "scoreboard");
            if (board && board->value("active", false)) {
                k.send(R"({"wait": 3.5})");  // the stars light one after another
                out.end = k.dump();
                if (!shots.empty()) k.send(R"({"screenshot": ")" + shots + R"(/scoreboard.png"})");
                return out;
            }
            std::string shown;
            bool answerOpen = false;  // the answer letters show: the word was lost
            for (const auto& a :
                 childrenOf(e2e::findObject(dump["objects"], "cevapYanlisParent"))) {
                shown += a.value("name", "");
                answerOpen = answerOpen || (a.contains("size") && double(a["size"][0]) > 0.5);
            }
            const auto& crates = childrenOf(e2e::findObject(dump["objects"], "ItemParent"));
            const auto& slots = childrenOf(e2e::findObject(dump["objects"], "konumParent"));
            if (shown != word) {
                word = shown;
                next = 0;
                used.clear();
                countedLost = false;
                if (!word.empty()) ++out.words;
            }
            if (out.firstHeard.empty())
                if (const auto* as = e2e::findObject(dump["objects"], "as_"))
                    if (as->contains("audio")) out.firstHeard = (*as)["audio"].value("clip", "");
            std::string letters;
            for (char c : word)
                if (c != ' ') letters += c;
            const bool ready = !word.empty() && !slots.empty() && crates.size() == letters.size();
            const bool lostShown = answerOpen && slots.empty();
            if (lostShown && !countedLost) {
                ++out.lostShown;
                countedLost = true;
                if (!shots.empty() && !shotLost) {
                    k.send(R"({"wait": 0.8})");
                    k.send(R"({"screenshot": ")" + shots + R"(/lost.png"})");
                    shotLost = true;
                }
            }
            if (ready && (well ? next < letters.size() : next < word.size())) {
                for (const auto& o : crates) out.fitted = out.fitted && onScreen(o, w, h);
                for (const auto& o : slots) out.fitted = out.fitted && onScreen(o, w, h);
                // Right: the first unused crate with the next letter. Wrong: any crate whose
                // letter is not the first one (each costs a wrong tap, the crate stays).
                for (size_t i = 0; i < crates.size(); ++i) {
                    const std::string name = crates[i].value("name", "");
                    const bool pick = well ? name == letters.substr(next, 1) && !used.count(i)
                                           : name != letters.substr(0, 1);
                    if (!pick) continue;
                    k.send("{\"tapAt\": [" + std::to_string(double(crates[i]["screen"][0])) + ", " +
                           std::to_string(double(crates[i]["screen"][1])) + "]}");
                    used.insert(i);
                    ++next;
                    break;
                }
                if (well && next == 3 && !shotBuilding && !shots.empty()) {
                    k.send(R"({"wait": 0.6})");
                    k.send(R"({"screenshot": ")" + shots + R"(/building.png"})");
                    shotBuilding = true;
                }
            }
            k.send(R"({"wait": 0.2})");
        }
        ADD_FAILURE() << "the scoreboard never came";
        return out;
    }

    void SetUp() override {
        server = std::make_unique<e2e::ContentServerProcess>(box.file("server.log"));
        ASSERT_FALSE(server->baseUrl().empty());
    }
    std::string shotDir(const std::string& size) {
        const char* shots = std::getenv("KELIME_SHOT_DIR");
        if (!shots) return "";
        const fs::path dir = fs::path(shots) / ("kkw01-" + size);
        fs::create_directories(dir);
        return dir.string();
    }
    e2e::Sandbox box{"cargo"};
    std::unique_ptr<e2e::ContentServerProcess> server;
};

TEST_F(CargoPlay, EveryCrateTappedInOrderScoresAHundredWithThreeStars) {
    e2e::seedLaterStart(box, {{"kargoTutorial", 1}});
    auto args = server->gameArgs();
    args.insert(args.end(), {"--seed", "4", "--size", "1280x720", "--seconds", "600"});
    e2e::StreamedKelime k(box, args);
    k.sendScript(e2e::scriptFile("cargo_open.jsonl"));
    Outcome o = play(k, true, 1280, 720, shotDir("1280x720"));
    EXPECT_EQ(o.words, 8);
    EXPECT_EQ(o.lostShown, 0);
    EXPECT_TRUE(o.fitted);
    EXPECT_FALSE(o.firstHeard.empty()) << "the word is spoken";
    const nlohmann::json* score = e2e::findObject(o.end["objects"], "scoreText");
    ASSERT_TRUE(score) << k.output();
    EXPECT_EQ((*score)["text"], "100");
    int lit = 0;
    for (const auto& s : childrenOf(e2e::findObject(o.end["objects"], "stars")))
        lit += s.contains("animator") && s["animator"].value("state", "") == "scoreStarsAnim";
    EXPECT_EQ(lit, 3);
    k.send(R"({"tap": "anaMenu"})");
    k.send(R"({"waitUntil": {"scene": "menu"}, "timeout": 30})");
    EXPECT_EQ(k.finish(), 0) << k.output();
}

TEST_F(CargoPlay, EveryWordLostToTheHeartsIsShownWrittenOutAndScoresZero) {
    // A first visit: the tutorial explains while the first word is dealt.
    e2e::seedLaterStart(box);
    auto args = server->gameArgs();
    args.insert(args.end(), {"--seed", "9", "--size", "1024x768", "--seconds", "600"});
    e2e::StreamedKelime k(box, args);
    k.sendScript(e2e::scriptFile("cargo_open.jsonl"));
    k.send(
        R"({"waitUntil": {"text": "tutorialText", "equals": "Kargo kutuları harflerini bekliyor!"}, "timeout": 10})");
    Outcome o = play(k, false, 1024, 768, shotDir("1024x768"));
    EXPECT_EQ(o.words, 8);
    EXPECT_EQ(o.lostShown, 8);
    EXPECT_TRUE(o.fitted);
    const nlohmann::json* score = e2e::findObject(o.end["objects"], "scoreText");
    ASSERT_TRUE(score) << k.output();
    EXPECT_EQ((*score)["text"], "0");
    for (const auto& s : childrenOf(e2e::findObject(o.end["objects"], "stars")))
        EXPECT_FALSE(s.contains("animator") &&
                     s["animator"].value("state", "") == "scoreStarsAnim");
    EXPECT_EQ(k.finish(), 0) << k.output();
}

}  // namespace
