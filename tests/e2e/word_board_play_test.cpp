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

// Each entry is both a card's object name in the dumps and the word it teaches. playBoard also
// relies on red coming first and white coming last.
const char* kWords[] = {"red",    "blue",  "green", "yellow", "orange",
                        "purple", "brown", "black", "white"};

// Whether the object's whole rect is on a `w` x `h` screen (the view is 10 world units tall).
bool onScreen(const nlohmann::json& obj, int w, int h) {
    // The dump gives the centre in pixels but the size in world units, so half sizes are scaled
    // first. At 720 high a unit is 72 px, at 768 it is 76.8 px. A rect that just touches the edge
    // still passes.
    const double ppu = h / 10.0;
    const double x = obj["screen"][0], y = obj["screen"][1];
    const double hw = double(obj["size"][0]) * ppu / 2, hh = double(obj["size"][1]) * ppu / 2;
    return x - hw >= 0 && x + hw <= w && y - hh >= 0 && y + hh <= h;
}

void playBoard(int w, int h) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    SCOPED_TRACE(size);
    // The size is part of the sandbox name, so the two board tests work in different sandboxes.
    e2e::Sandbox box("vl01-play-" + size);
    e2e::seedLaterStart(box);
    e2e::ContentServerProcess server(box.file("server.log"));
    ASSERT_FALSE(server.baseUrl().empty());
    const char* shots = std::getenv("KELIME_SHOT_DIR");
    // OUT gives the script the sandbox root, where the dumps and screenshots are looked up after
    // the run.
    box.write("play.jsonl", e2e::scriptFile("word_board_play.jsonl", {{"OUT", box.root.string()}}));
    auto args = server.gameArgs();
    args.insert(args.end(), {"--seed", "3", "--size", size, "--script", box.file("play.jsonl"),
                             "--dump", box.file("end.json"), "--seconds", "200"});
    auto r = e2e::runKelime(box, args);
    // Stops here on a failed run, because the checks below need the dumps of a finished one.
    ASSERT_EQ(r.exitCode, 0) << r.output;

    auto tapped = box.readJson("vl01-tapped.json");
    for (const char* word : kWords) {
        const nlohmann::json* card = e2e::findObject(tapped["objects"], word);
        ASSERT_TRUE(card) << word;
        // Guards the two indexed reads that follow. Their defaults are the opposite of what is
        // expected, so a child without an active flag fails the test rather than passing
        // unnoticed.
        ASSERT_GE((*card)["children"].size(), 2u) << word;
        EXPECT_FALSE((*card)["children"][0].value("active", true)) << word << ": picture hidden";
        EXPECT_TRUE((*card)["children"][1].value("active", false)) << word << ": word shown";
        EXPECT_TRUE(onScreen(*card, w, h)) << word;
    }
    const nlohmann::json* listen = e2e::findObject(tapped["objects"], "hepsiniDinle");
    ASSERT_TRUE(listen);
    EXPECT_TRUE(onScreen(*listen, w, h));
    const nlohmann::json* voice = e2e::findObject(tapped["objects"], "kelimeAS");
    ASSERT_TRUE(voice);
    EXPECT_EQ((*voice)["audio"].value("clip", ""), "white.mp3") << "the last word is said";
    EXPECT_TRUE((*voice)["audio"].value("playing", false));

    // With red lit and blue unlit, the reading must have begun again at the first card, not gone
    // on from white, the last one tapped.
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
            fs::copy_file(box.root / png, fs::path(shots) / (size + "-" + png),
                          fs::copy_options::overwrite_existing);
}

TEST(WordBoardPlay, EveryPictureTurnsToItsWordAndListenToAllReadsFromTheFirst) {
    playBoard(1280, 720);
}

TEST(WordBoardPlay, TheBoardFitsAFourByThreeScreen) {
    // At 4:3 the view is about 13.3 world units wide against 17.8 at 1280x720, while the height
    // stays at 10, so it is the width that gets tight.
    playBoard(1024, 768);
}

}  // namespace
