// A first start with no network that takes the project from a folder (a USB stick): the offer,
// the archives read from the folder through the download's extraction, the menu, the records.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_kelime.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// Nothing listens here: every request fails at once, as on a tablet without network.
const std::string kNoNetwork = "http://127.0.0.1:9";

void writeStick(const Sandbox& box) {
    const std::string builder = std::string(KELIME_BINARY_DIR) + "/tools/kelime-content-builder";
    const std::string command =
        quote(builder) + " static " + quote(std::string(KELIME_BINARY_DIR) + "/content") + " " +
        quote(box.file("stick")) + " --public-url " + kNoNetwork + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

RunResult firstStart(const Sandbox& box, const std::string& script) {
    box.write("script.jsonl", script);
    return runKelime(box, {"--server", kNoNetwork, "--probe-url", kNoNetwork + "/generate_204",
                           "--import", box.file("stick"), "--seed", "1", "--seconds", "120",
                           "--script", box.file("script.jsonl"), "--dump", box.file("dump.json")});
}

const char* kConfirmThenMenu = R"({"waitUntil": {"object": "onay"}, "timeout": 20})"
                               "\n"
                               R"({"tap": "onay"})"
                               "\n"
                               R"({"waitUntil": {"scene": "menu"}, "timeout": 60})"
                               "\n";

}  // namespace

TEST(SideLoadE2E, AFirstStartOfflineTakesTheProjectFromTheFolderAndReachesTheMenu) {
    Sandbox box("side-load");
    writeStick(box);
    auto r = firstStart(box, kConfirmThenMenu);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("side-load: project taken from the import folder"), std::string::npos);
    auto dump = box.readJson("dump.json");
    EXPECT_EQ(dump["scene"], "menu");
    EXPECT_EQ(dump["settings"]["ilkGiriskq4"], 1);
    EXPECT_TRUE(dump["settings"].contains("jsonUpdateDate"));
    for (auto& e : fs::directory_iterator(std::string(KELIME_BINARY_DIR) + "/content/media")) {
        auto onDevice = box.data() / e.path().filename();
        ASSERT_TRUE(fs::exists(onDevice)) << onDevice;
        EXPECT_EQ(fs::file_size(onDevice), fs::file_size(e.path())) << onDevice;
    }
    for (auto& e : fs::directory_iterator(box.data()))
        EXPECT_NE(e.path().extension(), ".zip") << e.path();
    auto records = nlohmann::json::parse(box.read("data/kq4LastUpdate.json"));
    EXPECT_EQ(records["uniteList"].size(), 5u);
    EXPECT_EQ(box.read("data/kq4offline.json"), box.read("data/kq4.json"));
    // The stick is kept: the folder is read, never changed.
    EXPECT_TRUE(fs::exists(box.root / "stick/archives/unit-01.zip"));

    // The next start, still offline and without the stick, opens the menu from the copy.
    fs::remove_all(box.root / "stick");
    r = firstStart(box, R"({"waitUntil": {"scene": "menu"}, "timeout": 20})"
                        "\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(box.readJson("dump.json")["scene"], "menu");
}

TEST(SideLoadE2E, ADamagedArchiveOnTheStickShowsTheFailureAndNoMenu) {
    Sandbox box("side-load-bad");
    writeStick(box);
    // Cut short: the size no longer matches what the reply lists.
    fs::resize_file(box.root / "stick/archives/unit-01.zip", 100);
    auto r = firstStart(box, R"({"waitUntil": {"object": "onay"}, "timeout": 20})"
                             "\n"
                             R"({"tap": "onay"})"
                             "\n"
                             R"({"waitUntil": {"object": "tekrarDene"}, "timeout": 30})"
                             "\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(box.readJson("dump.json")["scene"], "menu");
    EXPECT_EQ(box.readJson("dump.json")["settings"].value("ilkGiriskq4", 0), 0);
}

TEST(SideLoadE2E, WithoutAProjectInTheFolderTheFirstConnectionMessageStays) {
    Sandbox box("side-load-empty");
    fs::create_directories(box.root / "stick");
    auto r = firstStart(box, R"({"wait": 3})"
                             "\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(box.readJson("dump.json")["scene"], "menu");
    EXPECT_NE(r.output.find("side-load: no project reply"), std::string::npos) << r.output;
}
