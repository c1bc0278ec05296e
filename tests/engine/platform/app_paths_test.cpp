// Where a program finds its shipped files: the directory it was given, else beside itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/platform/app_paths.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The app name and the asset directory are set through static calls and outlive a test, so
// TearDown puts both back to empty and one test's values cannot steer the next.
class AssetLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps two runs on one machine out of each other's folders. An id can come
        // round again, so leftovers under the same name are removed first.
        root_ = fs::temp_directory_path() / ("kelime-assets-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        AppPaths::setAppName("spiel");
    }
    void TearDown() override {
        AppPaths::setAssetDir("");
        AppPaths::setAppName("");
        fs::remove_all(root_);
    }
    fs::path root_;
};

}  // namespace

TEST_F(AssetLookup, InstalledLayoutThenAFolderBesideTheProgram) {
    struct Case {
        const char* name;
        std::vector<const char*> dirs;  // made under the root
        const char* exeDir;             // the program's directory, under the root
        const char* expected;           // under the root; "" for none
    };
    // The cases share one root and nothing is removed between them, so each works under its own
    // top folder. Otherwise a folder made for one case could be found by a later one.
    const Case cases[] = {
        {"installed", {"usr/bin", "usr/share/spiel"}, "usr/bin", "usr/share/spiel"},
        {"installed wins over a stray folder",
         {"p/bin/assets", "p/share/spiel"},
         "p/bin",
         "p/share/spiel"},
        {"build tree", {"build/assets"}, "build", "build/assets"},
        {"trailing slash", {"b/assets"}, "b/", "b/assets"},
        {"another program's share", {"q/bin", "q/share/other"}, "q/bin", ""},
        {"nothing", {"n/bin"}, "n/bin", ""},
    };
    for (const auto& c : cases) {
        for (auto* d : c.dirs) fs::create_directories(root_ / d);
        // An empty expectation is kept apart because joining "" to the root gives the root's own
        // path, not an empty string.
        const std::string want = *c.expected ? (root_ / c.expected).string() : "";
        EXPECT_EQ(AppPaths::findAssetDir((root_ / c.exeDir).string()), want) << c.name;
    }
    EXPECT_TRUE(AppPaths::findAssetDir("").empty());
    // The first case left usr/share on disk, so a lookup that joined an empty name to it would
    // find a real folder. The empty result shows that the name is checked first.
    AppPaths::setAppName("");
    EXPECT_EQ(AppPaths::findAssetDir((root_ / "usr/bin").string()), "")
        << "a program without a name has no share folder";
}

TEST_F(AssetLookup, TheGivenDirectoryWinsAndTheProgramsOwnIsTheDefault) {
    char self[4096] = {};
    // readlink writes no terminator. The zeroed buffer, with its last byte held back, ends the
    // string.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const fs::path exeDir = fs::path(self).parent_path();
    EXPECT_EQ(AppPaths::executableDir(), exeDir.string());

    // This test program sits in the build tree, whose staged assets are found beside it.
    const std::string besideMe = AppPaths::assetDir();
    EXPECT_EQ(besideMe, (exeDir / "assets").string());
    EXPECT_TRUE(fs::exists(AppPaths::assetPath("fonts/Andika-Bold.ttf")));

    // The slash given at the end is dropped, so assetPath joins with exactly one.
    AppPaths::setAssetDir(root_.string() + "/");
    EXPECT_EQ(AppPaths::assetDir(), root_.string());
    EXPECT_EQ(AppPaths::assetPath("sfx/tap.mp3"), root_.string() + "/sfx/tap.mp3");
    AppPaths::setAssetDir("");
    EXPECT_EQ(AppPaths::assetDir(), besideMe);
}
