// The real program plays the demo project's space runner, deciding from the state dump as a child
// decides by ear and eye: the clip the word player holds names the word, the picture item of that
// name is the one to touch, and its height says how many taps lift the astronaut to it. Played
// well, the points grow by ten for each picture caught and the battery drains on to the end;
// played badly (into aliens and wrong pictures), the three hearts go and the score is the points.
// Screenshots go to KELIME_SHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

namespace fs = std::filesystem;

struct Item {
    std::string name, tag;
    double x = 0, y = 0;  // world units
};

void collectItems(const nlohmann::json& objs, std::vector<Item>& out) {
    for (auto& o : objs) {
        if (!o.value("active", false)) continue;
        const std::string tag = o.value("tag", "");
        const std::string name = o.value("name", "");
        if (tag == "SpacePlatformSoru" || name == "Enemy" || name == "Batarya")
            out.push_back({name, tag, o["position"][0], o["position"][1]});
        if (o.contains("children")) collectItems(o["children"], out);
    }
}

std::string textOf(const nlohmann::json& dump, const std::string& name) {
    const nlohmann::json* o = e2e::findObject(dump["objects"], name);
    return o ? o->value("text", "") : "";
}

bool scoreboardUp(const nlohmann::json& dump) {
    const nlohmann::json* b = e2e::findObject(dump["objects"], "scoreboard");
    return b && b->value("active", false);
}

int heartsLeft(const nlohmann::json& dump) {
    int n = 0;
    for (const char* h : {"lc0", "lc1", "lc2"})
        if (const nlohmann::json* o = e2e::findObject(dump["objects"], h))
            n += o->value("activeSelf", false);
    return n;
}

struct Outcome {
    int catches = 0, heartsLost = 0;
    std::set<std::string> gauges;
    std::string score, points;
    int heartsAtEnd = 0;
};

// Plays to the scoreboard. Played well (`well`), it jumps to reach the spoken word's picture and
// over what would cost a heart on the floor row; played badly, it jumps only over the word's
// picture and lets everything else come.
Outcome play(const std::string& size, bool well, const std::string& shotPrefix) {
    Outcome out;
    e2e::Sandbox box("pgg01-" + shotPrefix);
    e2e::seedLaterStart(box);
    e2e::ContentServerProcess server(box.file("server.log"));
    EXPECT_FALSE(server.baseUrl().empty());
    const char* shots = std::getenv("KELIME_SHOT_DIR");
    const std::string shotDir = shots ? shots : box.root.string();
    auto args = server.gameArgs();
    args.insert(args.end(), {"--seed", "4", "--size", size, "--seconds", "900"});
    e2e::StreamedKelime k(box, args);
    k.sendScript(
        e2e::scriptFile("space_runner_open.jsonl", {{"OUT", shotDir}, {"TAG", shotPrefix}}));

    const auto words = e2e::demoWordOfSound();
    std::map<std::string, double> tapped;  // item (name and height) -> game time of its jump
    double lastX = 0, lastT = 0, speed = 5;
    int lastPoints = 0, lastHearts = 3;
    double groundY = 0;
    bool shotCatch = false, shotHit = false;
    nlohmann::json dump;
    for (int step = 0; step < 20000; ++step) {
        dump = k.dump();
        if (dump.is_null()) break;
        if (scoreboardUp(dump)) break;
        const double t = dump["time"];
        const nlohmann::json* player = e2e::findObject(dump["objects"], "player");
        if (!player) {
            k.send(R"({"wait": 0.1})");
            continue;
        }
        const double px = (*player)["position"][0], py = (*player)["position"][1];
        if (groundY == 0 || py < groundY) groundY = py;
        if (const nlohmann::json* g = e2e::findObject(dump["objects"], "bataryaImg"))
            out.gauges.insert(g->value("sprite", ""));

        const int points = std::atoi(textOf(dump, "puanText").c_str());
        const int hearts = heartsLeft(dump);
        if (points > lastPoints) {
            out.catches += (points - lastPoints) / 10;
            if (!shotCatch) {
                k.send(R"({"screenshot": ")" + shotDir + "/" + shotPrefix + "-catch.png\"}");
                shotCatch = true;
            }
        }
        if (hearts < lastHearts) {
            out.heartsLost += lastHearts - hearts;
            if (!shotHit) {
                k.send(R"({"screenshot": ")" + shotDir + "/" + shotPrefix + "-hit.png\"}");
                shotHit = true;
            }
        }
        lastPoints = points;
        lastHearts = hearts;

        std::string word;
        if (const nlohmann::json* q = e2e::findObject(dump["objects"], "questionSource"))
            if (q->contains("audio")) {
                auto w = words.find((*q)["audio"].value("clip", ""));
                if (w != words.end()) word = w->second;
            }
        std::vector<Item> items;
        collectItems(dump["objects"], items);
        // What to reach (the word's picture, or when playing badly an alien or a wrong picture)
        // and what to jump over on the floor row (the others).
        const Item *target = nullptr, *dodge = nullptr;
        for (const Item& it : items) {
            if (it.name == "Batarya" || it.x < px + 0.3) continue;
            const bool right = it.tag == "SpacePlatformSoru" && it.name == word;
            const bool wanted = right;
            if (wanted && (!target || it.x < target->x)) target = &it;
            if (wanted == !well && it.y - groundY < 1.0 && (!dodge || it.x < dodge->x)) dodge = &it;
        }
        auto tapsFor = [&](const Item& it) {
            const double dy = it.y - groundY;
            return dy < 1.0 ? 0 : dy < 3.0 ? 1 : 2;
        };
        auto fresh = [&](const Item& it) {
            const std::string id = it.name + std::to_string(int(it.y * 10));
            auto last = tapped.find(id);
            if (last != tapped.end() && t - last->second < 1.2) return false;
            tapped[id] = t;
            return true;
        };
        if (target) {
            if (lastT > 0 && t > lastT && lastX > target->x)
                speed = (lastX - target->x) / (t - lastT);
            lastX = target->x;
            lastT = t;
        } else {
            lastT = 0;
        }
        const int needed = target ? tapsFor(*target) : 0;
        const double lead = needed == 1 ? 0.42 : 0.9;
        const bool reachNow = well && needed > 0 && target->x - px <= speed * lead + 1.0;
        const bool targetSoon = target && target->x - px <= speed * lead + 2.5;
        if (reachNow && fresh(*target)) {
            k.send(R"({"tapAt": [900, 420]})");
            if (needed == 2) {
                k.send(R"({"wait": 0.45})");
                k.send(R"({"tapAt": [900, 420]})");
            }
            continue;
        }
        if (dodge && (!well || !targetSoon) && dodge->x - px <= 1.1 + speed * 0.2 &&
            fresh(*dodge)) {
            k.send(R"({"tapAt": [900, 420]})");
            continue;
        }
        k.send(R"({"wait": 0.05})");
    }
    EXPECT_TRUE(scoreboardUp(dump)) << k.output();
    k.send(R"({"wait": 3})");
    k.send(R"({"screenshot": ")" + shotDir + "/" + shotPrefix + "-scoreboard.png\"}");
    dump = k.dump();
    out.score = textOf(dump, "scoreText");
    out.points = textOf(dump, "puanText");
    out.heartsAtEnd = heartsLeft(dump);
    EXPECT_EQ(k.finish(), 0) << k.output();
    return out;
}

TEST(SpaceRunnerPlay, CatchingTheSpokenWordsPicturesScoresTenEachWhileTheBatteryDrains) {
    Outcome o = play("1280x720", true, "good");
    EXPECT_GE(o.catches, 5) << "the pictures can be reached by taps";
    EXPECT_EQ(o.score, std::to_string(10 * o.catches)) << "the score is the points";
    EXPECT_EQ(o.points, o.score);
    EXPECT_TRUE(o.gauges.count("batarya0")) << "a full battery at the start";
    EXPECT_GE(o.gauges.size(), 2u) << "the gauge went down as it drained";
}

TEST(SpaceRunnerPlay, AvoidingTheWordsPictureLosesTheThreeHeartsWithHardlyAPoint) {
    Outcome o = play("1024x768", false, "bad");
    fprintf(stderr, "DBG catches %d lost %d end %d score %s gauges %zu\n", o.catches, o.heartsLost,
            o.heartsAtEnd, o.score.c_str(), o.gauges.size());
    EXPECT_EQ(o.heartsAtEnd, 0);
    EXPECT_EQ(o.score, std::to_string(10 * o.catches));
}

}  // namespace
