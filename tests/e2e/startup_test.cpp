// Start-up through the real binary, headless, against the stand-in content server serving the
// demo project: online and offline starts, the first-connection message and the warning panel.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "run_kelime.h"

using namespace e2e;

namespace {

// Handed to the script as its expected message, so the wording here must match what the program
// shows, character for character.
const char* kFirstConnection =
    "ilk bağlantı için internete bağlanmanız gerekmektedir. Lütfen internet bağlantınızı kontrol "
    "edip tekrar deneyiniz.";

/// kelime-content-server on a free loopback port, serving the demo project; stopped with SIGTERM.
class ContentServer {
  public:
    // Starts the server and returns once its address is known or the wait has run out. It does not
    // throw on failure: url() stays empty, which is why the tests assert on it first. The counter
    // gives each instance in this process its own sandbox name.
    explicit ContentServer(std::vector<std::string> extra = {})
        : out_(Sandbox("server-" + std::to_string(++count_))) {
        // Port 0 lets the system pick a free port, so the real address is known only from what the
        // server prints. The speech key is a recognisable text that the first test later searches
        // for in the program's output.
        std::vector<std::string> args{
            std::string(KELIME_BINARY_DIR) + "/tools/kelime-content-server",
            "--root",
            std::string(KELIME_BINARY_DIR) + "/content",
            "--port",
            "0",
            "--speech-key",
            "e2e-gizli-anahtar"};
        args.insert(args.end(), extra.begin(), extra.end());
        // Worked out before the fork so that parent and child use the same file: the child sends
        // its standard output there and the parent reads the address from it.
        const std::string outPath = out_.file("out.txt");
        // If the fork fails, pid_ is -1: the loop below finds no address and stop() does nothing.
        pid_ = ::fork();
        if (pid_ == 0) {
            FILE* f = std::freopen(outPath.c_str(), "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            (void)f;
            // execv wants a null-terminated array of writable pointers. They point into the
            // strings of args, which must stay unchanged until the call.
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // Polls up to 100 times at 50 ms, about five seconds in all, and leaves as soon as an
        // address is found.
        for (int i = 0; i < 100 && baseUrl_.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::string text = out_.read("out.txt");
            auto at = text.find("listening on ");
            if (at == std::string::npos) continue;
            auto end = text.find('\n', at);
            // The address is taken only once its line end is there, so a half-written line is read
            // again on the next poll. The 13 is the length of "listening on ", its last space
            // included.
            if (end != std::string::npos) baseUrl_ = text.substr(at + 13, end - at - 13);
        }
    }
    ~ContentServer() { stop(); }
    // May be called more than once: a test stops the server early and the destructor calls it
    // again. Waiting for the child means the port is no longer served when this returns, and it
    // leaves no zombie.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int st = 0;
        ::waitpid(pid_, &st, 0);
        // Marks the child as gone, so a later call cannot signal an unrelated process that was
        // given the same id.
        pid_ = -1;
    }
    const std::string& url() const { return baseUrl_; }

  private:
    static inline int count_ = 0;
    // Destroyed after the destructor's body has run, so the server has ended before the sandbox
    // holding its output goes.
    Sandbox out_;
    pid_t pid_ = -1;
    std::string baseUrl_;
};

/// Runs the start-up with `script`; the dump goes to "dump.json" in the sandbox.
RunResult start(const Sandbox& box, const std::string& server, const std::string& probe,
                const std::string& script) {
    // The box outlives the call, so calling this twice with one box makes the second run a later
    // start on the data the first one stored.
    box.write("script.jsonl", script);
    return runKelime(box,
                     {"--server", server, "--probe-url", probe, "--seed", "1", "--seconds", "60",
                      "--script", box.file("script.jsonl"), "--dump", box.file("dump.json")});
}

// A missing object counts as inactive. An EXPECT_FALSE on this therefore also passes when the
// object is not in the scene at all.
bool active(const nlohmann::json& dump, const std::string& name) {
    auto* o = findObject(dump["objects"], name);
    return o && (*o)["active"] == true;
}

}  // namespace

TEST(StartupE2E, OnlineFirstStartStoresTheCatalogueThenAnOfflineStartReachesTheMenu) {
    Sandbox box("startup-online");
    ContentServer server;
    ASSERT_FALSE(server.url().empty());
    // A first start offers the whole project's media; the pupil confirms.
    auto r = start(box, server.url(), server.url() + "/generate_204",
                   scriptFile("startup_offer_accepted.jsonl", {{"offer", box.file("offer.json")}}));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("e2e-gizli-anahtar"), std::string::npos)
        << "the speech key reached the log";
    auto offer = box.readJson("offer.json");
    // The two settings have nearly the same name but differ here: kq4IlkGiris is already 1 while
    // the offer is up, whereas ilkGiriskq4 is still 0 and must be 1 by the end of the run.
    EXPECT_EQ(offer["settings"]["kq4IlkGiris"], 1);
    EXPECT_EQ(offer["settings"]["ilkGiriskq4"], 0);
    auto dump = box.readJson("dump.json");
    EXPECT_EQ(dump["scene"], "menu");
    EXPECT_EQ(dump["settings"]["ilkGiriskq4"], 1);
    EXPECT_TRUE(dump["settings"].contains("jsonUpdateDate"));
    // Kept in memory to compare twice: with the offline copy now, and with that copy again after
    // the offline start.
    const std::string copy = box.read("data/kq4.json");
    EXPECT_NE(copy.find("\"Hayvanlar\""), std::string::npos);
    EXPECT_EQ(box.read("data/kq4offline.json"), copy);
    auto records = nlohmann::json::parse(box.read("data/kq4LastUpdate.json"));
    EXPECT_EQ(records["uniteList"].size(), 5u);
    EXPECT_EQ(records["uniteList"][0]["unitName"], "Hayvanlar");
    // Every media file of the project is on the device, byte for byte, and no archive is left.
    namespace fs = std::filesystem;
    // Counted because the loop would pass without checking anything if the media folder were
    // empty; the lower bound after it rules that out.
    size_t media = 0;
    for (auto& e : fs::directory_iterator(std::string(KELIME_BINARY_DIR) + "/content/media")) {
        ++media;
        auto onDevice = box.data() / e.path().filename();
        ASSERT_TRUE(fs::exists(onDevice)) << onDevice;
        EXPECT_EQ(fs::file_size(onDevice), fs::file_size(e.path())) << onDevice;
    }
    EXPECT_GT(media, 100u);
    for (auto& e : fs::directory_iterator(box.data()))
        EXPECT_NE(e.path().extension(), ".zip") << e.path();

    // The server goes away: the next start finds no network and opens the menu from the copy.
    const std::string gone = server.url();
    // Must come before the second start, which is given the same address and the same box: only
    // the server's absence differs.
    server.stop();
    r = start(box, gone, gone + "/generate_204", scriptFile("startup_to_menu.jsonl"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Bağlantı hatası veya internet yok"), std::string::npos);
    EXPECT_EQ(box.readJson("dump.json")["scene"], "menu");
    // A start without network must leave the stored copy as it was.
    EXPECT_EQ(box.read("data/kq4offline.json"), copy);
}

// No server, or a device without libcurl (opened at run time) beside a running server: the same.
TEST(StartupE2E, FirstStartOfflineShowsTheFirstConnectionMessageAndStays) {
    ContentServer server;
    ASSERT_FALSE(server.url().empty());
    struct Case {
        const char* name;
        std::string url;
        const char* libcurl;  // KELIME_LIBCURL, or nullptr for the system's
        const char* logged;
    };
    // The first case counts on nothing listening on loopback port 1. The second has a working
    // server, so its failure can come only from the library name, and its log text names that
    // library.
    const Case cases[] = {
        {"no-server", "http://127.0.0.1:1", nullptr, "Bağlantı hatası veya internet yok"},
        {"no-libcurl", server.url(), "libcurl-kelime-missing.so.4",
         "cannot open libcurl (libcurl-kelime-missing.so.4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box(std::string("startup-first-offline-") + c.name);
        // The variable is set in the test's own process and cleared straight after the run, before
        // any assertion can return early, so it cannot reach a later test.
        if (c.libcurl) ::setenv("KELIME_LIBCURL", c.libcurl, 1);
        auto r = start(box, c.url, c.url + "/generate_204",
                       scriptFile("startup_first_offline.jsonl", {{"message", kFirstConnection}}));
        ::unsetenv("KELIME_LIBCURL");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find(c.logged), std::string::npos) << r.output;
        auto dump = box.readJson("dump.json");
        // The program must stay before the menu, with the message panel up, the download panel not
        // active and no catalogue file stored.
        EXPECT_NE(dump["scene"], "menu");
        EXPECT_EQ(dump["settings"]["ilkGiriskq4"], 0);
        EXPECT_TRUE(active(dump, "uyariPanel"));
        EXPECT_FALSE(active(dump, "indirmePanel"));
        EXPECT_FALSE(std::filesystem::exists(box.data() / "kq4.json"));
    }
}

// libcurl is opened after the first frame and initialises its TLS library on the network worker:
// a run that ends the frame after waits for that rather than exiting beneath it (which crashed
// about every other run).
TEST(StartupE2E, ARunEndingWhileTheNetworkLibraryOpensExitsCleanly) {
    Sandbox box("startup-short");
    // One run proves little against a fault that shows only sometimes. If half the runs failed,
    // ten clean ones in a row would come by chance about once in 1024.
    for (int i = 0; i < 10; ++i) {
        auto r = runKelime(box, {"--server", "http://127.0.0.1:1", "--probe-url",
                                 "http://127.0.0.1:1/generate_204", "--frames", "2"});
        ASSERT_EQ(r.exitCode, 0) << "run " << i << ": " << r.output;
    }
}

TEST(StartupE2E, ServerErrorShowsTheWarningWithItsButtonsAndQuitEndsTheProgram) {
    Sandbox box("startup-error");
    // The fault covers only paths under /api/. The probe address lies outside that prefix, so the
    // program finds a network and then fails on the content itself.
    ContentServer server({"--fault", "status=500", "--fault-path-prefix", "/api/"});
    ASSERT_FALSE(server.url().empty());
    auto r = start(
        box, server.url(), server.url() + "/generate_204",
        scriptFile("startup_server_error_quit.jsonl", {{"warning", box.file("warning.json")}}));
    // The quit button ends the run before the script's last lines.
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Reads the dump the script takes while the warning is up, since the one written at the end
    // would come after the quit button.
    auto dump = box.readJson("warning.json");
    EXPECT_NE(dump["scene"], "menu");
    EXPECT_TRUE(active(dump, "quidGame"));
    EXPECT_FALSE(active(dump, "offlineDevam"));  // nothing stored to go on with
    auto* text = findObject(dump["objects"], "uyariText");
    ASSERT_NE(text, nullptr);
    EXPECT_NE((*text)["text"].get<std::string>().find("İçerik sunucusuna ulaşılamadı"),
              std::string::npos);
    EXPECT_NE(r.output.find("dosya yok"), std::string::npos);
}

TEST(StartupE2E, AFailedRequestKeepsTheProjectIdOutOfTheLogAndStderr) {
    Sandbox box("startup-sentinel");
    ContentServer server({"--fault", "status=500", "--fault-path-prefix", "/api/"});
    ASSERT_FALSE(server.url().empty());
    // An unusual text that nothing else would print, so finding it anywhere means the project id
    // got through.
    const std::string sentinel = "sentinel-proje-5c1e";
    box.write("script.jsonl", scriptFile("startup_warning.jsonl"));
    // Calls runKelime directly because start() has no way to pass a project id.
    auto r = runKelime(
        box, {"--server", server.url(), "--probe-url", server.url() + "/generate_204",
              "--project-id", sentinel, "--seconds", "60", "--script", box.file("script.jsonl")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("HTTP 500"), std::string::npos) << r.output;  // the failure is told
    EXPECT_EQ(r.output.find(sentinel), std::string::npos) << r.output;
    // The log file is searched as well as the captured output. The masked form must be there,
    // which shows the request was logged and that the id's absence is not just a missing line.
    const std::string log = box.read("config/kelime.log");
    EXPECT_NE(log.find("projectId=***"), std::string::npos) << log;
    EXPECT_EQ(log.find(sentinel), std::string::npos) << log;
}

TEST(StartupE2E, TemporaryFilesOfAKilledRunAreGoneAfterTheNextStart) {
    Sandbox box("startup-leftovers");
    namespace fs = std::filesystem;
    // The folders are made by hand because the leftovers have to be in place before the program's
    // first run in this box.
    fs::create_directories(box.data());
    fs::create_directories(box.config());
    for (auto path : {box.data() / "kq4.json.tmp-a1B2c3", box.data() / "elma.png.part-XyZ123",
                      box.config() / "settings.json.tmp-Q9w8e7"})
        std::ofstream(path) << "yarım";
    // A finished file beside the leftovers: it shares its stem with one of them and must survive
    // the clean-up.
    std::ofstream(box.data() / "kq4.json") << "{}";
    auto r = runKelime(box, {"--scene", "qaFixture", "--frames", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The log says once when the scene is first on screen (start-up figures are timed to it).
    const std::string log = box.read("config/kelime.log");
    const size_t shown = log.find("[info] on screen: qaFixture\n");
    EXPECT_NE(shown, std::string::npos) << log;
    // The line found above is 28 characters long with its line end, so a search from 30 on skips
    // it and finds only a second report.
    EXPECT_EQ(log.find("on screen: qaFixture", shown + 30), std::string::npos) << log;
    std::vector<std::string> left;
    for (auto dir : {box.data(), box.config()})
        for (auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    // Directory order is not specified, so the names from both folders are sorted before
    // comparing. The exact list also means the run may leave no other new file behind.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"kelime.log", "kq4.json"}));
}

namespace {

TEST(StartupE2E, DecliningTheMediaOnAFirstStartQuits) {
    Sandbox box("startup-decline");
    ContentServer server;
    ASSERT_FALSE(server.url().empty());
    auto r = start(box, server.url(), server.url() + "/generate_204",
                   scriptFile("startup_offer_declined.jsonl"));
    // Declining is a normal way out, so the exit code is 0.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Uygulama kapandı"), std::string::npos) << r.output;
    // The closing dump is written on this way out too, and shows that the menu was never opened.
    EXPECT_EQ(box.readJson("dump.json")["scene"], "baslangic");
}

}  // namespace
