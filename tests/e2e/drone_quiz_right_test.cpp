// The real program plays the drone quiz of the demo project and taps the drone that carries the
// spoken word's picture every time, deciding from the state dump as a child decides by ear: the
// clip the question player holds names the word, the catalogue names its picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

namespace fs = std::filesystem;

// Sound file -> picture name (without extension) of the demo project's questions.
std::map<std::string, std::string> pictureOfSound() {
    auto cat = nlohmann::json::parse(
        std::ifstream(std::string(KELIME_BINARY_DIR) + "/content/catalogue.json"));
    std::map<std::string, std::string> out;
    for (auto& u : cat["units"])
        for (auto& a : u["csms"])
            for (auto& q : a["questions"]) {
                if (!q["soundName"].is_string() || !q["imageName"].is_string()) continue;
                std::string pic = q["imageName"];
                out[q["soundName"]] = pic.substr(0, pic.rfind('.'));
            }
    return out;
}

// The active object named `name` anywhere in the dump whose parent chain holds it.
void collect(const nlohmann::json& objs, std::vector<const nlohmann::json*>& drones) {
    for (auto& o : objs) {
        std::string n = o.value("name", "");
        if (o.value("active", false) && n.rfind("drone", 0) == 0 && n.size() == 6)
            drones.push_back(&o);
        if (o.contains("children")) collect(o["children"], drones);
    }
}

TEST(DroneQuizPlay, TappingTheRightDroneEveryTimeScoresAHundred) {
    e2e::Sandbox box("dqq-right");
    e2e::seedLaterStart(box);
    e2e::ContentServerProcess server(box.file("server.log"));
    ASSERT_FALSE(server.baseUrl().empty());
    auto args = server.gameArgs();
    args.insert(args.end(), {"--seed", "5", "--seconds", "400"});
    e2e::StreamedKelime k(box, args);
    k.sendScript(e2e::scriptFile("menu_to_animals.jsonl") +
                 e2e::scriptFile("drone_quiz_play.jsonl"));

    const auto pictures = pictureOfSound();
    int taps = 0;
    std::string lastAsked;
    nlohmann::json dump;
    for (int step = 0; step < 4000; ++step) {
        dump = k.dump();
        ASSERT_FALSE(dump.is_null()) << k.output();
        if (e2e::findObject(dump["objects"], "scoreboard") &&
            e2e::findObject(dump["objects"], "scoreboard")->value("active", false))
            break;
        const nlohmann::json* player = e2e::findObject(dump["objects"], "gs");
        std::vector<const nlohmann::json*> drones;
        collect(dump["objects"], drones);
        const nlohmann::json* target = nullptr;
        if (player && player->contains("audio") && drones.size() == 3) {
            std::string clip = (*player)["audio"]["clip"];
            auto pic = pictures.find(clip);
            ASSERT_NE(pic, pictures.end()) << clip;
            for (auto* d : drones) {
                const nlohmann::json* picture = e2e::findObject((*d)["children"], "resim");
                bool onScreen = (*d)["screen"][1] > 120 && (*d)["screen"][1] < 620;
                if (picture && picture->value("sprite", "") == pic->second && onScreen) target = d;
            }
            // One tap per question: after a right tap the drones stay until the next deal.
            if (target &&
                clip + std::to_string(int((*target)["position"][0].get<double>())) != lastAsked) {
                lastAsked = clip + std::to_string(int((*target)["position"][0].get<double>()));
                k.send(R"({"tapAt": [)" + std::to_string((*target)["screen"][0].get<double>()) +
                       ", " + std::to_string((*target)["screen"][1].get<double>() - 12) + "]}");
                ++taps;
                if (taps == 1 && std::getenv("KELIME_SHOT_DIR")) {
                    k.send(R"({"wait": 0.4})");
                    k.send(std::string(R"({"screenshot": ")") + std::getenv("KELIME_SHOT_DIR") +
                           "/dqq-right-tap.png\"}");
                }
                continue;
            }
        }
        k.send(R"({"wait": 0.25})");
    }
    const nlohmann::json* score = e2e::findObject(dump["objects"], "scoreText");
    ASSERT_TRUE(score) << k.output();
    EXPECT_EQ((*score)["text"], "100") << "after " << taps << " taps";
    for (const char* heart : {"lc0", "lc1", "lc2"}) {
        const nlohmann::json* h = e2e::findObject(dump["objects"], heart);
        ASSERT_TRUE(h) << heart;
        // The HUD is hidden behind the scoreboard; the heart itself is still there.
        EXPECT_TRUE(h->value("activeSelf", false)) << heart << " was lost";
    }
    EXPECT_EQ(k.finish(), 0) << k.output();
}

}  // namespace
