// The real program plays the card memory activity of the demo project from the start scene:
// menu, the activity, its tutorial, the preview, every pair, and the scoreboard's score and stars.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

namespace fs = std::filesystem;

// The demo project's first four animals are the four cards dealt.
const char* kWords[] = {"cat", "dog", "cow", "horse"};

// A later start whose last bulk download is now, so the start scene goes straight to the menu
// and only the activity's own media are fetched.
std::string tap(const std::string& name, int nth = 0) {
    return "{\"tap\": \"" + name + "\", \"nth\": " + std::to_string(nth) + "}\n";
}

// Start scene to the activity, the tutorial's first line, then the play button and the preview.
std::string toPlay() {
    return "{\"waitUntil\": {\"scene\": \"menu\"}, \"timeout\": 20}\n"
           "{\"wait\": 0.2}\n" +
           tap("Hayvanlar") + "{\"wait\": 1.6}\n" + tap("Hafıza Kartları:hayvan-kart:MGL01") +
           "{\"waitUntil\": {\"scene\": \"MGL01\"}, \"timeout\": 30}\n"
           "{\"waitUntil\": {\"object\": \"tutorialPanel\"}, \"timeout\": 5}\n"
           "{\"waitUntil\": {\"text\": \"tutorialText\", \"equals\": \"Merhaba! Bu oyunda "
           "resimleri ve kelimeleri eşleştireceğiz.\"}, \"timeout\": 10}\n"
           "{\"waitUntil\": {\"object\": \"playbutton\"}, \"timeout\": 5}\n" +
           tap("playbutton") + "{\"wait\": 6}\n";
}

std::string wrongPair() {
    return tap("cat") + tap("dog") + "{\"wait\": 3.2}\n";
}

std::string allPairs() {
    std::string s;
    for (const char* w : kWords) s += tap(w, 0) + tap(w, 1) + "{\"wait\": 3.2}\n";
    // The stars come one a second; the tutorial finishes its last line meanwhile.
    return s + "{\"waitUntil\": {\"object\": \"scoreboard\"}, \"timeout\": 5}\n{\"wait\": 12}\n";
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
}

TEST(CardMemoryPlay, ThreeWrongPairsCostOnePairAndAStar) {
    auto o = play("mgl-wrong", wrongPair() + wrongPair() + wrongPair() + allPairs(), "75");
    ASSERT_EQ(o.exitCode, 0) << o.output;
    EXPECT_EQ(litStars(o.dump), 2);
}

}  // namespace
