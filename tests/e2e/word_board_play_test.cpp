// The real program opens the demo project's picture-word board from the menu, taps every
// picture, listens to all and goes back to the menu. Screenshots go to KELIME_SHOT_DIR when it
// is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

namespace fs = std::filesystem;

const char* kWords[] = {"red",    "blue",  "green", "yellow", "orange",
                        "purple", "brown", "black", "white"};

TEST(WordBoardPlay, EveryPictureTurnsToItsWordAndListenToAllReadsFromTheFirst) {
    e2e::Sandbox box("vl01-play");
    e2e::seedLaterStart(box);
    e2e::ContentServerProcess server(box.file("server.log"));
    ASSERT_FALSE(server.baseUrl().empty());
    const char* shots = std::getenv("KELIME_SHOT_DIR");
    const std::string out = box.root.string();
    std::string script = e2e::scriptFile("word_board_play.jsonl", {{"OUT", out}});
    box.write("play.jsonl", script);
    auto args = server.gameArgs();
    args.insert(args.end(), {"--seed", "3", "--script", box.file("play.jsonl"), "--dump",
                             box.file("end.json"), "--seconds", "200"});
    auto r = e2e::runKelime(box, args);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    auto tapped = box.readJson("vl01-tapped.json");
    for (const char* w : kWords) {
        const nlohmann::json* card = e2e::findObject(tapped["objects"], w);
        ASSERT_TRUE(card) << w;
        ASSERT_GE((*card)["children"].size(), 2u) << w;
        EXPECT_FALSE((*card)["children"][0].value("active", true)) << w << ": picture hidden";
        EXPECT_TRUE((*card)["children"][1].value("active", false)) << w << ": word shown";
    }
    const nlohmann::json* voice = e2e::findObject(tapped["objects"], "kelimeAS");
    ASSERT_TRUE(voice);
    EXPECT_EQ((*voice)["audio"].value("clip", ""), "white.mp3") << "the last word is said";
    EXPECT_TRUE((*voice)["audio"].value("playing", false));

    auto listening = box.readJson("vl01-listening.json");
    const nlohmann::json* red = e2e::findObject(listening["objects"], "red");
    ASSERT_TRUE(red);
    EXPECT_TRUE((*red)["children"][2].value("active", false)) << "the first card is lit";
    const nlohmann::json* blue = e2e::findObject(listening["objects"], "blue");
    ASSERT_TRUE(blue);
    EXPECT_FALSE((*blue)["children"][2].value("active", true));

    auto end = box.readJson("end.json");
    EXPECT_EQ(end["scene"], "menu");
    if (shots)
        for (const char* png : {"vl01-board.png", "vl01-tapped.png", "vl01-listening.png"})
            fs::copy_file(box.root / png, fs::path(shots) / png,
                          fs::copy_options::overwrite_existing);
}

}  // namespace
