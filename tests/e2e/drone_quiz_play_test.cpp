// The real program plays the drone quiz of the demo project from the start scene: menu, the
// activity, its tutorial, then questions whose drones all fly out of the field until the hearts
// are gone, and the scoreboard. Screenshots of the flight and the end go to KELIME_SHOT_DIR when
// it is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

namespace fs = std::filesystem;

TEST(DroneQuizPlay, DronesLeftToEscapeCostEveryHeartAndEndAtZero) {
    e2e::Sandbox box("dqq-escape");
    e2e::seedLaterStart(box);
    e2e::ContentServerProcess server(box.file("server.log"));
    ASSERT_FALSE(server.baseUrl().empty());
    // Three questions' drones fly out unanswered (about 21 s each), then the scoreboard.
    const char* shots = std::getenv("KELIME_SHOT_DIR");
    box.write("play.jsonl", e2e::scriptFile("menu_to_animals.jsonl") +
                                e2e::scriptFile("drone_quiz_play.jsonl") +
                                e2e::scriptFile("drone_quiz_escapes.jsonl",
                                                {{"SHOTS", shots ? shots : box.root.string()}}));
    auto args = server.gameArgs();
    args.insert(args.end(), {"--seed", "3", "--script", box.file("play.jsonl"), "--dump",
                             box.file("end.json"), "--seconds", "200"});
    auto r = e2e::runKelime(box, args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto dump = box.readJson("end.json");
    EXPECT_EQ(dump["scene"], "DQQ01");
    for (const char* heart : {"lc0", "lc1", "lc2"}) {
        const nlohmann::json* h = e2e::findObject(dump["objects"], heart);
        ASSERT_TRUE(h) << heart;
        EXPECT_FALSE(h->value("active", true)) << heart << " is lost";
    }
    EXPECT_NE(r.output.find("can0"), std::string::npos) << "the third heart went to escapes";
}

}  // namespace
