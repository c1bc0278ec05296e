// The real program plays the space word bridge of the demo project: once tapping the word heard
// every time (read from the state dump, as a child hears it: the clip the word player holds),
// which ends with the astronaut's walk across the bridge; once answering nothing, so that three
// timeouts bring the bridge down. Screenshots go to KELIME_SHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

namespace fs = std::filesystem;

// Returns pointers into the dump, so the result is valid only while that dump lives unchanged. A
// null object or one without children gives an empty list, which lets the caller pass a findObject
// result straight in.
std::vector<const nlohmann::json*> activeChildren(const nlohmann::json* obj) {
    std::vector<const nlohmann::json*> out;
    if (obj && obj->contains("children"))
        for (auto& c : (*obj)["children"])
            if (c.value("active", false)) out.push_back(&c);
    return out;
}

// Tells whether the object's whole rectangle lies inside the window, touching edges included. The
// screen position is taken as the centre in pixels and the size as world units.
bool onScreen(const nlohmann::json& obj, int w, int h) {
    // The view is taken as ten world units high whatever the window's shape. At 1280x720 a unit is
    // 72 pixels, so an item 3 units wide has a half width of 108 and its centre x must lie from
    // 108 to 1172.
    const double ppu = h / 10.0;
    const double x = obj["screen"][0], y = obj["screen"][1];
    const double hw = double(obj["size"][0]) * ppu / 2, hh = double(obj["size"][1]) * ppu / 2;
    return x - hw >= 0 && x + hw <= w && y - hh >= 0 && y + hh <= h;
}

// Plays one full game at the given window size by repeating dump, decide, send until the
// scoreboard is active. It returns void because the ASSERT macros leave the function with a plain
// return. A failed one therefore ends this helper, not the calling test directly.
void playRight(int w, int h) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    SCOPED_TRACE(size);
    e2e::Sandbox box("swr01-right-" + size);
    e2e::seedLaterStart(box, {{"spaceWordTutorial", 1}});
    e2e::ContentServerProcess server(box.file("server.log"));
    ASSERT_FALSE(server.baseUrl().empty());
    auto args = server.gameArgs();
    args.insert(args.end(), {"--seed", "4", "--size", size, "--seconds", "300"});
    e2e::StreamedKelime k(box, args);
    k.sendScript(
        e2e::scriptFile("space_word_open.jsonl", {{"UNIT", "Okul"}, {"KEY", "okul-kopru"}}));
    const char* shots = std::getenv("KELIME_SHOT_DIR");
    const std::string out = shots ? shots : box.root.string();

    // Maps a sound clip's name to its word. The answer is thus worked out from what the player
    // object holds, not from any mark on the buttons.
    const auto words = e2e::demoWordOfSound();
    int taps = 0;
    double startX = 0;
    bool walkSeen = false;
    nlohmann::json dump;
    // The step limit keeps a game that never reaches its scoreboard from looping forever; the
    // checks after the loop then report it.
    for (int step = 0; step < 3000; ++step) {
        dump = k.dump();
        ASSERT_FALSE(dump.is_null()) << k.output();
        const nlohmann::json* board = e2e::findObject(dump["objects"], "scoreboard");
        if (board && board->value("active", false)) break;
        const nlohmann::json* character = e2e::findObject(dump["objects"], "karakter");
        ASSERT_TRUE(character);
        // The start position is refreshed until the first tap and then frozen, so both the walk
        // check and the final distance are measured from where the astronaut stood before any
        // answer.
        if (taps == 0) startX = (*character)["position"][0];
        // Only movement after the tenth answer counts as the walk, and it must pass 3 units so
        // that a small shift is not taken for it. The flag also limits the screenshot to one.
        if (taps == 10 && !walkSeen && (*character)["position"][0].get<double>() > startX + 3) {
            walkSeen = true;
            k.send(R"({"screenshot": ")" + out + "/swr01-walk-" + size + ".png\"}");
        }
        auto buttons = activeChildren(e2e::findObject(dump["objects"], "itemParent"));
        const nlohmann::json* player = e2e::findObject(dump["objects"], "soruAS");
        // A question is answered only when both choices are active and the player has audio. In
        // any other state the loop falls through to the quarter-second wait and looks again.
        if (buttons.size() == 2 && player && player->contains("audio")) {
            auto word = words.find((*player)["audio"]["clip"]);
            ASSERT_NE(word, words.end()) << (*player)["audio"]["clip"];
            const nlohmann::json* target = nullptr;
            for (auto* b : buttons) {
                // Both choices are checked for fit, not just the right one, and a failure here is
                // recorded without stopping the game.
                EXPECT_TRUE(onScreen(*b, w, h)) << b->value("name", "");
                if (b->value("name", "") == word->second) target = b;
            }
            ASSERT_TRUE(target) << word->second;
            if (taps == 0)
                k.send(R"({"screenshot": ")" + out + "/swr01-question-" + size + ".png\"}");
            // The tap goes to the button's own dumped screen position, so the same code serves
            // both window sizes and whichever side the right word is on.
            k.send(R"({"tapAt": [)" + std::to_string((*target)["screen"][0].get<double>()) + ", " +
                   std::to_string((*target)["screen"][1].get<double>()) + "]}");
            // Every pass that sees two active choices with audio taps and counts. The answered
            // pair must therefore be gone after this wait, or the same question would be counted
            // twice and the total would pass ten.
            k.send(R"({"wait": 0.1})");
            ++taps;
            continue;
        }
        k.send(R"({"wait": 0.25})");
    }
    // Ten right answers and a score of 100 go together: ten points for each.
    EXPECT_EQ(taps, 10);
    EXPECT_TRUE(walkSeen) << "the astronaut walks before the scoreboard";
    const nlohmann::json* score = e2e::findObject(dump["objects"], "scoreText");
    ASSERT_TRUE(score) << k.output();
    EXPECT_EQ((*score)["text"], "100");
    const nlohmann::json* character = e2e::findObject(dump["objects"], "karakter");
    ASSERT_TRUE(character);
    // The walk must cover 14.4 units from the frozen start, give or take 0.1. An astronaut at
    // -7.2, for example, would have to end between 7.1 and 7.3.
    EXPECT_NEAR((*character)["position"][0].get<double>() - startX, 14.4, 0.1);
    // With no wrong answer, each support must still be in its waiting state at the end.
    for (const char* support : {"ayak1", "ayak2", "ayak3"}) {
        const nlohmann::json* s = e2e::findObject(dump["objects"], support);
        ASSERT_TRUE(s) << support;
        EXPECT_EQ((*s)["animator"].value("state", ""), "ayakBekle") << support;
    }
    EXPECT_EQ(k.finish(), 0) << k.output();
}

TEST(SpaceWordPlay, TheRightWordEveryTimeScoresAHundredAndTheAstronautCrosses) {
    playRight(1280, 720);
}

// With ten units of height, 1280x720 shows about 17.8 units across but 1024x768 only about 13.3,
// so this run is the stricter test of the buttons' horizontal fit.
TEST(SpaceWordPlay, TheRightWordEveryTimeOnAFourByThreeScreen) {
    playRight(1024, 768);
}

// Needs no decisions from the state, so it runs one prepared script to the end and then reads the
// dumps, where playRight steers the program live.
TEST(SpaceWordPlay, ThreeTimeoutsKnockOutEverySupportAndTheBridgeCollapses) {
    e2e::Sandbox box("swr01-timeouts");
    e2e::seedLaterStart(box);
    e2e::ContentServerProcess server(box.file("server.log"));
    ASSERT_FALSE(server.baseUrl().empty());
    const char* shots = std::getenv("KELIME_SHOT_DIR");
    // The two scripts are joined into one file, and order matters: the first opens the activity
    // that the second then leaves unanswered.
    box.write("play.jsonl", e2e::scriptFile("space_word_open.jsonl",
                                            {{"UNIT", "Renkler"}, {"KEY", "renk-kopru"}}) +
                                e2e::scriptFile("space_word_timeouts.jsonl",
                                                {{"OUT", shots ? shots : box.root.string()},
                                                 {"BOX", box.root.string()}}));
    auto args = server.gameArgs();
    args.insert(args.end(), {"--seed", "3", "--script", box.file("play.jsonl"), "--dump",
                             box.file("end.json"), "--seconds", "300"});
    auto r = e2e::runKelime(box, args);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    auto end = box.readJson("end.json");
    // The scene is checked first, because the object checks below mean something only if the run
    // ended inside the activity.
    EXPECT_EQ(end["scene"], "SWR01");
    for (const char* support : {"ayak1", "ayak2", "ayak3"}) {
        const nlohmann::json* s = e2e::findObject(end["objects"], support);
        ASSERT_TRUE(s) << support;
        EXPECT_EQ((*s)["animator"].value("state", ""), "demolish") << support;
    }
    const nlohmann::json* bridge = e2e::findObject(end["objects"], "kopru");
    ASSERT_TRUE(bridge);
    EXPECT_EQ((*bridge)["animator"].value("state", ""), "demolish");
    const nlohmann::json* character = e2e::findObject(end["objects"], "karakter");
    ASSERT_TRUE(character);
    // The idle state shows the bridge's fall did not also set off the walk that a finished game
    // ends with.
    EXPECT_EQ((*character)["animator"].value("state", ""), "Idle") << "no walk";
    EXPECT_EQ(e2e::findObject(end["objects"], "scoreText")->value("text", ""), "0");

    // After the first timeout only the first support is down.
    auto first = box.readJson("swr01-support.json");
    // Pairs with the names below by index. The supports must fall one per timeout and in order, so
    // the second and third are still waiting here although all three are down in the final dump.
    const char* states[] = {"demolish", "ayakBekle", "ayakBekle"};
    const char* names[] = {"ayak1", "ayak2", "ayak3"};
    for (int i = 0; i < 3; ++i) {
        const nlohmann::json* s = e2e::findObject(first["objects"], names[i]);
        ASSERT_TRUE(s) << names[i];
        EXPECT_EQ((*s)["animator"].value("state", ""), states[i]) << names[i];
    }
}

}  // namespace
