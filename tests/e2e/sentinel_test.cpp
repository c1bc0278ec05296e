// Secrets stay out of every output: the program is run through the flows where the speech key
// and the project id pass through it (a first start with its bulk download, an activity
// download, failed and refused catalogue requests, a failed reply whose body carries the key
// while the stored copy does not decode, an offline start), each with sentinel values, and its
// stdout, stderr and kelime.log must hold neither.
#include <gtest/gtest.h>

#include "tests/e2e/download_server.h"
#include "tests/e2e/fault_harness.h"
#include "tests/e2e/run_kelime.h"

namespace {

using namespace e2e;
using Mode = FaultProxy::Mode;

struct Flow {
    const char* name;
    bool completeState;       ///< a device that has run online before
    bool storedCopyBroken;    ///< ... whose stored catalogue copies do not decode
    Mode proxy = Mode::Pass;  ///< on the catalogue request
    int fixedStatus = 0;      ///< Mode::Fixed's reply
    std::string fixedBody;
    std::string serverFault;      ///< the server's fault on the catalogue request
    bool unknownProject = false;  ///< the server answers another project: a refusal
    bool offline = false;         ///< nothing answers at all
    std::vector<std::string> script;
};

std::string envelopeWithKey(bool sonuc) {
    return nlohmann::json{{"sonuc", sonuc}, {"mesaj", kSentinelSpeechKey}, {"ek", "{not json"}}
        .dump();
}

const char* kMenu = R"({"waitUntil": {"scene": "menu"}, "timeout": 60})";
const char* kWarning = R"({"waitUntil": {"object": "uyariPanel"}, "timeout": 60})";

std::vector<Flow> flows() {
    const std::string tapActivity = std::string(R"({"tap": ")") + kFirstActivityButton + "\"}";
    return {
        {"FirstStartWithBulkDownload",
         false,
         false,
         Mode::Pass,
         0,
         "",
         "",
         false,
         false,
         {R"({"waitUntil": {"object": "onay"}, "timeout": 60})", R"({"tap": "onay"})", kMenu}},
        {"ActivityDownload",
         true,
         false,
         Mode::Pass,
         0,
         "",
         "",
         false,
         false,
         {kMenu, R"({"wait": 0.2})", R"({"tap": "Hayvanlar"})", R"({"wait": 1.6})", tapActivity,
          R"({"waitUntil": {"scene": "MGL01"}, "timeout": 60})"}},
        {"CatalogueRequestFails",
         true,
         false,
         Mode::Pass,
         0,
         "",
         "status=503",
         false,
         false,
         {kWarning}},
        {"FailedReplyCarriesTheKeyAndTheCopyDoesNotDecode",
         true,
         true,
         Mode::Fixed,
         500,
         envelopeWithKey(false),
         "",
         false,
         false,
         {kWarning}},
        {"ReplyDoesNotDecodeAndTheCopyDoesNotDecode",
         true,
         true,
         Mode::Fixed,
         200,
         envelopeWithKey(true),
         "",
         false,
         false,
         {kWarning}},
        {"RequestRefused", true, false, Mode::Pass, 0, "", "", true, false, {kWarning}},
        {"OfflineStart", true, false, Mode::Pass, 0, "", "", false, true, {kMenu}},
    };
}

void PrintTo(const Flow& f, std::ostream* os) {
    *os << f.name;
}

class Sentinels : public testing::TestWithParam<Flow> {};

TEST_P(Sentinels, NoOutputHoldsTheSpeechKeyOrTheProjectId) {
    const Flow& f = GetParam();
    Sandbox box(std::string("sentinel-") + f.name);
    FaultProxy proxy;
    const int upstream = freePort();
    // A refusal: the server knows only the demo project, not the sentinel id asked for.
    const std::string root = f.unknownProject ? std::string(KELIME_BINARY_DIR) + "/content"
                                              : sentinelContent(box.root / "project").string();
    std::vector<std::string> serverArgs{
        "--root",           root,     "--public-url",          proxy.url(), "--speech-key",
        kSentinelSpeechKey, "--port", std::to_string(upstream)};
    if (!f.serverFault.empty())
        serverArgs.insert(serverArgs.end(),
                          {"--fault", f.serverFault, "--fault-path-prefix", "/api/"});
    ContentServerProcess server(box.file("server.log"), serverArgs);
    ASSERT_FALSE(server.baseUrl().empty());
    proxy.setUpstream(upstream);
    if (f.proxy == Mode::Fixed) {
        proxy.setFault(Mode::Fixed, "/api/");
        proxy.setFixedReply(f.fixedStatus, f.fixedBody);
    }
    if (f.completeState) {
        seedCompleteState(box.data(), box.config(), proxy.url(),
                          f.name == std::string("ActivityDownload") ? firstActivityMedia()
                                                                    : std::vector<std::string>{});
        if (f.storedCopyBroken) {
            writeText(box.data() / "kq4.json", "{\"key\": \"" + kSentinelProjectId + "\", [");
            writeText(box.data() / "kq4offline.json",
                      "{\"key\": \"" + kSentinelProjectId + "\", [");
        }
    }
    const std::string base = f.offline ? "http://127.0.0.1:1" : proxy.url();
    GameRun run(box.root, {"--headless", "--data-dir", box.data().string(), "--config-dir",
                           box.config().string(), "--server", base, "--project-id",
                           kSentinelProjectId, "--probe-url", base + "/generate_204", "--seed", "1",
                           "--connect-timeout", "2", "--request-timeout", "4"});
    for (const auto& line : f.script) run.send(line);
    auto dump = run.dump(240);
    ASSERT_FALSE(dump.is_null()) << lastLines(run.output());
    run.send(R"({"quit": true})");
    EXPECT_TRUE(run.waitExit(5));
    const std::string outputs = run.output() + readText(box.config() / "kelime.log");
    EXPECT_NE(outputs.find("kelime"), std::string::npos) << "no output to scan";
    EXPECT_EQ(sentinelIn(outputs), "") << sentinelLines(outputs);
}

INSTANTIATE_TEST_SUITE_P(Flows, Sentinels, testing::ValuesIn(flows()),
                         [](const testing::TestParamInfo<Flow>& i) { return i.param.name; });

}  // namespace
