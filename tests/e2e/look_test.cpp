// Headless frames keep their look: key scenes drawn by the real program compared by pixels with
// what the software renderer drew before (fixtures/look), and what drawing keeps between frames
// stays within its budgets in the dump.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/texture.h"
#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

namespace fs = std::filesystem;

// Runs the game twice with a fixed seed and script, then judges what each run leaves in its
// sandbox: a screenshot and a state dump. compare() decodes the shot and its fixture into a
// Difference, expectLooksLike() holds that to two limits, and expectCachesWithinBudget() reads the
// dump. Both tests assert the exit code first, since the files they go on to read are written by
// the run.
struct Difference {
    int worst = 0;         // largest channel difference
    double overShare = 0;  // share of pixels off by more than 8 in a channel
    double mean = 0;       // mean channel difference
    std::string error;
};

// Alpha is left out of the comparison. On failure the numbers stay at zero, which would read as a
// perfect match, so error must be checked first.
Difference compare(const std::string& shot, const std::string& reference) {
    Difference d;
    SDL_Surface* a0 = engine::Texture::decodeFile(shot);
    SDL_Surface* b0 = engine::Texture::decodeFile(reference);
    // RGBA32 gives four bytes a pixel with red, green and blue first, whatever the file held; the
    // 4 * x below relies on it.
    SDL_Surface* a = a0 ? SDL_ConvertSurfaceFormat(a0, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_Surface* b = b0 ? SDL_ConvertSurfaceFormat(b0, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (!a || !b)
        d.error = "cannot read " + std::string(!a ? shot : reference);
    else if (a->w != b->w || a->h != b->h)
        d.error = "the sizes differ";
    else {
        long over = 0;
        double sum = 0;
        for (int y = 0; y < a->h; ++y)
            for (int x = 0; x < a->w; ++x) {
                // Rows are stepped by pitch, as SDL may pad them beyond 4 * w bytes.
                auto* p = static_cast<const Uint8*>(a->pixels) + y * a->pitch + 4 * x;
                auto* q = static_cast<const Uint8*>(b->pixels) + y * b->pitch + 4 * x;
                int m = 0;
                for (int c = 0; c < 3; ++c) {
                    int v = std::abs(p[c] - q[c]);
                    m = std::max(m, v);
                    sum += v;
                }
                d.worst = std::max(d.worst, m);
                // A pixel counts once by its worst channel: one off by 9, 20 and 0 adds 1 here and
                // 29 to sum. Alone in a 100 by 100 picture it gives an overShare of 0.0001 and a
                // mean of 29 / 30000.
                over += m > 8;
            }
        double pixels = double(a->w) * a->h;
        d.overShare = over / pixels;
        d.mean = sum / (3 * pixels);
    }
    // The error branches fall through to here as well, so a surface that did load is freed even
    // when its partner did not.
    for (SDL_Surface* s : {a0, b0, a, b})
        if (s) SDL_FreeSurface(s);
    return d;
}

// Rounding may move a channel by a few levels; a changed look moves many pixels far.
void expectLooksLike(const std::string& shot, const std::string& fixture) {
    Difference d = compare(shot, std::string(KELIME_TEST_DIR) + "/fixtures/look/" + fixture);
    ASSERT_TRUE(d.error.empty()) << d.error;
    // At 1280 by 720 this lets 460 of 921600 pixels be more than 8 off. The mean covers the
    // opposite case: a whole picture shifted by 2 levels has a share of 0 but a mean of 2.
    EXPECT_LE(d.overShare, 0.0005) << fixture << ": worst " << d.worst << ", mean " << d.mean;
    EXPECT_LE(d.mean, 0.25) << fixture;
}

void expectCachesWithinBudget(const nlohmann::json& dump) {
    ASSERT_TRUE(dump.contains("caches")) << dump.dump().substr(0, 300);
    for (const char* name : {"shapes", "text", "glyphs"}) {
        SCOPED_TRACE(name);
        const auto& c = dump["caches"][name];
        // Missing numbers default to 0, so an absent count fails here, and an absent budget fails
        // below because bytes must be above 0.
        EXPECT_GT(c.value("entries", 0), 0);
        EXPECT_GT(c.value("bytes", 0), 0);
        EXPECT_LE(c.value("bytes", 0), c.value("budget", 0));
    }
    // Every kept line is a texture alive, counted again among all textures.
    ASSERT_TRUE(dump.contains("textures"));
    EXPECT_GE(dump["textures"].value("bytes", size_t(0)),
              dump["caches"]["text"].value("bytes", size_t(0)));
    EXPECT_TRUE(dump.contains("sounds"));
}

TEST(Look, QaFixtureDrawsAsBefore) {
    e2e::Sandbox box("look-qa");
    box.write("shot.jsonl", "{\"wait\": 0.5}\n{\"screenshot\": \"" + box.file("qa.png") +
                                "\"}\n{\"dump\": \"" + box.file("qa.json") + "\"}\n");
    auto r = e2e::runKelime(box, {"--scene", "qaFixture", "--seed", "3", "--script",
                                  box.file("shot.jsonl"), "--seconds", "30"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    expectLooksLike(box.file("qa.png"), "qa-fixture.png");
    expectCachesWithinBudget(box.readJson("qa.json"));
}

TEST(Look, MatchingInPlayDrawsAsBefore) {
    e2e::Sandbox box("look-hwl");
    e2e::seedLaterStart(box);
    e2e::ContentServerProcess server(box.file("server.log"));
    ASSERT_FALSE(server.baseUrl().empty());
    // Each tap waits for its scene or a fixed pause first. The timeouts (20 and 60) and pauses
    // (4.8 in all) stay well under the 240 passed as --seconds.
    box.write("play.jsonl",
              "{\"waitUntil\": {\"scene\": \"menu\"}, \"timeout\": 20}\n"
              "{\"wait\": 0.2}\n"
              "{\"tap\": \"Hayvanlar\"}\n"
              "{\"wait\": 1.6}\n"
              "{\"tap\": \"Eşleştir:hayvan-esle:HWL01\"}\n"
              "{\"waitUntil\": {\"scene\": \"HWL01\"}, \"timeout\": 60}\n"
              "{\"wait\": 0.5}\n"
              "{\"tap\": \"playbutton\"}\n"
              "{\"wait\": 2.5}\n"
              "{\"screenshot\": \"" +
                  box.file("play.png") + "\"}\n{\"dump\": \"" + box.file("play.json") + "\"}\n");
    auto args = server.gameArgs();
    args.insert(args.end(),
                {"--seed", "3", "--script", box.file("play.jsonl"), "--seconds", "240"});
    auto r = e2e::runKelime(box, args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    expectLooksLike(box.file("play.png"), "matching-play.png");
    expectCachesWithinBudget(box.readJson("play.json"));
}

}  // namespace
