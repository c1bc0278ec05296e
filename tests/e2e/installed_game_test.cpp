// The game as a package installs it: `cmake --install`, the install copied elsewhere, run from a
// working directory of its own. It must find its fonts, sounds, music and art beside itself, and
// carry no path of the source or build tree.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs a shell command line; returns its exit code and output.
e2e::RunResult shell(const std::string& cmd) {
    e2e::RunResult r;
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int st = ::pclose(p);
    r.exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Distinct colours of a PNG (0 when it cannot be read): a blank frame has one or two.
size_t colours(const std::string& png) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return 0;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return 0;
    std::set<Uint32> seen;
    for (int y = 0; y < s->h; y += 2) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; x += 2) seen.insert(row[x]);
    }
    SDL_FreeSurface(s);
    return seen.size();
}

// Every clip name held by an audio source in a dump's object tree.
void clips(const nlohmann::json& objects, std::set<std::string>& out) {
    for (auto& o : objects) {
        if (o.contains("audio")) out.insert(o["audio"].value("clip", ""));
        if (o.contains("children")) clips(o["children"], out);
    }
}

}  // namespace

TEST(InstalledGame, RunsFromACopiedInstallWithNoTreePathCompiledIn) {
    e2e::Sandbox box("installed");
    const fs::path stage = box.root / "stage", moved = box.root / "moved";
    auto inst =
        shell(e2e::quote(KELIME_CMAKE_COMMAND) + " --install " + e2e::quote(KELIME_BINARY_DIR) +
              " --prefix " + e2e::quote(stage.string()) + " --strip");
    ASSERT_EQ(inst.exitCode, 0) << inst.output;
    // A package is unpacked somewhere else than where it was made.
    fs::copy(stage, moved, fs::copy_options::recursive);
    fs::remove_all(stage);
    for (const char* f : {"bin/kelime", "share/kelime/fonts/Andika-Bold.ttf",
                          "share/kelime/fonts/OFL.txt", "share/kelime/sfx/tap.mp3",
                          "share/kelime/music/theme.mp3", "share/kelime/voice/tutorialKart-1.mp3",
                          "share/kelime/art/owl.svg", "share/kelime/art/LICENSE.txt"})
        EXPECT_TRUE(fs::is_regular_file(moved / f)) << f;
    EXPECT_FALSE(fs::exists(moved / "share/kelime/CMakeLists.txt"));

    const std::string binary = readAll(moved / "bin/kelime");
    ASSERT_GT(binary.size(), 100000u);
#if !defined(KELIME_SANITIZED_BUILD) && !defined(__SANITIZE_ADDRESS__)
    // (A sanitizer build keeps every check's source file name for its reports, so only a plain
    // build can show that nothing else names a tree.)
    for (const std::string tree : {KELIME_SOURCE_DIR, KELIME_BINARY_DIR})
        EXPECT_EQ(binary.find(tree), std::string::npos) << tree << " is in the installed binary";
#endif

    e2e::seedLaterStart(box);
    e2e::ContentServerProcess server(box.file("server.log"));
    ASSERT_FALSE(server.baseUrl().empty());
    const fs::path cwd = box.root / "elsewhere";  // where the script writes its dumps
    fs::create_directories(cwd);
    std::string cmd = "cd " + e2e::quote(cwd.string()) + " && " +
                      e2e::quote((moved / "bin/kelime").string()) + " --headless --data-dir " +
                      e2e::quote(box.data().string()) + " --config-dir " +
                      e2e::quote(box.config().string());
    auto args = server.gameArgs();
    args.insert(args.end(), {"--seed", "5", "--seconds", "240", "--script",
                             std::string(KELIME_TEST_DIR) + "/scripts/installed_game.jsonl"});
    for (auto& a : args) cmd += " " + e2e::quote(a);
    auto run = shell(cmd);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const std::string log = box.read("config/kelime.log");
    EXPECT_NE(log.find("assets from " + (moved / "share/kelime").string()), std::string::npos)
        << log;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    for (const char* fault : {"[warning] sound ", "[warning] theme music"})
        EXPECT_EQ(log.find(fault), std::string::npos) << fault << "\n" << log;

    std::set<std::string> menuClips, tutorialClips;
    auto menu = nlohmann::json::parse(readAll(cwd / "menu.json"));
    auto tutorial = nlohmann::json::parse(readAll(cwd / "tutorial.json"));
    clips(menu["objects"], menuClips);
    clips(tutorial["objects"], tutorialClips);
    EXPECT_TRUE(menuClips.count("theme.mp3"));
    EXPECT_TRUE(tutorialClips.count("tutorialKart-1.mp3"));
    const nlohmann::json* guide = e2e::findObject(tutorial["objects"], "tutorialRehber");
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->value("sprite", ""), "owl") << "the art package's picture, not the stand-in";
    EXPECT_GT(colours((cwd / "menu.png").string()), 50u);
    EXPECT_GT(colours((cwd / "tutorial.png").string()), 50u);
}

TEST(InstalledGame, WithoutItsAssetsTheGameSaysWhereItLooked) {
    e2e::Sandbox box("no-assets");
    // A given directory that is not there is bad usage.
    auto bad = e2e::runKelime(box, {"--asset-dir", box.file("nowhere"), "--frames", "1"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("no asset directory " + box.file("nowhere")), std::string::npos)
        << bad.output;

    // The program alone, without its share/ or assets/ beside it: it runs, and the log says why
    // nothing shows.
    fs::create_directories(box.root / "lone/bin");
    fs::copy_file(fs::path(KELIME_BINARY_DIR) / "kelime", box.root / "lone/bin/kelime");
    fs::permissions(box.root / "lone/bin/kelime", fs::perms::owner_all);
    auto lone = shell(e2e::quote((box.root / "lone/bin/kelime").string()) +
                      " --headless --scene qaFixture --frames 2 --data-dir " +
                      e2e::quote(box.data().string()) + " --config-dir " +
                      e2e::quote(box.config().string()));
    EXPECT_EQ(lone.exitCode, 0) << lone.output;
    const std::string log = box.read("config/kelime.log");
    EXPECT_NE(log.find("[error] no asset directory found (looked in " +
                       (box.root / "lone/share/kelime").string() + ", " +
                       (box.root / "lone/bin/assets").string() + ")"),
              std::string::npos)
        << log;
}
