// The real program against the stand-in server: an activity whose media are missing is fetched,
// stamped and opened; the same activity again opens through the loading scene without a
// download; a failing media file shows the warning and loses nothing already on disk.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "tests/e2e/download_server.h"
#include "tests/e2e/run_kelime.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> activityMedia() {
    auto cat = nlohmann::json::parse(
        std::ifstream(std::string(KELIME_BINARY_DIR) + "/content/catalogue.json"));
    std::vector<std::string> names;
    for (auto& [key, q] : cat["units"][0]["csms"][0]["questions"].items()) {
        if (!q.value("imageName", "").empty()) names.push_back(q["imageName"]);
        if (!q.value("soundName", "").empty()) names.push_back(q["soundName"]);
    }
    return names;
}

// A run from the start scene to the activity list, then the committed script `name`.
std::string script(const std::string& name) {
    return e2e::scriptFile("menu_to_animals.jsonl") + e2e::scriptFile(name);
}

size_t questionRecords(const e2e::Sandbox& box) {
    auto recs = nlohmann::json::parse(box.read("data/kq4LastUpdate.json"));
    for (auto& u : recs["uniteList"])
        if (u["unitName"] == "Hayvanlar")
            for (auto& a : u["csmsUpdateList"])
                if (a["csmsCode"] == "MGL01") return a["questionUpdateList"].size();
    return 0;
}

TEST(DownloadActivity, MissingMediaAreFetchedOnceThenTheActivityOpensThroughTheLoadingScene) {
    e2e::Sandbox box("dl-activity");
    e2e::seedLaterStart(box);
    e2e::ContentServerProcess server(box.file("server.log"));
    ASSERT_FALSE(server.baseUrl().empty());
    auto args = server.gameArgs();

    box.write("first.jsonl", script("card_memory_open.jsonl"));
    auto first = args;
    first.insert(first.end(), {"--script", box.file("first.jsonl"), "--seconds", "120"});
    auto r1 = e2e::runKelime(box, first);
    ASSERT_EQ(r1.exitCode, 0) << r1.output;
    auto media = activityMedia();
    ASSERT_FALSE(media.empty());
    for (const auto& m : media) EXPECT_TRUE(fs::exists(box.data() / m)) << m;
    EXPECT_EQ(questionRecords(box), media.size() / 2);
    int fetched = server.logLines("/media/");
    EXPECT_GE(fetched, int(media.size()));

    box.write("again.jsonl", script("card_memory_through_loading.jsonl"));
    auto again = args;
    again.insert(again.end(), {"--script", box.file("again.jsonl"), "--seconds", "60"});
    auto r2 = e2e::runKelime(box, again);
    ASSERT_EQ(r2.exitCode, 0) << r2.output;
    EXPECT_EQ(server.logLines("/media/"), fetched);
}

TEST(DownloadActivity, AFailingFileShowsTheWarningAndKeepsWhatIsOnDisk) {
    e2e::Sandbox box("dl-fault");
    e2e::seedLaterStart(box);
    {
        e2e::ContentServerProcess server(
            box.file("server.log"), {"--fault", "status=500", "--fault-path-prefix", "/media/cat"});
        ASSERT_FALSE(server.baseUrl().empty());
        box.write("fault.jsonl", script("card_memory_download_fails.jsonl"));
        auto a = server.gameArgs();
        a.insert(a.end(), {"--script", box.file("fault.jsonl"), "--seconds", "120"});
        auto r = e2e::runKelime(box, a);
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    auto media = activityMedia();
    int present = 0;
    for (const auto& m : media) present += fs::exists(box.data() / m);
    EXPECT_GT(present, 0);
    EXPECT_LT(present, int(media.size()));
    EXPECT_EQ(questionRecords(box), 0u);

    // With the server mended the same launch fetches the rest and opens the activity.
    e2e::ContentServerProcess server(box.file("server2.log"));
    box.write("mended.jsonl", script("card_memory_open.jsonl"));
    auto a = server.gameArgs();
    a.insert(a.end(), {"--script", box.file("mended.jsonl"), "--seconds", "120"});
    auto r = e2e::runKelime(box, a);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const auto& m : media) EXPECT_TRUE(fs::exists(box.data() / m)) << m;
}

}  // namespace
