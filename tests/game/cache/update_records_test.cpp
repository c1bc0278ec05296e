/*
 * Checks how update records are built from the catalogue, written as JSON and loaded again on a
 * later start. Each test gets an empty data directory, cleared settings and a small catalogue in a
 * static member. updateJsonSave() then works from the kq4IlkGiris setting, the records file and
 * that catalogue, and the tests look at the file, the setting and the static `update` afterwards.
 * Those statics outlive a test, so both SetUp and TearDown reset them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/file_util.h"
#include "engine/platform/settings.h"
#include "game/cache/update_records.h"

using game::csmsLastUpdateController;
using game::firebaseController;
using ctl = csmsLastUpdateController;
namespace fs = std::filesystem;

namespace {

struct UpdateRecords : ::testing::Test {
    fs::path dir;
    ctl keeper;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("kelime-records-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        ASSERT_TRUE(engine::AppPaths::setDataDir(dir.string()));
        engine::Settings::instance().clear();
        ctl::update = {};
        // The first unit repeats the code SWR01 under another key and the second has no csms list,
        // so every build meets a duplicate and a null list.
        auto p = firebaseController::decodeProje(R"({"units": [
            {"name": "Uzay", "csms": [{"code": "SWR01", "key": "a"}, {"code": "PGG01", "key": "b"},
                                     {"code": "SWR01", "key": "c"}]},
            {"name": "Boş"}]})");
        ASSERT_TRUE(p);
        firebaseController::proje = *p;
    }
    void TearDown() override {
        fs::remove_all(dir);
        firebaseController::proje = firebaseController::projeModel{};
        ctl::update = {};
    }
    // Reads 0 after the settings are cleared, which is the state before any successful start.
    int flag() { return engine::Settings::instance().getInt("kq4IlkGiris"); }
    std::string fileText() { return engine::readFile(ctl::recordsPath()).value_or("<none>"); }
};

// Compared byte for byte, so member order and spacing count. The activity keys are not stored, and
// a unit without activities gets an empty array.
const char* kBuilt =
    R"({"uniteList":[{"unitName":"Uzay","csmsUpdateList":[{"csmsCode":"SWR01","questionUpdateList":[]},)"
    R"({"csmsCode":"PGG01","questionUpdateList":[]},{"csmsCode":"SWR01","questionUpdateList":[]}]},)"
    R"({"unitName":"Boş","csmsUpdateList":[]}]})";

}  // namespace

TEST_F(UpdateRecords, FirstStartBuildsOneEntryPerUnitAndActivityAndWritesTheExactLayout) {
    // Capture has to be on before the call, or the message it logs is missed.
    engine::log::startCapture();
    ASSERT_TRUE(keeper.updateJsonSave());
    EXPECT_TRUE(engine::log::captured("Json Update"));
    engine::log::stopCapture();
    EXPECT_EQ(fileText(), kBuilt);  // two activities sharing a code give two entries
    EXPECT_EQ(flag(), 1);
    ASSERT_EQ(ctl::update.uniteList.size(), 2u);
    EXPECT_EQ(ctl::update.uniteList[0].csmsUpdateList.size(), 3u);
    EXPECT_EQ(fs::path(ctl::recordsPath()).parent_path(), dir);
}

TEST_F(UpdateRecords, LaterStartLoadsTheFileWhateverItsMemberOrder) {
    // Members out of order, one missing, one null: the reader takes all of them.
    const std::string stored =
        R"({"uniteList":[{"csmsUpdateList":[{"questionUpdateList":[{"soundName":"s.mp3","key":"q1",)"
        R"("imageUpdateDate":"01.02.2026 10:00:00","imageName":null,"soundUpdateDate":"01.02.2026 10:00:00"}],)"
        R"("csmsCode":"HSS01"}],"unitName":"Eski"}]})";
    ASSERT_TRUE(engine::writeFileAtomic(ctl::recordsPath(), stored));
    // The file and this flag together imitate an earlier start; the flag is what makes the next
    // call load instead of build.
    engine::Settings::instance().setInt("kq4IlkGiris", 1);

    ASSERT_TRUE(keeper.updateJsonSave());
    EXPECT_EQ(fileText(), stored);                // loading never rewrites the file
    ASSERT_EQ(ctl::update.uniteList.size(), 1u);  // the file wins over the catalogue
    const auto& q = ctl::update.uniteList[0].csmsUpdateList[0].questionUpdateList[0];
    EXPECT_EQ(q.key, "q1");
    EXPECT_EQ(q.imageName, "");
    EXPECT_EQ(q.imageUpdateDate, "01.02.2026 10:00:00");
    // The loaded records are also kept in the keeper's own member, beside the static `update`.
    ASSERT_TRUE(keeper.update2);
    EXPECT_EQ(keeper.update2->uniteList[0].unitName, "Eski");
    // Written back, every text is a string in the record order, empty when it had no value.
    EXPECT_EQ(
        ctl::encode(ctl::update),
        R"({"uniteList":[{"unitName":"Eski","csmsUpdateList":[{"csmsCode":"HSS01","questionUpdateList":)"
        R"([{"key":"q1","imageName":"","imageUpdateDate":"01.02.2026 10:00:00","soundName":"s.mp3",)"
        R"("soundUpdateDate":"01.02.2026 10:00:00","questionLastUpdateDate":""}]}]}]})");
}

TEST_F(UpdateRecords, MissingOrDamagedFileIsRebuiltFromTheCatalogue) {
    // The cast is needed: a bare nullptr has its own type, and the list could not be deduced as
    // const char* items.
    for (const char* content : {static_cast<const char*>(nullptr), "{\"uniteList\": [", "[]"}) {
        SCOPED_TRACE(content ? content : "missing");
        // Each round leaves a rebuilt file behind, so it is removed before the next one.
        engine::removeFile(ctl::recordsPath());
        if (content) {
            ASSERT_TRUE(engine::writeFileAtomic(ctl::recordsPath(), content));
        }
        // Set again each round so that the call takes the later-start path and finds the file
        // unusable, instead of building as on a first start.
        engine::Settings::instance().setInt("kq4IlkGiris", 1);
        // Emptied so that the two units counted below can only come from this round's rebuild.
        ctl::update = {};
        engine::log::startCapture();
        ASSERT_TRUE(keeper.updateJsonSave());
        EXPECT_TRUE(engine::log::captured("rebuilding"));
        engine::log::stopCapture();
        EXPECT_EQ(fileText(), kBuilt);
        EXPECT_EQ(ctl::update.uniteList.size(), 2u);
    }
}

TEST_F(UpdateRecords, FailedWriteKeepsTheRecordsInMemoryAndTheFlagUnset) {
    // One entry that is not in the catalogue. A build would give two units, so finding this one
    // alone afterwards proves that the failed save did not replace the records.
    ctl::update.uniteList.push_back({"önceki", {}});
    fs::remove_all(dir);  // nowhere to write
    EXPECT_FALSE(keeper.updateJsonSave());
    EXPECT_EQ(flag(), 0);
    ASSERT_EQ(ctl::update.uniteList.size(), 1u);
    EXPECT_EQ(ctl::update.uniteList[0].unitName, "önceki");
}

TEST_F(UpdateRecords, TextsWithLineBreaksStayOnOneLine) {
    ctl::updateModel m;
    m.uniteList.push_back({"iki\nsatır \"tırnak\"", {}});
    std::string text = ctl::encode(m);
    // The encoder writes a line break as a backslash and an n, so no raw one is left in the text;
    // decoding must then give back the same name, quotes included.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    auto back = ctl::decode(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->uniteList[0].unitName, "iki\nsatır \"tırnak\"");
}
