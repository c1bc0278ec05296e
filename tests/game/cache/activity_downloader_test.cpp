// The per-activity downloader against a loopback server: pictures and sounds together, the bar,
// the stamps in the update records, the scene change, and what a failure, a stall, a body that
// is not media or an unsafe name leaves.
#include "tests/game/cache/loopback_fixture.h"
#include "tests/game/cache/media_bytes.h"

#include "engine/json/date_time.h"
#include "engine/platform/file_util.h"
#include "engine/ui/slider.h"
#include "game/cache/activity_downloader.h"

using namespace game;
using kelime_test::Loopback;

namespace {

// Filled by buildDownloadScene on each load of dlTest, because a scene builder returns nothing.
// The tests reach the downloader, the bar and the pressed button through it.
struct Ctx {
    engine::Handle<csmsDataDownload> dl;
    engine::Handle<dataBar> bar;
    engine::Handle<engine::GameObject> button;
};
Ctx ctx;

// Wires slider into bar and bar into downloader by hand; the tests read the progress back through
// that same chain.
void buildDownloadScene(engine::Scene& s) {
    auto& barObj = s.createObject("indirmeBari");
    auto& slider = barObj.addComponent<engine::Slider>();
    auto& bar = barObj.addComponent<dataBar>();
    bar.slider = &slider;
    auto& o = s.createObject("downloadControl");
    auto& dl = o.addComponent<csmsDataDownload>();
    dl.indirmeBari = &bar;
    auto& button = s.createObject("Renkler:K7:MGL01");
    // The tag, DBMenager::csmsCode and the scene registered in SetUp all carry MGL01, so one name
    // serves for the pressed button, the activity in the records and the scene that has to open.
    button.tag = "MGL01";
    ctx = {&dl, &bar, &button};
}

// Every test starts in dlTest with an activity chosen. Success shows as MGL01 becoming the active
// scene, failure as a name in failures, and the tests wait for one of the two.
class PerActivityDownload : public Loopback {
  protected:
    std::vector<std::string> failures;

    void SetUp() override {
        Loopback::SetUp();
        engine::SceneManager::registerScene("dlTest", buildDownloadScene);
        // The target needs no content, but it has to be registered for the final scene change to
        // have somewhere to go.
        engine::SceneManager::registerScene("MGL01", [](engine::Scene& s) { s.createObject("x"); });
        ASSERT_TRUE(engine::SceneManager::loadImmediately("dlTest"));
        DBMenager::uniteID = "Hayvanlar";
        DBMenager::csmsCode = "MGL01";
        // Set only after the load, since ctx.dl is assigned by the scene builder. A reload would
        // create a new component without this callback.
        ctx.dl->onFailed = [this](const std::string& n) { failures.push_back(n); };
    }

    // Builds a catalogue entry and puts matching bodies on the server in the same step. The key is
    // doubled in the file name, so q1 gives q1q1.png and q1q1.mp3. A kind that is not wanted keeps
    // an empty name and address, and a test may replace the body afterwards.
    csmsDataDownload::dataUrlModel entry(const std::string& key, bool picture, bool sound) {
        csmsDataDownload::dataUrlModel d;
        d.key = key;
        if (picture) {
            d.imageName = key + key + ".png";
            d.imageUrl = url("/media/" + d.imageName);
            files["/media/" + d.imageName] = kelime_test::pngBytes(8, 6, int(key.size()));
        }
        if (sound) {
            d.soundName = key + key + ".mp3";
            d.sounUrl = url("/media/" + d.soundName);
            files["/media/" + d.soundName] = kelime_test::mp3Bytes();
        }
        return d;
    }
    // Looks in the records in memory, not in the file. The pointer goes into the vectors of
    // csmsLastUpdateController::update, so it must not be kept across a change to them; it is null
    // when the activity has no record.
    const csmsLastUpdateController::csmsUpdateModel* activityRecord() {
        for (const auto& u : csmsLastUpdateController::update.uniteList)
            if (u.unitName == "Hayvanlar")
                for (const auto& a : u.csmsUpdateList)
                    if (a.csmsCode == "MGL01") return &a;
        return nullptr;
    }
};

TEST_F(PerActivityDownload, PicturesBesideSoundsThenSameSecondStampsAndTheScene) {
    auto& dl = *ctx.dl;
    // Holding the replies back gives all six requests time to arrive first; downloads made one
    // after another would show a smaller requestsAtFirstReply.
    delaySec = 0.2;
    dl.dataUrlList = {entry("q1", true, true), entry("q2", true, true), entry("q3", true, true)};
    dl.dataDownload(*ctx.button);
    // Three entries with a picture and a sound each make 6 objects, which is also the upper end of
    // the bar.
    EXPECT_EQ(dl.indirilecekNesneSayisi, 6);
    EXPECT_FLOAT_EQ(ctx.bar->slider->maxValue(), 6);
    EXPECT_FLOAT_EQ(ctx.bar->slider->value(), 0);

    ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeName() == "MGL01"; }));
    EXPECT_TRUE(failures.empty());
    // The sounds went out beside the pictures: all six were asked for before any reply came.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requestsAtFirstReply, 6);
    // The prefix "/media/" is 7 characters long, so "/media/q1q1.png" is compared with the local
    // file q1q1.png.
    for (const auto& [path, body] : files)
        EXPECT_EQ(engine::readFile(dataFile(path.substr(7))), body) << path;

    const auto* act = activityRecord();
    ASSERT_NE(act, nullptr);
    ASSERT_EQ(act->questionUpdateList.size(), 3u);
    // The first picture's stamp is the reference for the others. The stamps hold whole seconds, so
    // two made almost together can still differ by 1 when a second turns over between them.
    auto first = engine::DateTime::parseGeneralForm(act->questionUpdateList[0].imageUpdateDate);
    ASSERT_TRUE(first);
    for (const auto& q : act->questionUpdateList) {
        EXPECT_EQ(q.questionLastUpdateDate, "");
        auto img = engine::DateTime::parseGeneralForm(q.imageUpdateDate);
        auto snd = engine::DateTime::parseGeneralForm(q.soundUpdateDate);
        ASSERT_TRUE(img && snd);
        EXPECT_LE(std::llabs(img->unixSeconds() - first->unixSeconds()), 1);
        EXPECT_LE(std::llabs(snd->unixSeconds() - img->unixSeconds()), 1);
    }
    // The file holds what memory holds, and nothing staged on the way is left behind.
    auto saved = engine::readFile(csmsLastUpdateController::recordsPath());
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, csmsLastUpdateController::encode(csmsLastUpdateController::update));
    for (const auto& name : engine::listDir(dir.string()))
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}

TEST_F(PerActivityDownload, SoundsOnlyMakeNoPictureRequestAndStampAnEmptyImageName) {
    auto& dl = *ctx.dl;
    // An existing record of q1 is updated in place, not duplicated.
    csmsLastUpdateController::update.uniteList.push_back(
        {"Hayvanlar", {{"MGL01", {{"q1", "old.png", "01.01.2020 10:00:00", "old.mp3", "", ""}}}}});
    dl.dataUrlList = {entry("q1", false, true), entry("q22", false, true)};
    dl.dataDownload(*ctx.button);
    // Only the two sounds count; an entry without a picture adds nothing to the bar.
    EXPECT_FLOAT_EQ(ctx.bar->slider->maxValue(), 2);
    EXPECT_FLOAT_EQ(ctx.bar->slider->value(), 0);
    ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeName() == "MGL01"; }));
    for (const auto& r : requests) EXPECT_EQ(r.find(".png"), std::string::npos) << r;
    const auto* act = activityRecord();
    ASSERT_NE(act, nullptr);
    // q1 matches the record put in above and q22 does not, so two questions remain; appending both
    // would give three.
    ASSERT_EQ(act->questionUpdateList.size(), 2u);
    // The old picture name is overwritten with the entry's empty one, and the picture date is
    // stamped anew although no picture was fetched.
    EXPECT_EQ(act->questionUpdateList[0].imageName, "");
    EXPECT_EQ(act->questionUpdateList[0].soundName, "q1q1.mp3");
    EXPECT_NE(act->questionUpdateList[0].imageUpdateDate, "01.01.2020 10:00:00");
    EXPECT_TRUE(engine::DateTime::parseGeneralForm(act->questionUpdateList[1].imageUpdateDate));
}

TEST_F(PerActivityDownload, AFailingPictureStampsNothingAndKeepsTheMenu) {
    auto& dl = *ctx.dl;
    dl.dataUrlList = {entry("q1", true, true), entry("q2", true, true)};
    // One of the four files fails while the other three are served normally.
    failStatus["/media/q2q2.png"] = 500;
    dl.dataDownload(*ctx.button);
    ASSERT_TRUE(runUntil([&] { return !failures.empty(); }));
    // Runs on after the failure, so that a late scene change or a second report would still be
    // seen by the checks below.
    frames(10);
    EXPECT_EQ(failures, std::vector<std::string>{"q2q2.png"});
    EXPECT_EQ(engine::SceneManager::activeName(), "dlTest");
    // What arrived stays; nothing is stamped or written.
    EXPECT_TRUE(engine::fileExists(dataFile("q1q1.png")));
    EXPECT_FALSE(engine::fileExists(dataFile("q2q2.png")));
    EXPECT_FALSE(engine::fileExists(csmsLastUpdateController::recordsPath()));
    // Four files less the failed one: both files of q1 and the sound of q2 are counted.
    EXPECT_EQ(dl.indirilenNesneSayisi, 3);
}

TEST_F(PerActivityDownload, NamesThatAreNotPlainFileNamesAreNeverWrittenOrRequested) {
    // One of the names below is this file's own, so its content shows whether a download could
    // replace it.
    ASSERT_TRUE(engine::writeFileAtomic(dataFile("kq4offline.json"), "{\"name\":\"Demo\"}"));
    for (std::string bad :
         {"../escape.png", "sub/x.png", "sub\\x.png", "..", ".", "kq4offline.json", "kq4.json",
          "kq4LastUpdate.json", "kedi.png.tmp-abc123"}) {
        SCOPED_TRACE(bad);
        failures.clear();
        requests.clear();
        auto& dl = *ctx.dl;
        // The address stays valid and only the name is replaced, so an empty request list means
        // the name was refused before anything was sent.
        auto d = entry("q1", true, false);
        d.imageName = bad;
        dl.dataUrlList = {d};
        dl.dataDownload(*ctx.button);
        ASSERT_TRUE(runUntil([&] { return !failures.empty(); }));
        EXPECT_TRUE(requests.empty());
        EXPECT_FALSE(engine::fileExists((dir.parent_path() / "escape.png").string()));
        // A backslash is an ordinary character in a POSIX file name, so this would be one file in
        // the directory and not a path.
        EXPECT_FALSE(engine::fileExists(dataFile("sub\\x.png")));
        EXPECT_EQ(engine::SceneManager::activeName(), "dlTest");
    }
    EXPECT_EQ(engine::readFile(dataFile("kq4offline.json")), "{\"name\":\"Demo\"}");
    EXPECT_FALSE(engine::fileExists(dataFile("kq4.json")));
    EXPECT_FALSE(engine::fileExists(csmsLastUpdateController::recordsPath()));
}

// A 200 reply is kept only when its body decodes as the kind the catalogue says it is, and is
// no larger than the media limit; anything else fails like a 404 and leaves no file.
TEST_F(PerActivityDownload, BodiesThatAreNotTheirKindOrTooLargeAreNotKept) {
    const std::string html = "<!DOCTYPE html><html><body>Giriş yapın</body></html>";
    std::string noise(5000, '\0');
    // Fixed arithmetic gives the same bytes on every run: i = 1 gives 7919 >> 3 = 989, whose low
    // byte is 221.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919u) >> 3);
    struct Case {
        const char* what;
        bool picture;
        std::string body;
        std::int64_t limit;  // 0: the default
    };
    // The last two bodies are real media of the right kind, so only the limit can refuse them.
    const std::vector<Case> cases = {
        {"empty picture", true, "", 0},
        {"HTML picture", true, html, 0},
        {"random picture", true, noise, 0},
        {"sound as picture", true, kelime_test::mp3Bytes(), 0},
        {"empty sound", false, "", 0},
        {"HTML sound", false, html, 0},
        {"random sound", false, noise, 0},
        {"picture as sound", false, kelime_test::pngBytes(), 0},
        {"picture over the limit", true, kelime_test::pngBytes(64, 64), 100},
        {"sound over the limit", false, kelime_test::mp3Bytes(), 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        failures.clear();
        // Set in every round, so a small limit never carries over into a case that wants the
        // default.
        gameConfig().maxMediaBytes = c.limit ? c.limit : GameConfig{}.maxMediaBytes;
        auto d = entry("q1", c.picture, !c.picture);
        const std::string name = c.picture ? d.imageName : d.soundName;
        // Replaces the good body that entry() has just put under this address.
        files["/media/" + name] = c.body;
        ctx.dl->dataUrlList = {d};
        ctx.dl->dataDownload(*ctx.button);
        ASSERT_TRUE(runUntil([&] { return !failures.empty(); }));
        EXPECT_EQ(failures, std::vector<std::string>{name});
        EXPECT_FALSE(engine::fileExists(dataFile(name)));
        EXPECT_FALSE(engine::fileExists(csmsLastUpdateController::recordsPath()));
        EXPECT_EQ(engine::SceneManager::activeName(), "dlTest");
    }
}

// Media transfers use the configured time-outs: a stall ends within them, while a slow but moving
// transfer is not cut at the request time-out.
TEST_F(PerActivityDownload, AStallFailsWithinTheTimeOutsAndASlowTransferFinishes) {
    gameConfig().totalTimeoutSec = 1;
    gameConfig().lowSpeedBytesPerSec = 200;
    auto stalled = entry("q1", true, false);
    // The server stops after 20 bytes, so the transfer has begun and only a time-out can end it.
    // The wait of 4 s leaves room above the 1 s setting.
    stallAfter["/media/" + stalled.imageName] = 20;
    ctx.dl->dataUrlList = {stalled};
    ctx.dl->dataDownload(*ctx.button);
    ASSERT_TRUE(runUntil([&] { return !failures.empty(); }, 4));
    EXPECT_FALSE(engine::fileExists(dataFile(stalled.imageName)));

    failures.clear();
    auto slow = entry("q22", false, true);
    const auto bytes = files["/media/" + slow.soundName].size();
    // Spreads the sound over 2.5 s. The size test above needs this body to exceed 1000 bytes, so
    // the rate is over 400 bytes per second and stays clear of the low-speed bound of 200.
    dripBytesPerSec["/media/" + slow.soundName] = double(bytes) / 2.5;  // 2.5 s > 1 s time-out
    ctx.dl->dataUrlList = {slow};
    ctx.dl->dataDownload(*ctx.button);
    ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeName() == "MGL01"; }, 8));
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(engine::fileSize(dataFile(slow.soundName)), std::int64_t(bytes));
}

TEST_F(PerActivityDownload, AnEmptyListGoesStraightToTheFinalStep) {
    ctx.dl->dataUrlList.clear();
    ctx.dl->dataDownload(*ctx.button);
    // With no reply to wait for, the downloader must be finished as soon as dataDownload returns;
    // the scene change follows within one frame.
    EXPECT_TRUE(ctx.dl->finished());
    frame();
    EXPECT_EQ(engine::SceneManager::activeName(), "MGL01");
}

}  // namespace
