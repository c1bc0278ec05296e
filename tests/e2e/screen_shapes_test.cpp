// Each activity of the demo project at the four screen shapes of real tablets (4:3, 16:9, 16:10
// and a tablet held upright): once play has begun, every HUD object lies inside the frame and
// none covers another. Screenshots go to KELIME_SHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

using nlohmann::json;

struct Activity {
    const char* unit;  // the menu button of the demo unit that holds it
    const char* button;
    const char* code;
    bool boardStaysInside;     // false where things fly off the screen by design (drones)
    const char* seenTutorial;  // a tutorial marked as heard, so the play HUD shows everything
    const char* mustShow;      // a HUD item that must be on the screen in play
    // Scenery drawn past the frame's edges on purpose, so that no wider shape shows a gap.
    std::vector<std::string> pastTheEdges = {};
};
// The newer kinds' tutorials are marked as heard, so each run looks at the HUD of play itself
// and not at a tutorial's panel (the platformer's sits over its bottom controls).
const Activity kActivities[] = {
    {"Hayvanlar", "Hafıza Kartları:hayvan-kart:MGL01", "MGL01", true, "", "open"},
    {"Hayvanlar", "Eşleştir:hayvan-esle:HWL01", "HWL01", true, "", "timeBar"},
    {"Hayvanlar", "Drone Avı:hayvan-drone:DQQ01", "DQQ01", false, "tutorialDrone", "yonergePanel"},
    {"Okul", "Cümle Kur:okul-cumle:COW01", "COW01", true, "heceCumleTutorial", "timeBar"},
    {"Meyveler", "Kargo Harfleri:meyve-kargo:KKW01", "KKW01", true, "kargoTutorial", "canlar"},
    // The brick floor spans the widest shape and the side walls reach far above and below it.
    {"Meyveler",
     "Meyve Macerası:meyve-macera:PGG02",
     "PGG02",
     true,
     "marioPlatformTutorial",
     "jumpBtn",
     {"zemin", "duvarSol", "duvarSag"}},
    // The ground, the grass and the far hill run on past both sides.
    {"Meyveler",
     "Sapan:meyve-sapan:SR01",
     "SR01",
     true,
     "tutorialSlingShot",
     "kelimePanel",
     {"zemin", "cimen", "tepeUzak2"}},
    // The runner's world scrolls in from the right and out on the left.
    {"Renkler", "Uzay Koşusu:renk-kosu:PGG01", "PGG01", false, "tutorialSpacePlatform",
     "durumPanel"},
    // The bridge's two rocks come in from beyond the screen's sides.
    {"Renkler",
     "Uzay Köprüsü:renk-kopru:SWR01",
     "SWR01",
     true,
     "spaceWordTutorial",
     "sesTekrar",
     {"solKaya", "sagKaya"}},
    {"Hayvanlar", "Söyle Bakalım:hayvan-soyle:HSS01", "HSS01", true, "sesKomuTutorial", "open"},
};

std::string shot(const e2e::Sandbox& box, const std::string& name) {
    const char* dir = std::getenv("KELIME_SHOT_DIR");
    const std::string path = dir ? std::string(dir) + "/" + name : box.file(name);
    return "{\"screenshot\": \"" + path + "\"}\n";
}

std::string toPlay(const Activity& a) {
    return std::string(
               "{\"waitUntil\": {\"scene\": \"menu\"}, \"timeout\": 20}\n"
               "{\"wait\": 0.2}\n"
               "{\"tap\": \"") +
           a.unit + "\"}\n{\"wait\": 1.6}\n{\"tap\": \"" + a.button +
           "\"}\n{\"waitUntil\": {\"scene\": \"" + a.code +
           "\"}, \"timeout\": 30}\n"
           "{\"waitUntil\": {\"object\": \"playbutton\"}, \"timeout\": 5}\n"
           "{\"wait\": 0.5}\n"
           "{\"tap\": \"playbutton\"}\n"
           "{\"wait\": 4}\n";
}

struct Box {
    std::string name;
    float x, y, w, h;
};

// The HUD's items: the objects under the HUD layer that show something, taken whole (a button
// with its icon is one item). Containers stretched over the screen are looked into instead.
void hudItems(const json& node, float W, float H, std::vector<Box>& out) {
    if (!node.contains("children")) return;
    for (const json& c : node["children"]) {
        if (!c.value("active", false)) continue;
        if (!c.contains("screenRect")) continue;  // a sound holder: nothing on screen
        const json& r = c["screenRect"];
        Box b{c.value("name", ""), r[0], r[1], r[2], r[3]};
        if (b.w >= 0.95f * W && b.h >= 0.95f * H) {
            hudItems(c, W, H, out);
        } else if (b.w > 0 && b.h > 0) {
            out.push_back(b);
        }
    }
}

const json* find(const json& objects, const std::string& name) {
    return e2e::findObject(objects, name);
}

void expectInside(const std::vector<Box>& items, float W, float H, const std::string& where) {
    for (const Box& b : items) {
        EXPECT_GE(b.x, -0.5f) << where << ": " << b.name << " is cut off on the left";
        EXPECT_GE(b.y, -0.5f) << where << ": " << b.name << " is cut off at the top";
        EXPECT_LE(b.x + b.w, W + 0.5f) << where << ": " << b.name << " is cut off on the right";
        EXPECT_LE(b.y + b.h, H + 0.5f) << where << ": " << b.name << " is cut off at the bottom";
    }
}

// Every HUD item inside the frame, no two overlapping; returns the items found.
std::vector<Box> checkHud(const json& dump, const std::string& where) {
    const float W = dump["screen"]["width"], H = dump["screen"]["height"];
    const json* hud = find(dump["objects"], "hudKatmani");
    EXPECT_TRUE(hud) << where;
    std::vector<Box> items;
    if (!hud) return items;
    hudItems(*hud, W, H, items);
    expectInside(items, W, H, where);
    for (size_t i = 0; i < items.size(); ++i) {
        for (size_t j = i + 1; j < items.size(); ++j) {
            const Box &a = items[i], &b = items[j];
            const float ox = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
            const float oy = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
            EXPECT_FALSE(ox > 1 && oy > 1) << where << ": " << a.name << " overlaps " << b.name;
        }
    }
    return items;
}

// One run per shape and activity, so each stays short even in a sanitizer build.
class ScreenShapes : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(ScreenShapes, TheActivityKeepsItsHudInsideTheScreenWithoutOverlaps) {
    const std::string size = std::get<0>(GetParam());
    const Activity& a = kActivities[std::get<1>(GetParam())];
    e2e::Sandbox serverBox("shape-server-" + size + "-" + a.code);
    e2e::ContentServerProcess server(serverBox.file("server.log"));
    ASSERT_FALSE(server.baseUrl().empty());
    {
        const std::string where = std::string(a.code) + " at " + size;
        SCOPED_TRACE(where);
        e2e::Sandbox box(std::string("shape-") + a.code + "-" + size);
        json seen = json::object();
        if (*a.seenTutorial) seen[a.seenTutorial] = 1;
        e2e::seedLaterStart(box, seen);
        box.write("play.jsonl", toPlay(a) + shot(box, std::string(a.code) + "-" + size + ".png") +
                                    "{\"dump\": \"" + box.file("play.json") + "\"}\n");
        auto args = server.gameArgs();
        args.insert(args.end(), {"--size", size, "--seed", "5", "--script", box.file("play.jsonl"),
                                 "--seconds", "120"});
        auto r = e2e::runKelime(box, args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const json dump = box.readJson("play.json");
        EXPECT_EQ(dump["scene"], a.code);
        const auto items = checkHud(dump, where);
        // The pause button and the information button are there at every shape.
        auto has = [&](const std::string& n) {
            return std::any_of(items.begin(), items.end(),
                               [&](const Box& b) { return b.name == n; });
        };
        std::string found;
        for (const Box& b : items) found += " " + b.name;
        EXPECT_TRUE(has(a.mustShow)) << where << ": no " << a.mustShow << " among" << found;
        EXPECT_TRUE(has("pause") || has("pauseBtn")) << where;
        // The board itself (cards, pictures, the repeat button) is on the screen too.
        if (a.boardStaysInside) {
            const json* board = find(dump["objects"], "oyunKatmani");
            ASSERT_TRUE(board);
            std::vector<Box> boardItems;
            hudItems(*board, dump["screen"]["width"], dump["screen"]["height"], boardItems);
            std::erase_if(boardItems, [&](const Box& b) {
                return std::find(a.pastTheEdges.begin(), a.pastTheEdges.end(), b.name) !=
                       a.pastTheEdges.end();
            });
            EXPECT_FALSE(boardItems.empty());
            expectInside(boardItems, dump["screen"]["width"], dump["screen"]["height"],
                         where + " board");
        }
    }
}

std::string runName(const ::testing::TestParamInfo<std::tuple<std::string, int>>& info) {
    std::string n = std::get<0>(info.param);
    std::replace(n.begin(), n.end(), 'x', '_');
    return std::string(kActivities[std::get<1>(info.param)].code) + "_" + n;
}

constexpr int kFirstNewerKind = 3;  // COW01 onwards in the table

INSTANTIATE_TEST_SUITE_P(
    Tablets, ScreenShapes,
    ::testing::Combine(::testing::Values(std::string("1024x768"), std::string("1280x720"),
                                         std::string("2560x1600"), std::string("800x1280")),
                       ::testing::Range(0, kFirstNewerKind)),
    runName);

// The newer kinds skip 2560x1600: its frame has the 16:10 shape of the upright tablet's turned
// frame, and drawing it costs as much as the other three runs together.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ScreenShapes,
    ::testing::Combine(::testing::Values(std::string("1024x768"), std::string("1280x720"),
                                         std::string("800x1280")),
                       ::testing::Range(kFirstNewerKind, int(std::size(kActivities)))),
    runName);

TEST(ScreenShapes, APortraitWindowShowsTheTurnedFrameLetterboxed) {
    e2e::Sandbox box("shape-portrait");
    e2e::seedLaterStart(box);
    e2e::ContentServerProcess server(box.file("server.log"));
    ASSERT_FALSE(server.baseUrl().empty());
    box.write("go.jsonl",
              "{\"waitUntil\": {\"scene\": \"menu\"}, \"timeout\": 20}\n"
              "{\"wait\": 0.5}\n");
    auto args = server.gameArgs();
    args.insert(args.end(), {"--size", "800x1280", "--script", box.file("go.jsonl"), "--dump",
                             box.file("menu.json"), "--screenshot", box.file("menu.png")});
    auto r = e2e::runKelime(box, args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const json d = box.readJson("menu.json");
    EXPECT_EQ(d["screen"]["width"], 1280);
    EXPECT_EQ(d["screen"]["height"], 800);
    EXPECT_EQ(d["screen"]["output"], json::array({800, 1280}));
    EXPECT_EQ(d["screen"]["viewport"], json::array({0, 390, 800, 500}));
    // The screenshot is the window: 800x1280, PNG header width and height big-endian.
    const std::string png = box.read("menu.png");
    ASSERT_GT(png.size(), 24u);
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 800u);
    EXPECT_EQ(be32(20), 1280u);
}

// Switching away from the game in the middle of play pauses it as the pause button would and
// holds the sound; a resize while paused keeps the HUD in place for the new shape.
TEST(ScreenShapes, LosingTheFocusPausesPlayAndAResizeKeepsTheHudInside) {
    e2e::Sandbox box("shape-focus");
    e2e::seedLaterStart(box);
    e2e::ContentServerProcess server(box.file("server.log"));
    ASSERT_FALSE(server.baseUrl().empty());
    // The tutorial is skipped: the time bar waits while it explains.
    box.write("play.jsonl", toPlay(kActivities[1]) +
                                "{\"tap\": \"tutorialGec\"}\n{\"wait\": 0.5}\n" + "{\"dump\": \"" +
                                box.file("before.json") +
                                "\"}\n"
                                "{\"focus\": false}\n"
                                "{\"waitRealtime\": 1}\n"
                                "{\"dump\": \"" +
                                box.file("away.json") +
                                "\"}\n"
                                "{\"focus\": true}\n"
                                "{\"resize\": [1024, 768]}\n"
                                "{\"waitRealtime\": 0.2}\n"
                                "{\"dump\": \"" +
                                box.file("back.json") +
                                "\"}\n"
                                "{\"tap\": \"resume\"}\n"
                                "{\"wait\": 1}\n"
                                "{\"dump\": \"" +
                                box.file("resumed.json") + "\"}\n");
    auto args = server.gameArgs();
    args.insert(args.end(),
                {"--seed", "5", "--script", box.file("play.jsonl"), "--seconds", "120"});
    auto r = e2e::runKelime(box, args);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    const json before = box.readJson("before.json"), away = box.readJson("away.json"),
               back = box.readJson("back.json"), resumed = box.readJson("resumed.json");
    auto state = [](const json& d, const char* name) {
        const json* o = find(d["objects"], name);
        return o && o->contains("animator") ? (*o)["animator"].value("state", "") : "";
    };
    auto slider = [](const json& d) {
        const json* o = find(d["objects"], "timeBar");
        return o && o->contains("slider") ? (*o)["slider"].value("value", -1.0) : -1.0;
    };
    EXPECT_EQ(before["timeScale"], 1);
    EXPECT_TRUE(away["screen"].value("focused", true) == false);
    EXPECT_EQ(state(away, "solMenu"), "solMenuOpen");
    EXPECT_EQ(away["timeScale"], 0);
    const json* theme = find(away["objects"], "temeAS");
    ASSERT_TRUE(theme);
    EXPECT_FALSE((*theme)["audio"].value("playing", true));

    // Back, and the window is now 4:3: still paused, the HUD re-anchored to the new corners.
    EXPECT_TRUE(back["screen"].value("focused", false));
    EXPECT_EQ(back["screen"]["width"], 1024);
    EXPECT_EQ(back["timeScale"], 0);
    EXPECT_DOUBLE_EQ(slider(back), slider(away));  // the time bar did not run while away
    checkHud(back, "HWL01 resized to 1024x768");

    EXPECT_EQ(resumed["timeScale"], 1);
    EXPECT_LT(slider(resumed), slider(back));
}

}  // namespace
