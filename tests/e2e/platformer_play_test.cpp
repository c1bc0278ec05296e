// The real program plays the demo project's platformer with the keyboard, deciding from the
// state dump as a child decides by eye: the word at the top names the picture to reach. The good
// run walks under each right picture, jumps into it, walks through each open door and reaches
// the scoreboard with 100; the bad run climbs into the first level's ghost and then jumps into
// wrong pictures until the hearts are gone. Screenshots go to KELIME_SHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kWalkSpeed = 4.0;  // world units per second of the robot's walk
constexpr double kRunOn = 0.4;      // units it goes on after the key is let go
constexpr double kNear = 0.45;      // close enough under a picture (it is 1.2 wide)

// The first object named `name` whose whole parent chain is active, depth-first.
const json* findActive(const json& objs, const std::string& name) {
    for (auto& o : objs) {
        if (!o.value("active", false)) continue;
        if (o.value("name", "") == name) return &o;
        if (o.contains("children"))
            if (const json* f = findActive(o["children"], name)) return f;
    }
    return nullptr;
}

std::string textOf(const json& dump, const std::string& name) {
    const json* o = findActive(dump["objects"], name);
    return o ? o->value("text", "") : "";
}

double worldX(const json& obj) {
    return obj["position"][0];
}

int activeLevel(const json& dump) {
    for (int i = 0; i < 3; ++i)
        if (findActive(dump["objects"], "level" + std::to_string(i))) return i;
    return -1;
}

int heartsLeft(const json& dump) {
    int n = 0;
    for (const char* h : {"lc0", "lc1", "lc2"})
        if (findActive(dump["objects"], h)) ++n;
    return n;
}

class Player {
  public:
    Player(e2e::StreamedKelime& k, std::string shots) : k_(k), shots_(std::move(shots)) {}

    json dump() { return k_.dump(); }

    double playerX() {
        json d = dump();
        const json* p = findActive(d["objects"], "player");
        return p ? worldX(*p) : NAN;
    }

    /// Walks until the robot stands under `x` (world units), correcting from the dump.
    bool walkTo(double x) {
        for (int i = 0; i < 8; ++i) {
            const double dx = x - playerX();
            if (std::isnan(dx)) return false;
            if (std::fabs(dx) < kNear) return true;
            // The robot runs on a little after the key is let go (the velocity smoothing and
            // the physics step after the frame that reads the key).
            const double sec = std::max(1.0 / 60, (std::fabs(dx) - kRunOn) / kWalkSpeed);
            k_.send(R"({"axis": {"Horizontal": )" + std::string(dx > 0 ? "1" : "-1") +
                    R"(}, "seconds": )" + std::to_string(sec) + "}");
            k_.send(R"({"wait": 0.25})");
        }
        return std::fabs(x - playerX()) < kNear;
    }

    /// Jumps straight up and lands again.
    void jump(const std::string& shot = "") {
        k_.send(R"({"key": "Space", "seconds": 0.05})");
        if (!shot.empty()) {
            k_.send(R"({"wait": 0.35})");
            screenshot(shot);
            k_.send(R"({"wait": 1.1})");
        } else {
            k_.send(R"({"wait": 1.45})");
        }
    }

    void screenshot(const std::string& name) {
        k_.send(R"({"screenshot": ")" + shots_ + "/" + name + R"("})");
    }

  private:
    e2e::StreamedKelime& k_;
    std::string shots_;
};

struct Run {
    e2e::Sandbox box;
    e2e::ContentServerProcess server;
    std::unique_ptr<e2e::StreamedKelime> k;
    std::string size;

    Run(const std::string& name, int w, int h)
        : box(name + "-" + std::to_string(w) + "x" + std::to_string(h)),
          server(box.file("server.log")),
          size(std::to_string(w) + "x" + std::to_string(h)) {
        e2e::seedLaterStart(box, {{"marioPlatformTutorial", 1}});
        auto args = server.gameArgs();
        args.insert(args.end(), {"--seed", "4", "--size", size, "--seconds", "600"});
        k = std::make_unique<e2e::StreamedKelime>(box, args);
        k->sendScript(e2e::scriptFile("platformer_open.jsonl", {{"OUT", box.root.string()}}));
    }
    void keepShots(const std::vector<std::string>& names) {
        const char* dir = std::getenv("KELIME_SHOT_DIR");
        if (!dir) return;
        for (const auto& n : names)
            if (fs::exists(box.root / n))
                fs::copy_file(box.root / n, fs::path(dir) / (size + "-" + n),
                              fs::copy_options::overwrite_existing);
    }
};

void playWell(int w, int h) {
    Run run("pgg02-well", w, h);
    ASSERT_FALSE(run.server.baseUrl().empty());
    Player p(*run.k, run.box.root.string());
    std::vector<std::string> shots = {"pgg02-ready.png"};
    int collected = 0;
    json d;
    for (int guard = 0; guard < 60 && collected < 12; ++guard) {
        d = p.dump();
        ASSERT_FALSE(d.is_null()) << run.k->output();
        ASSERT_EQ(d["scene"], "PGG02");
        const int level = activeLevel(d);
        ASSERT_GE(level, 0);
        const std::string word = textOf(d, "soruText");
        if (word.empty()) {
            // The level is cleared: through its open door.
            ASSERT_LT(level, 2) << "the last level ends without a door";
            const json* door = findActive(d["objects"], "cikisDoor");
            ASSERT_TRUE(door);
            const std::string shot = "pgg02-door" + std::to_string(level) + ".png";
            p.screenshot(shot);
            shots.push_back(shot);
            p.walkTo(worldX(*door) + 0.3);
            const std::string passing = "pgg02-passing" + std::to_string(level) + ".png";
            p.screenshot(passing);
            shots.push_back(passing);
            run.k->send(R"({"wait": 2.4})");
            json next = p.dump();
            ASSERT_EQ(activeLevel(next), level + 1) << "the door leads on";
            const std::string levelShot = "pgg02-level" + std::to_string(level + 1) + ".png";
            p.screenshot(levelShot);
            shots.push_back(levelShot);
            continue;
        }
        const json* picture = findActive(d["objects"], word);
        ASSERT_TRUE(picture) << word << " is on level " << level;
        if (collected == 0) {
            p.screenshot("pgg02-level0.png");
            shots.push_back("pgg02-level0.png");
        }
        ASSERT_TRUE(p.walkTo(worldX(*picture))) << word;
        const std::string shot = collected == 0 ? "pgg02-right.png" : "";
        if (!shot.empty()) shots.push_back(shot);
        p.jump(shot);
        json after = p.dump();
        ASSERT_FALSE(findActive(after["objects"], word)) << word << " is collected";
        if (!findActive(after["objects"], "scoreboard")) {  // the end hides the hearts
            EXPECT_EQ(heartsLeft(after), 3) << "no wrong picture on the way to " << word;
        }
        ++collected;
    }
    EXPECT_EQ(collected, 12);
    run.k->send(R"({"waitUntil": {"object": "scoreboard"}, "timeout": 10})");
    run.k->send(R"({"wait": 3.5})");
    p.screenshot("pgg02-scoreboard.png");
    shots.push_back("pgg02-scoreboard.png");
    d = p.dump();
    EXPECT_EQ(textOf(d, "scoreText"), "100");
    EXPECT_EQ(run.k->finish(), 0) << run.k->output();
    run.keepShots(shots);
}

void playBadly(int w, int h) {
    Run run("pgg02-bad", w, h);
    ASSERT_FALSE(run.server.baseUrl().empty());
    Player p(*run.k, run.box.root.string());
    // Up the ledge by the entry, then onto the ghost's platform: the ghost sends the robot back.
    run.k->send(R"({"key": "Space", "seconds": 0.05})");
    run.k->send(R"({"axis": {"Horizontal": 1}, "seconds": 0.35})");
    run.k->send(R"({"wait": 1.0})");
    json d = p.dump();
    const json* robot = findActive(d["objects"], "player");
    ASSERT_TRUE(robot);
    const double entryY = -2.41;  // the robot's centre standing on the floor
    EXPECT_GT(double((*robot)["position"][1]), entryY + 1.8) << "on the ledge";
    run.k->send(R"({"key": "Space", "seconds": 0.05})");
    run.k->send(R"({"axis": {"Horizontal": 1}, "seconds": 0.8})");
    for (int i = 0; i < 20 && heartsLeft(d) == 3; ++i) {
        run.k->send(R"({"axis": {"Horizontal": 1}, "seconds": 0.1})");
        d = p.dump();
    }
    ASSERT_EQ(heartsLeft(d), 2) << "the ghost costs a heart";
    p.screenshot("pgg02-enemy.png");
    run.k->send(R"({"wait": 1.2})");
    d = p.dump();
    EXPECT_LT(p.playerX(), -6.5) << "back at the entry";
    EXPECT_EQ(textOf(d, "soruText").empty(), false);

    // Two wrong pictures end it.
    for (int i = 0; i < 2; ++i) {
        d = p.dump();
        const std::string word = textOf(d, "soruText");
        const json* wrong = nullptr;
        for (const char* w : {"apple", "banana", "orange", "grapes", "strawberry", "pear", "lemon",
                              "cherry", "watermelon", "peach", "pineapple", "kiwi"})
            if (word != w && (wrong = findActive(d["objects"], w))) break;
        ASSERT_TRUE(wrong);
        const std::string name = (*wrong)["name"];
        const double x = worldX(*wrong);
        ASSERT_TRUE(p.walkTo(x));
        p.jump(i == 0 ? "pgg02-wrong.png" : "");
        if (i == 0) {
            d = p.dump();
            EXPECT_EQ(heartsLeft(d), 1);
            EXPECT_TRUE(findActive(d["objects"], name)) << "a wrong picture stays";
            p.walkTo(x - 1.2);  // off it again before the next one
        }
    }
    run.k->send(R"({"waitUntil": {"object": "scoreboard"}, "timeout": 10})");
    run.k->send(R"({"wait": 1.0})");
    p.screenshot("pgg02-gameover.png");
    d = p.dump();
    EXPECT_EQ(textOf(d, "scoreText"), "0") << "two wrong pictures and nothing right";
    EXPECT_EQ(run.k->finish(), 0) << run.k->output();
    run.keepShots({"pgg02-enemy.png", "pgg02-wrong.png", "pgg02-gameover.png"});
}

TEST(PlatformerPlay, EveryRightPictureAndEveryDoorReachTheScoreboardWithAHundred) {
    playWell(1280, 720);
}

TEST(PlatformerPlay, TheLevelsPlayOnAFourByThreeScreen) {
    playWell(1024, 768);
}

TEST(PlatformerPlay, AGhostAndWrongPicturesTakeTheHeartsAndEndWithZero) {
    playBadly(1280, 720);
}

}  // namespace
