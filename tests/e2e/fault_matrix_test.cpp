// The network fault matrix: every way a peer can misbehave, on each request the game makes (the
// connectivity probe, the catalogue request, the bulk archives, an activity's media). Each run
// must end in its defined state within the configured time-outs, quit within 5 s when told,
// and keep only files that decode.
#include <gtest/gtest.h>

#include "game/catalogue/internet_connection.h"
#include "tests/e2e/download_server.h"
#include "tests/e2e/fault_harness.h"
#include "tests/e2e/run_kelime.h"

namespace {

using namespace e2e;
using Mode = FaultProxy::Mode;

enum class Target { Probe, Catalogue, Archives, Media };

const char* targetName(Target t) {
    switch (t) {
        case Target::Probe:
            return "Probe";
        case Target::Catalogue:
            return "Catalogue";
        case Target::Archives:
            return "Archives";
        case Target::Media:
            return "Media";
    }
    return "";
}

void PrintTo(Target t, std::ostream* os) {
    *os << targetName(t);
}

const char* prefixOf(Target t) {
    switch (t) {
        case Target::Probe:
            return "/generate_204";
        case Target::Catalogue:
            return "/api/";
        case Target::Archives:
            return "/archives/";
        case Target::Media:
            return "/media/";
    }
    return "/";
}

struct FaultCase {
    Target target;
    const char* name;
    std::string serverFault;       ///< the stand-in server's --fault for the target's paths
    Mode proxy = Mode::Pass;       ///< or the proxy's fault on them
    bool fails = true;             ///< the request fails; else it completes (slow, odd, but whole)
    bool everywhere = false;       ///< the fault applies to every path, not just the target's
    bool deadServer = false;       ///< nothing listens at the target's address
    const char* prefix = nullptr;  ///< a narrower path prefix than the target's
};

// Cases that wait for a mend of the program, by target and name: instantiated disabled until
// the mend is in (remove the entry then).
const std::vector<std::pair<Target, std::string>> kPending = {};

bool pending(const FaultCase& c) {
    for (auto& [t, n] : kPending)
        if (t == c.target && n == c.name) return true;
    return false;
}

std::string caseName(const testing::TestParamInfo<FaultCase>& info) {
    return std::string(targetName(info.param.target)) + "_" + info.param.name;
}

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << targetName(c.target) << " " << c.name;
}

// The configured time-outs of every run; each end must come within a few of them.
constexpr double kConnectTimeout = 2, kRequestTimeout = 4;
// Engine-clock seconds a run may take to reach its end (start-up under the sanitizers included).
constexpr int kReachSeconds = 60;
// Wall seconds from the program's start to a failure's panel: start-up, then a few time-outs.
constexpr double kFailureWithin = 30 + 3 * (kConnectTimeout + kRequestTimeout);

const char* kActivityFailed =
    "Etkinliğin bazı resim ve sesleri indirilemedi. Lütfen bağlantınızı kontrol edip tekrar "
    "deneyiniz.";

std::string waitUntil(const std::string& cond, int seconds = kReachSeconds) {
    return "{\"waitUntil\": " + cond + ", \"timeout\": " + std::to_string(seconds) + "}";
}

bool active(const nlohmann::json& dump, const std::string& name) {
    auto* o = findObject(dump["objects"], name);
    return o && (*o)["active"] == true;
}

std::string textOf(const nlohmann::json& dump, const std::string& name) {
    auto* o = findObject(dump["objects"], name);
    return o && o->contains("text") ? (*o)["text"].get<std::string>() : "";
}

// True when an active object named `name` shows exactly `text` (panels share label names).
bool shows(const nlohmann::json& objects, const std::string& name, const std::string& text) {
    for (auto& o : objects) {
        if (o.value("name", "") == name && o.value("active", false) && o.value("text", "") == text)
            return true;
        if (o.contains("children") && shows(o["children"], name, text)) return true;
    }
    return false;
}

class FaultMatrix : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultMatrix, EndsInItsDefinedStateQuitsAndKeepsOnlyWholeFiles) {
    const FaultCase& fc = GetParam();
    Sandbox box(std::string("fault-") + caseName({GetParam(), 0}));
    FaultProxy proxy;
    const int upstream = freePort();
    std::vector<std::string> serverArgs{
        "--root",       sentinelContent(box.root / "project").string(),
        "--public-url", proxy.url(),
        "--speech-key", kSentinelSpeechKey,
        "--port",       std::to_string(upstream)};
    if (!fc.serverFault.empty())
        serverArgs.insert(serverArgs.end(), {"--fault", fc.serverFault, "--fault-path-prefix",
                                             fc.everywhere ? "/"
                                             : fc.prefix   ? fc.prefix
                                                           : prefixOf(fc.target)});
    ContentServerProcess server(box.file("server.log"), serverArgs);
    ASSERT_FALSE(server.baseUrl().empty());
    proxy.setUpstream(upstream);
    if (fc.proxy != Mode::Pass) proxy.setFault(fc.proxy, fc.everywhere ? "/" : prefixOf(fc.target));

    // A first start for the probe and the archives; a device that has run online before for the
    // catalogue request and (with the first activity's media gone) for the media.
    const bool firstStart = fc.target == Target::Probe || fc.target == Target::Archives;
    if (!firstStart)
        seedCompleteState(
            box.data(), box.config(), proxy.url(),
            fc.target == Target::Media ? firstActivityMedia() : std::vector<std::string>{});
    const std::string dead = "http://127.0.0.1:1";
    std::string base = proxy.url(), probe = proxy.url() + "/generate_204";
    if (fc.deadServer && fc.target == Target::Probe) probe = dead + "/generate_204";
    if (fc.deadServer && fc.target == Target::Catalogue) base = dead;

    GameRun run(box.root, {"--headless", "--data-dir", box.data().string(), "--config-dir",
                           box.config().string(), "--server", base, "--project-id",
                           kSentinelProjectId, "--probe-url", probe, "--seed", "1",
                           "--connect-timeout", std::to_string(kConnectTimeout),
                           "--request-timeout", std::to_string(kRequestTimeout)});

    // What the run must reach, and the script that gets it there.
    std::string expected;
    const bool badReply = fc.proxy == Mode::Portal && fc.everywhere;
    switch (fc.target) {
        case Target::Probe:
            expected = badReply ? waitUntil(R"({"object": "uyariPanel"})")
                       : fc.fails
                           ? waitUntil(std::string(R"({"text": "uyariText", "equals": ")") +
                                       game::InternetConnection::kFirstConnectionText + "\"}")
                           : waitUntil(R"({"object": "onay"})");
            break;
        case Target::Catalogue:
            expected = waitUntil(fc.fails ? R"({"object": "uyariPanel"})" : R"({"scene": "menu"})");
            break;
        case Target::Archives:
            run.send(waitUntil(R"({"object": "onay"})"));
            run.send(R"({"tap": "onay"})");
            expected = waitUntil(fc.fails ? R"({"object": "hataPanel"})" : R"({"scene": "menu"})");
            break;
        case Target::Media:
            run.send(waitUntil(R"({"scene": "menu"})"));
            run.send(R"({"wait": 0.2})");
            run.send(R"({"tap": "Hayvanlar"})");
            run.send(R"({"wait": 1.6})");
            run.send(std::string(R"({"tap": ")") + kFirstActivityButton + "\"}");
            expected =
                waitUntil(fc.fails ? R"({"object": "uyariPanel"})" : R"({"scene": "MGL01"})");
            break;
    }
    run.send(expected);
    auto dump = run.dump(240);
    ASSERT_FALSE(dump.is_null()) << "no end reached (" << expected << "), exit " << run.exitCode()
                                 << ":\n"
                                 << lastLines(run.output()) << "server:\n"
                                 << lastLines(box.read("server.log"), 8);
    const double reachedAfter = run.secondsSinceStart();
    if (fc.fails) {
        EXPECT_LT(reachedAfter, kFailureWithin) << "the failure took longer than its time-outs";
    }

    // The defined end, checked on the dump.
    const std::string scene = dump["scene"];
    switch (fc.target) {
        case Target::Probe:
            EXPECT_EQ(scene, "baslangic");
            if (badReply) {
                EXPECT_EQ(
                    textOf(dump, "uyariText").rfind(game::InternetConnection::kBadReplyText, 0), 0u)
                    << textOf(dump, "uyariText");
                EXPECT_FALSE(active(dump, "offlineDevam")) << "nothing stored to go on with";
            }
            break;
        case Target::Catalogue:
            if (fc.fails) {
                EXPECT_EQ(scene, "baslangic");
                const std::string text = textOf(dump, "uyariText");
                const char* want = badReply ? game::InternetConnection::kBadReplyText
                                            : game::InternetConnection::kRequestFailedText;
                EXPECT_EQ(text.rfind(want, 0), 0u) << text;
                EXPECT_TRUE(active(dump, "offlineDevam"))
                    << "a complete stored copy is there: the warning offers to go on with it";
                EXPECT_TRUE(active(dump, "retryGame"));
            }
            break;
        case Target::Archives:
            if (fc.fails) {
                EXPECT_EQ(scene, "baslangic");
                EXPECT_TRUE(active(dump, "tekrarDene")) << "the failure panel offers a retry";
            }
            break;
        case Target::Media:
            if (fc.fails) {
                EXPECT_EQ(scene, "menu");
                EXPECT_TRUE(shows(dump["objects"], "uyariText", kActivityFailed));
            }
            break;
    }
    if (fc.proxy != Mode::Pass && !fc.deadServer) {
        EXPECT_GT(proxy.faulted(), 0) << "the fault never applied";
    }

    // Told to quit, the program ends within 5 s, whatever is still in flight.
    run.send(R"({"quit": true})");
    const auto quitAt = Clock::now();
    const bool ended = run.waitExit(5);
    const double quitSeconds = std::chrono::duration<double>(Clock::now() - quitAt).count();
    EXPECT_TRUE(ended) << "still running 5 s after {\"quit\": true}";
    if (!ended) run.kill();
    EXPECT_EQ(run.exitCode(), ended ? 0 : 128 + SIGKILL) << lastLines(run.output());
    RecordProperty("reached_after_s", std::to_string(reachedAfter));
    RecordProperty("quit_s", std::to_string(quitSeconds));

    for (const auto& bad : undecodableFiles(box.data())) ADD_FAILURE() << "kept file: " << bad;
}

std::vector<FaultCase> matrix() {
    std::vector<FaultCase> all;
    for (Target t : {Target::Probe, Target::Catalogue, Target::Archives, Target::Media}) {
        const bool hasBody = t != Target::Probe;
        // Refused: nothing listens at the probe's or the server's address; the archives and the
        // media come from the server itself, so there the connection is reset before a byte.
        if (t == Target::Probe || t == Target::Catalogue)
            all.push_back({t, "refused", "", Mode::Pass, true, false, true});
        else
            all.push_back({t, "refused", "", Mode::Reset});
        all.push_back({t, "timeout", "", Mode::Hang});
        all.push_back({t, "status404", "status=404"});
        all.push_back({t, "status503", "status=503"});
        all.push_back({t, "stallAfterHeaders", "", Mode::StallAfterHeaders});
        all.push_back({t, "redirectFile", "", Mode::RedirectFile});
        all.push_back({t, "redirectFtp", "", Mode::RedirectFtp});
        if (hasBody) {
            all.push_back({t, "resetMidBody", "close=200"});
            all.push_back({t, "shortBody", "short"});
            all.push_back({t, "stallMidBody", "", Mode::StallMidBody});
            all.push_back({t, "longBody", "long", Mode::Pass, false});
            // The bulk download reads an archive against its announced length: none is a failure.
            all.push_back({t, "noLength", "nolength", Mode::Pass, t == Target::Archives});
        }
        // A captive portal answers every address with its page; on the archives and the media
        // alone it stands for a server sending a page where a file belongs.
        if (t == Target::Probe || t == Target::Catalogue)
            all.push_back({t, "captivePortal", "", Mode::Portal, true, true});
        else
            all.push_back({t, "htmlInsteadOfFile", "", Mode::Portal});
    }
    // Slow but moving transfers complete: the catalogue within its request time-out, one
    // archive and an activity's files at a pace that takes longer than the request time-out.
    all.push_back({Target::Catalogue, "slowDrip", "drip=60000", Mode::Pass, false});
    all.push_back({Target::Archives, "slowDrip", "drip=36000", Mode::Pass, false, false, false,
                   "/archives/unit-03.zip"});
    all.push_back(
        {Target::Media, "slowDrip", "drip=3600", Mode::Pass, false, false, false, "/media/cat"});
    return all;
}

std::vector<FaultCase> matrixPart(bool pendingCases) {
    std::vector<FaultCase> part;
    for (auto& c : matrix())
        if (pending(c) == pendingCases) part.push_back(c);
    return part;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, testing::ValuesIn(matrixPart(false)), caseName);
INSTANTIATE_TEST_SUITE_P(DISABLED_PendingFaults, FaultMatrix, testing::ValuesIn(matrixPart(true)),
                         caseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FaultMatrix);

// Quitting while a transfer is stalled ends the program within a second or so: the bulk
// download's worker and the activity's download look for the quit while no byte comes.
class QuitDuringStall : public testing::TestWithParam<Target> {};

TEST_P(QuitDuringStall, EndsTheProgramWithinTwoSeconds) {
    const Target t = GetParam();
    Sandbox box(std::string("quit-stall-") + targetName(t));
    FaultProxy proxy;
    const int upstream = freePort();
    ContentServerProcess server(
        box.file("server.log"),
        {"--root", sentinelContent(box.root / "project").string(), "--public-url", proxy.url(),
         "--speech-key", kSentinelSpeechKey, "--port", std::to_string(upstream)});
    ASSERT_FALSE(server.baseUrl().empty());
    proxy.setUpstream(upstream);
    proxy.setFault(Mode::StallAfterHeaders, prefixOf(t));
    if (t == Target::Media)
        seedCompleteState(box.data(), box.config(), proxy.url(), firstActivityMedia());
    GameRun run(box.root, {"--headless", "--data-dir", box.data().string(), "--config-dir",
                           box.config().string(), "--server", proxy.url(), "--project-id",
                           kSentinelProjectId, "--probe-url", proxy.url() + "/generate_204",
                           "--connect-timeout", "2", "--request-timeout", "60"});
    if (t == Target::Archives) {
        run.send(waitUntil(R"({"object": "onay"})"));
        run.send(R"({"tap": "onay"})");
    } else {
        run.send(waitUntil(R"({"scene": "menu"})"));
        run.send(R"({"wait": 0.2})");
        run.send(R"({"tap": "Hayvanlar"})");
        run.send(R"({"wait": 1.6})");
        run.send(std::string(R"({"tap": ")") + kFirstActivityButton + "\"}");
    }
    // The transfer has begun and stalls.
    run.send(R"({"waitRealtime": 1.5})");
    auto dump = run.dump(240);
    ASSERT_FALSE(dump.is_null()) << lastLines(run.output());
    EXPECT_GT(proxy.faulted(), 0);
    run.send(R"({"quit": true})");
    const auto quitAt = Clock::now();
    const bool ended = run.waitExit(5);
    const double seconds = std::chrono::duration<double>(Clock::now() - quitAt).count();
    EXPECT_TRUE(ended) << "still running 5 s after {\"quit\": true} during a stalled download";
    EXPECT_LT(seconds, 2.0);
    for (const auto& bad : undecodableFiles(box.data())) ADD_FAILURE() << "kept file: " << bad;
}

INSTANTIATE_TEST_SUITE_P(Stalls, QuitDuringStall, testing::Values(Target::Archives, Target::Media),
                         [](const testing::TestParamInfo<Target>& i) {
                             return std::string(targetName(i.param));
                         });

}  // namespace
