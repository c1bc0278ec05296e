// The real program against the stand-in server misbehaving: a catalogue reply over its limit, a
// bulk archive that stalls (the failure panel with its retry, and a quit that does not wait for
// it), and a captive portal answering the media with an HTML page.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

namespace fs = std::filesystem;

// Builds the argument list for one run and, as a side effect, writes the script into the sandbox,
// so call it once per run. The file names are fixed: a second call on the same box replaces the
// first script, and its run would share the same dump.json.
std::vector<std::string> withScript(const e2e::ContentServerProcess& server,
                                    const e2e::Sandbox& box, const std::string& script,
                                    std::vector<std::string> extra) {
    box.write("script.jsonl", script);
    auto a = server.gameArgs();
    a.insert(a.end(), {"--script", box.file("script.jsonl"), "--dump", box.file("dump.json"),
                       "--seconds", "120"});
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

// The limit of 0.001 MiB is about 1,048 bytes, chosen so that the demo catalogue exceeds it.
TEST(DownloadFaults, ACatalogueReplyOverItsLimitIsAFailedRequest) {
    e2e::Sandbox box("dl-catalogue-limit");
    e2e::ContentServerProcess server(box.file("server.log"));
    // An empty address means the server child printed no address, and the game would then be
    // started with an empty --server value.
    ASSERT_FALSE(server.baseUrl().empty());
    auto r = e2e::runKelime(
        box, withScript(server, box,
                        "{\"waitUntil\": {\"object\": \"uyariPanel\"}, \"timeout\": 20}\n"
                        "{\"expect\": {\"object\": \"retryGame\"}}\n",
                        {"--max-catalogue-mib", "0.001"}));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Ties the warning panel to the size limit, since another failed request could also bring it
    // up.
    EXPECT_NE(r.output.find("larger than the limit"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(box.data() / "kq4.json"));
    EXPECT_NE(box.readJson("dump.json")["scene"], "menu");
}

TEST(DownloadFaults, AStalledArchiveShowsTheRetryAndQuittingDoesNotWaitForIt) {
    e2e::Sandbox box("dl-archive-stall");
    // Only paths under /archives/ stall. The catalogue still arrives, so the script can get as far
    // as the onay button.
    e2e::ContentServerProcess server(
        box.file("server.log"), {"--fault", "stall=1000", "--fault-path-prefix", "/archives/"});
    ASSERT_FALSE(server.baseUrl().empty());
    // The stall is noticed after the request time-out of 2 s.
    auto r = e2e::runKelime(
        box, withScript(server, box,
                        "{\"waitUntil\": {\"object\": \"onay\"}, \"timeout\": 20}\n"
                        "{\"tap\": \"onay\"}\n"
                        "{\"waitUntil\": {\"object\": \"tekrarDene\"}, \"timeout\": 10}\n",
                        {"--request-timeout", "2"}));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto dump = box.readJson("dump.json");
    // seedCompleteState in fault_harness.h writes 1 here for a finished bulk download, so a failed
    // one has to leave 0.
    EXPECT_EQ(dump["settings"]["ilkGiriskq4"], 0);
    // Names with .part- belong to writes in progress; the failed download must not leave one
    // behind.
    for (auto& e : fs::directory_iterator(box.data()))
        EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();

    // With a long time-out the download is still stalled when the script quits.
    e2e::Sandbox box2("dl-archive-quit");
    auto start = std::chrono::steady_clock::now();
    r = e2e::runKelime(box2, withScript(server, box2,
                                        "{\"waitUntil\": {\"object\": \"onay\"}, \"timeout\": 20}\n"
                                        "{\"tap\": \"onay\"}\n"
                                        "{\"waitRealtime\": 1}\n"
                                        "{\"quit\": true}\n",
                                        {"--request-timeout", "60"}));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The script's own waits come to at most 20 + 1 = 21 s, which fits in 30. A quit that waited
    // out the 60 s request time-out could not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(DownloadFaults, ACaptivePortalPageIsNeverKeptAsMedia) {
    e2e::Sandbox box("dl-portal");
    // The seed may put only the three JSON files named below into the data directory, because the
    // closing loop counts anything else as kept.
    e2e::seedLaterStart(box);
    e2e::ContentServerProcess server(box.file("server.log"),
                                     {"--fault", "html", "--fault-path-prefix", "/media/"});
    ASSERT_FALSE(server.baseUrl().empty());
    auto r = e2e::runKelime(
        box, withScript(server, box,
                        "{\"waitUntil\": {\"scene\": \"menu\"}, \"timeout\": 20}\n"
                        "{\"wait\": 0.2}\n"
                        "{\"tap\": \"Hayvanlar\"}\n"
                        "{\"wait\": 1.6}\n"
                        "{\"tap\": \"Hafıza Kartları:hayvan-kart:MGL01\"}\n"
                        "{\"waitUntil\": {\"object\": \"uyariPanel\"}, \"timeout\": 30}\n"
                        "{\"expect\": {\"scene\": \"menu\"}}\n",
                        {}));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Checks against a list of permitted names, so a saved page fails the test under any media
    // name or extension, as does a leftover partial file.
    for (auto& e : fs::directory_iterator(box.data())) {
        const auto name = e.path().filename().string();
        EXPECT_TRUE(name == "kq4.json" || name == "kq4offline.json" || name == "kq4LastUpdate.json")
            << "kept: " << name;
    }
}

}  // namespace
