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

std::string tap(const std::string& name) {
    return "{\"tap\": \"" + name + "\"}\n";
}

std::string shot(const e2e::Sandbox& box, const std::string& name) {
    const char* dir = std::getenv("KELIME_SHOT_DIR");
    const std::string path = dir ? std::string(dir) + "/" + name : box.file(name);
    return "{\"screenshot\": \"" + path + "\"}\n";
}

std::string toPlay() {
    return "{\"waitUntil\": {\"scene\": \"menu\"}, \"timeout\": 20}\n"
           "{\"wait\": 0.2}\n" +
           tap("Hayvanlar") + "{\"wait\": 1.6}\n" + tap("Drone Avı:hayvan-drone:DQQ01") +
           "{\"waitUntil\": {\"scene\": \"DQQ01\"}, \"timeout\": 30}\n"
           "{\"waitUntil\": {\"object\": \"tutorialPanel\"}, \"timeout\": 5}\n"
           "{\"waitUntil\": {\"object\": \"playbutton\"}, \"timeout\": 5}\n" +
           tap("playbutton");
}

TEST(DroneQuizPlay, DronesLeftToEscapeCostEveryHeartAndEndAtZero) {
    e2e::Sandbox box("dqq-escape");
    e2e::seedLaterStart(box);
    e2e::ContentServerProcess server(box.file("server.log"));
    ASSERT_FALSE(server.baseUrl().empty());
    // Three questions' drones fly out unanswered (about 21 s each), then the scoreboard.
    box.write("play.jsonl", toPlay() + "{\"wait\": 5}\n" + shot(box, "dqq-rising.png") +
                                "{\"waitUntil\": {\"object\": \"scoreboard\"}, \"timeout\": 90}\n"
                                "{\"wait\": 1}\n" +
                                shot(box, "dqq-end-zero.png") +
                                "{\"expect\": {\"text\": \"scoreText\", \"equals\": \"0\"}}\n");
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
