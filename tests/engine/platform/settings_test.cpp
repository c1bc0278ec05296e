/*
 * Checks a key and value store that saves to one JSON file as values are set. Most tests set
 * values in one store and open a second on the same path, so that only what reached the disk
 * counts. The file must be a flat object of texts and numbers; anything else is moved to a
 * ".corrupt" file beside it and the store starts from defaults. Log capture and the stderr switch
 * are global, so each test that changes them restores them itself.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/platform/file_util.h"
#include "engine/platform/settings.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together give each test its own directory, even when several
        // run at once.
        dir_ = (fs::temp_directory_path() /
                ("kelime-settings-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                   .string();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = dir_ + "/settings.json";
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_, path_;
};
}  // namespace

TEST_F(SettingsTest, ValuesSurviveAReopenWithDefaultsAndDelete) {
    {
        // The block ends this store's life before the file is opened again, so the values below
        // can come only from disk.
        Settings s;
        // A file that does not exist yet is no error: the store opens empty and the getters return
        // their defaults.
        ASSERT_TRUE(s.open(path_));
        EXPECT_EQ(s.getInt("ilkGiriskq4"), 0);
        EXPECT_EQ(s.getInt("selectPlugin", 1), 1);
        EXPECT_EQ(s.getString("jsonUpdateDate"), "");
        EXPECT_FALSE(s.has("SceneName"));
        EXPECT_TRUE(s.setInt("ilkGiriskq4", 1));
        // A whole number stored as a float must stay a float in the file. Further down, getInt on
        // it falls back to -1, while getFloat does accept an integer and gives 1.0 for
        // ilkGiriskq4.
        EXPECT_TRUE(s.setFloat("volume", 2.0f));
        EXPECT_TRUE(s.setFloat("speed", 0.1f));
        EXPECT_TRUE(s.setString("jsonUpdateDate", "05.03.2024 13:20:30"));
        EXPECT_TRUE(s.setString("SceneName", "menu"));
        EXPECT_TRUE(s.setInt("SceneName", 3));  // a key holds one value of any type
        EXPECT_TRUE(s.remove("SceneName"));
        EXPECT_TRUE(s.remove("neverThere"));
    }
    Settings again;
    ASSERT_TRUE(again.open(path_));
    EXPECT_EQ(again.getInt("ilkGiriskq4"), 1);
    EXPECT_EQ(again.getFloat("volume"), 2.0f);
    EXPECT_EQ(again.getInt("volume", -1), -1);
    // 0.1f has no exact binary form, so this exact comparison holds only if the written digits
    // lead back to the same float.
    EXPECT_EQ(again.getFloat("speed"), 0.1f);
    EXPECT_EQ(again.getFloat("ilkGiriskq4"), 1.0f);
    EXPECT_EQ(again.getString("jsonUpdateDate"), "05.03.2024 13:20:30");
    // A number is not turned into text: the wrong type yields the caller's fallback.
    EXPECT_EQ(again.getString("ilkGiriskq4", "none"), "none");
    EXPECT_FALSE(again.has("SceneName"));
    // The third store opens while this one is still alive, so clear must have written the file
    // itself and not left it to a destructor.
    EXPECT_TRUE(again.clear());
    Settings third;
    third.open(path_);
    EXPECT_FALSE(third.has("ilkGiriskq4"));
    EXPECT_EQ(listDir(dir_), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsTest, AnythingButAFlatObjectOfTextsAndNumbersIsSetAsideAndDefaultsUsed) {
    // Deep nesting once crashed every start, and a 40 KB nested file was rewritten as 800 MB.
    const std::string deep400k = std::string(200000, '[') + std::string(200000, ']');
    // Nested 4000 objects deep, this is well-formed JSON with an object at the root, so it must be
    // refused for its nesting and not for a syntax error.
    std::string deepObject;
    for (int i = 0; i < 4000; ++i) deepObject += "{\"a\":";
    deepObject += "1" + std::string(4000, '}');
    // A cut-off object, roots that are not objects, nested or listed values, true, null and an
    // empty file. In several of them ilkGiriskq4 holds a readable 1, yet the default 0 is
    // expected: a bad file is refused as a whole.
    const std::string bad[] = {"{\"ilkGiriskq4\": 1",
                               "[1,2]",
                               deep400k,
                               deepObject,
                               R"({"ilkGiriskq4": 1, "kq4Ses": {"a": "sesAcik"}})",
                               R"({"ilkGiriskq4": [1]})",
                               R"({"ilkGiriskq4": true})",
                               R"({"ilkGiriskq4": null})",
                               "\"menu\"",
                               ""};
    for (const std::string& text : bad) {
        SCOPED_TRACE(text.substr(0, 60));
        // The last round's set-aside file must go, or the check below could be met by a stale one.
        fs::remove(path_ + ".corrupt");
        ASSERT_TRUE(writeFileAtomic(path_, text));
        log::setStderrEnabled(false);
        log::startCapture();
        Settings s;
        // A false result is a notice, not a dead store: the getters and setters below go on
        // working on the same path.
        EXPECT_FALSE(s.open(path_));
        EXPECT_EQ(s.getInt("ilkGiriskq4"), 0);
        EXPECT_EQ(s.getString("kq4Ses"), "");
        auto lines = log::stopCapture();
        log::setStderrEnabled(true);
        // One bad file gives one log line, whatever is read from the store afterwards.
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_EQ(readFile(path_ + ".corrupt"), text);
        EXPECT_FALSE(fileExists(path_));  // set aside, not copied
        EXPECT_TRUE(s.setInt("kq4IlkGiris", 1));
        // The small size shows that nothing of the refused text, up to 400,000 bytes of it, was
        // carried into the new file.
        EXPECT_LT(fileSize(path_), 100);
        Settings reread;
        EXPECT_TRUE(reread.open(path_));
        EXPECT_EQ(reread.getInt("kq4IlkGiris"), 1);
        EXPECT_FALSE(reread.has("ilkGiriskq4"));
    }
}

TEST_F(SettingsTest, FlatObjectOfTextsAndNumbersIsKept) {
    ASSERT_TRUE(writeFileAtomic(path_, R"({"ilkGiriskq4": 1, "speed": 0.5, "kq4Ses": "sesAcik"})"));
    Settings s;
    EXPECT_TRUE(s.open(path_));
    EXPECT_EQ(s.getInt("ilkGiriskq4"), 1);
    EXPECT_EQ(s.getFloat("speed"), 0.5f);
    EXPECT_EQ(s.getString("kq4Ses"), "sesAcik");
    EXPECT_FALSE(fileExists(path_ + ".corrupt"));
}

TEST_F(SettingsTest, FailedSaveIsLoggedAndKeepsTheValueInMemory) {
    Settings s;
    // Opening succeeds because a missing file is normal. The missing directory matters only once a
    // value is saved.
    ASSERT_TRUE(s.open(dir_ + "/missing-dir/settings.json"));
    log::setStderrEnabled(false);
    log::startCapture();
    EXPECT_FALSE(s.setInt("ilkGiriskq4", 1));
    EXPECT_TRUE(log::captured("settings not saved"));
    log::stopCapture();
    log::setStderrEnabled(true);
    EXPECT_EQ(s.getInt("ilkGiriskq4"), 1);

    // A store that was never opened has no file to fail on, so setting succeeds and the value
    // lives in memory.
    Settings memoryOnly;
    EXPECT_TRUE(memoryOnly.setString("k", "v"));
    EXPECT_EQ(memoryOnly.getString("k"), "v");
}

TEST_F(SettingsTest, SettingTheValueHeldWritesNothingUnlessTheLastWriteFailed) {
    Settings s;
    ASSERT_TRUE(s.open(path_));
    ASSERT_TRUE(s.setInt("ilkGiriskq4", 0));
    ASSERT_TRUE(s.setFloat("volume", 0.5f));
    ASSERT_TRUE(s.setString("kq4Ses", "sesAcik"));
    // A file changed behind the store's back shows whether a set wrote it again.
    const std::string marker = R"({"marker": 1})";
    ASSERT_TRUE(writeFileAtomic(path_, marker));
    EXPECT_TRUE(s.setInt("ilkGiriskq4", 0));
    EXPECT_TRUE(s.setFloat("volume", 0.5f));
    EXPECT_TRUE(s.setString("kq4Ses", "sesAcik"));
    EXPECT_TRUE(s.remove("neverThere"));
    EXPECT_EQ(readFile(path_).value_or(""), marker);
    // The same number as another type is a change.
    EXPECT_TRUE(s.setFloat("ilkGiriskq4", 0.0f));
    Settings reread;
    ASSERT_TRUE(reread.open(path_));
    // A save writes the store's own values in full and does not merge with the file, so the marker
    // disappears.
    EXPECT_FALSE(reread.has("marker"));
    EXPECT_EQ(reread.getFloat("ilkGiriskq4", -1), 0.0f);

    const std::string later = dir_ + "/later/settings.json";
    Settings failing;
    ASSERT_TRUE(failing.open(later));
    log::setStderrEnabled(false);
    EXPECT_FALSE(failing.setInt("ilkGiriskq4", 1));
    log::setStderrEnabled(true);
    fs::create_directories(dir_ + "/later");
    // The value equals the one held since the failed save. Skipping it as unchanged would leave it
    // off the disk for good, so the store must remember that its last write failed.
    EXPECT_TRUE(failing.setInt("ilkGiriskq4", 1));
    Settings written;
    ASSERT_TRUE(written.open(later));
    EXPECT_EQ(written.getInt("ilkGiriskq4"), 1);
}
