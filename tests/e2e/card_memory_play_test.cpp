// The real program plays the card memory activity of the demo project from the start scene:
// menu, the activity, its tutorial, the preview, every pair, and the scoreboard's score and stars.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

namespace fs = std::filesystem;

// The run's scripts: the menu, the activity, the tutorial's first line, the play button and the
// preview, then the turns of each test.
std::string toPlay() {
    return e2e::scriptFile("menu_to_animals.jsonl") + e2e::scriptFile("card_memory_open.jsonl") +
           e2e::scriptFile("card_memory_play.jsonl");
}

std::string wrongPair() {
    return e2e::scriptFile("card_memory_wrong_pair.jsonl");
}

std::string allPairs() {
    return e2e::scriptFile("card_memory_all_pairs.jsonl");
}

int litStars(const nlohmann::json& dump) {
    const nlohmann::json* stars = e2e::findObject(dump["objects"], "stars");
    if (!stars) return -1;
    int lit = 0;
    for (auto& s : (*stars)["children"]) lit += s.value("sprite", "") == "starLit";
    return lit;
}

struct Outcome {
    int exitCode;
    std::string output;
    nlohmann::json dump;
};

Outcome play(const std::string& name, const std::string& turns, const std::string& expectedScore) {
    e2e::Sandbox box(name);
    e2e::seedLaterStart(box);
    e2e::ContentServerProcess server(box.file("server.log"));
    EXPECT_FALSE(server.baseUrl().empty());
    box.write("play.jsonl", toPlay() + turns +
                                "{\"expect\": {\"text\": \"scoreText\", \"equals\": \"" +
                                expectedScore + "\"}}\n");
    auto args = server.gameArgs();
    args.insert(args.end(), {"--seed", "3", "--script", box.file("play.jsonl"), "--dump",
                             box.file("end.json"), "--seconds", "240"});
    auto r = e2e::runKelime(box, args);
    Outcome o{r.exitCode, r.output, nlohmann::json::object()};
    if (fs::exists(box.root / "end.json")) o.dump = box.readJson("end.json");
    return o;
}

TEST(CardMemoryPlay, AllPairsFoundScoreAHundredWithThreeStars) {
    auto o = play("mgl-all", allPairs(), "100");
    ASSERT_EQ(o.exitCode, 0) << o.output;
    EXPECT_EQ(o.dump["scene"], "MGL01");
    EXPECT_EQ(litStars(o.dump), 3);
    EXPECT_EQ(o.dump["settings"].value("tutorialKart", 0), 1)
        << "the tutorial ran to its last line";
    const nlohmann::json* grade = e2e::findObject(o.dump["objects"], "scoreImage");
    ASSERT_TRUE(grade);
    EXPECT_EQ(grade->value("sprite", ""), "trophy");
    // What sounded last, as a script reads it: the last pair turning back, the last star.
    auto lastClip = [&](const char* source) -> std::string {
        const nlohmann::json* found = e2e::findObject(o.dump["objects"], source);
        return found ? (*found)["audio"]["last"].value("clip", "") : "";
    };
    EXPECT_EQ(lastClip("_as"), "whoosh.mp3");
    EXPECT_EQ(lastClip("outcomeSound"), "star.mp3");
}

TEST(CardMemoryPlay, ThreeWrongPairsCostOnePairAndAStar) {
    auto o = play("mgl-wrong", wrongPair() + wrongPair() + wrongPair() + allPairs(), "75");
    ASSERT_EQ(o.exitCode, 0) << o.output;
    EXPECT_EQ(litStars(o.dump), 2);
}

}  // namespace
