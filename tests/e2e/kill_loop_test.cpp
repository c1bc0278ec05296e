// The kill loop: the real program SIGKILLed at random moments of a first start with its bulk
// download, and of an activity's download, on one device that keeps what each run left. After
// every kill each kept file decodes; afterwards no temporary file survives the next start, and
// an online and an offline start both reach the menu. The seed is printed; KELIME_KILL_SEED
// repeats a run.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "tests/e2e/download_server.h"
#include "tests/e2e/fault_harness.h"
#include "tests/e2e/run_kelime.h"

namespace {

using namespace e2e;

constexpr int kKillsPerLoop = 25;

std::mt19937 seededRandom(const char* loop) {
    unsigned seed = unsigned(std::random_device{}());
    if (const char* s = std::getenv("KELIME_KILL_SEED")) seed = unsigned(std::stoul(s));
    std::printf("kill loop %s: KELIME_KILL_SEED=%u\n", loop, seed);
    testing::Test::RecordProperty("kill_seed", std::to_string(seed));
    return std::mt19937(seed);
}

std::vector<std::string> gameArgs(const Sandbox& box, const std::string& server) {
    return {"--headless",
            "--data-dir",
            box.data().string(),
            "--config-dir",
            box.config().string(),
            "--server",
            server,
            "--project-id",
            kSentinelProjectId,
            "--probe-url",
            server + "/generate_204",
            "--seed",
            "1",
            "--connect-timeout",
            "2",
            "--request-timeout",
            "10"};
}

const char* kWait = R"({"waitUntil": {"scene": "menu"}, "timeout": 120})";

// Sends the script of a first start that confirms the bulk download.
void firstStartScript(GameRun& run) {
    run.send(R"({"waitUntil": {"object": "onay"}, "timeout": 60})");
    run.send(R"({"tap": "onay"})");
    run.send(kWait);
}

// Sends the script that taps the first activity in the menu, and returns once the tap has run.
bool tapActivity(GameRun& run) {
    run.send(kWait);
    run.send(R"({"wait": 0.2})");
    run.send(R"({"tap": "Hayvanlar"})");
    run.send(R"({"wait": 1.6})");
    run.send(std::string(R"({"tap": ")") + kFirstActivityButton + "\"}");
    return !run.dump(300).is_null();
}

const char* kActivityOpen = R"({"waitUntil": {"scene": "MGL01"}, "timeout": 120})";

void activityScript(GameRun& run) {
    tapActivity(run);
    run.send(kActivityOpen);
}

// Seconds a whole run takes, from launch to its last script line, on a scratch device.
double measure(const std::string& server, const std::function<void(const Sandbox&)>& seed,
               const std::function<void(GameRun&)>& script) {
    Sandbox scratch("kill-measure");
    seed(scratch);
    GameRun run(scratch.root, gameArgs(scratch, server));
    script(run);
    auto dump = run.dump(300);
    EXPECT_FALSE(dump.is_null()) << lastLines(run.output());
    return run.secondsSinceStart();
}

// Kills `run` after `seconds` (or as it ends by itself); true when the kill came first.
bool killAfter(GameRun& run, double seconds) {
    const bool ended = run.waitExit(seconds);
    run.kill();
    return !ended;
}

void expectWholeFiles(const Sandbox& box, const std::string& when) {
    for (const auto& bad : undecodableFiles(box.data())) ADD_FAILURE() << when << ": " << bad;
}

// Polls a start until it offers the bulk download or opens the menu; confirms an offer.
void startToMenu(GameRun& run) {
    for (int i = 0; i < 240; ++i) {
        run.send(R"({"wait": 0.25})");
        auto d = run.dump(120);
        ASSERT_FALSE(d.is_null()) << lastLines(run.output());
        if (d["scene"] == "menu") return;
        auto* onay = findObject(d["objects"], "onay");
        if (onay && (*onay)["active"] == true) {
            run.send(R"({"tap": "onay"})");
            run.send(kWait);
            ASSERT_FALSE(run.dump(300).is_null()) << lastLines(run.output());
            return;
        }
    }
    FAIL() << "neither the offer nor the menu came";
}

// After the loop: a start online clears the temporaries and reaches the menu; then one offline
// reaches it from the stored copy.
void expectCleanStarts(const Sandbox& box, const std::string& server) {
    {
        GameRun run(box.root, gameArgs(box, server));
        startToMenu(run);
        EXPECT_EQ(temporaryFiles(box.data()), std::vector<std::string>{})
            << "temporary files survived the next start";
        run.send(R"({"quit": true})");
        EXPECT_TRUE(run.waitExit(10));
    }
    expectWholeFiles(box, "after an online start");
    GameRun offline(box.root, gameArgs(box, "http://127.0.0.1:1"));
    offline.send(kWait);
    auto d = offline.dump(300);
    ASSERT_FALSE(d.is_null()) << lastLines(offline.output());
    EXPECT_EQ(d["scene"], "menu");
}

TEST(KillLoop, FirstStartWithItsBulkDownload) {
    Sandbox box("kill-bulk");
    ContentServerProcess server(box.file("server.log"),
                                {"--root", sentinelContent(box.root / "project").string(),
                                 "--speech-key", kSentinelSpeechKey});
    ASSERT_FALSE(server.baseUrl().empty());
    const double whole = measure(
        server.baseUrl(), [](const Sandbox&) {}, firstStartScript);
    auto random = seededRandom("bulk");
    std::uniform_real_distribution<double> moment(0.05, whole);
    int killed = 0, temps = 0;
    for (int i = 0; i < kKillsPerLoop; ++i) {
        // A run that got through leaves a device that asks for nothing: start it anew.
        if (readText(box.config() / "settings.json").find("\"ilkGiriskq4\": 1") !=
            std::string::npos) {
            fs::remove_all(box.data());
            fs::remove_all(box.config());
        }
        GameRun run(box.root, gameArgs(box, server.baseUrl()));
        firstStartScript(run);
        const double at = moment(random);
        killed += killAfter(run, at);
        temps += int(temporaryFiles(box.data()).size());
        expectWholeFiles(box, "killed after " + std::to_string(at) + " s");
    }
    std::printf(
        "kill loop bulk: %d of %d runs killed mid-way (a whole run %.1f s), %d temporary "
        "files left by kills\n",
        killed, kKillsPerLoop, whole, temps);
    EXPECT_GT(killed, kKillsPerLoop / 2);
    expectCleanStarts(box, server.baseUrl());
}

TEST(KillLoop, ActivityDownload) {
    Sandbox box("kill-activity");
    // The media come at a pace that makes the download most of the run.
    ContentServerProcess server(
        box.file("server.log"),
        {"--root", sentinelContent(box.root / "project").string(), "--speech-key",
         kSentinelSpeechKey, "--fault", "drip=60000", "--fault-path-prefix", "/media/"});
    ASSERT_FALSE(server.baseUrl().empty());
    const auto media = firstActivityMedia();
    auto seed = [&](const Sandbox& b) {
        seedCompleteState(b.data(), b.config(), server.baseUrl(), media);
    };
    // How long the download takes, from the tap to the activity's scene.
    double download = 0;
    {
        Sandbox scratch("kill-measure");
        seed(scratch);
        GameRun run(scratch.root, gameArgs(scratch, server.baseUrl()));
        ASSERT_TRUE(tapActivity(run)) << lastLines(run.output());
        const double tapped = run.secondsSinceStart();
        run.send(kActivityOpen);
        ASSERT_FALSE(run.dump(300).is_null()) << lastLines(run.output());
        download = run.secondsSinceStart() - tapped;
    }
    const double whole = download;
    seed(box);
    auto random = seededRandom("activity");
    // Kills land while the download runs, and a little after it.
    std::uniform_real_distribution<double> moment(0.0, download * 1.2);
    int killed = 0, temps = 0;
    for (int i = 0; i < kKillsPerLoop; ++i) {
        // Each run downloads the activity again: what the last one fetched goes.
        for (const auto& m : media) fs::remove(box.data() / m);
        GameRun run(box.root, gameArgs(box, server.baseUrl()));
        ASSERT_TRUE(tapActivity(run)) << lastLines(run.output());
        run.send(kActivityOpen);
        const double at = moment(random);
        killed += killAfter(run, at);
        temps += int(temporaryFiles(box.data()).size());
        expectWholeFiles(box, "killed " + std::to_string(at) + " s into the download");
    }
    std::printf(
        "kill loop activity: %d of %d runs killed mid-way (the download %.1f s), %d "
        "temporary files left by kills\n",
        killed, kKillsPerLoop, whole, temps);
    EXPECT_GT(killed, kKillsPerLoop / 2);
    expectCleanStarts(box, server.baseUrl());
    // The activity opens once more, its media fetched whole.
    GameRun run(box.root, gameArgs(box, server.baseUrl()));
    activityScript(run);
    auto d = run.dump(300);
    ASSERT_FALSE(d.is_null()) << lastLines(run.output());
    EXPECT_EQ(d["scene"], "MGL01");
    for (const auto& m : media) EXPECT_TRUE(fs::exists(box.data() / m)) << m;
    expectWholeFiles(box, "after the activity opened");
}

}  // namespace
