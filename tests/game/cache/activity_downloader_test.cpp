// The per-activity downloader against a loopback server: pictures then sounds, the bar, the
// stamps in the update records, the scene change, and what a failure or an unsafe name leaves.
#include "tests/game/cache/loopback_fixture.h"

#include "engine/json/date_time.h"
#include "engine/platform/file_util.h"
#include "engine/ui/slider.h"
#include "game/cache/activity_downloader.h"

using namespace game;
using kelime_test::Loopback;

namespace {

struct Ctx {
    engine::Handle<csmsDataDownload> dl;
    engine::Handle<dataBar> bar;
    engine::Handle<engine::GameObject> button;
};
Ctx ctx;

void buildDownloadScene(engine::Scene& s) {
    auto& barObj = s.createObject("indirmeBari");
    auto& slider = barObj.addComponent<engine::Slider>();
    auto& bar = barObj.addComponent<dataBar>();
    bar.slider = &slider;
    auto& o = s.createObject("downloadControl");
    auto& dl = o.addComponent<csmsDataDownload>();
    dl.indirmeBari = &bar;
    auto& button = s.createObject("Renkler:K7:MGL01");
    button.tag = "MGL01";
    ctx = {&dl, &bar, &button};
}

class PerActivityDownload : public Loopback {
  protected:
    std::vector<std::string> failures;

    void SetUp() override {
        Loopback::SetUp();
        engine::SceneManager::registerScene("dlTest", buildDownloadScene);
        engine::SceneManager::registerScene("MGL01", [](engine::Scene& s) { s.createObject("x"); });
        ASSERT_TRUE(engine::SceneManager::loadImmediately("dlTest"));
        DBMenager::uniteID = "Hayvanlar";
        DBMenager::csmsCode = "MGL01";
        ctx.dl->onFailed = [this](const std::string& n) { failures.push_back(n); };
    }

    csmsDataDownload::dataUrlModel entry(const std::string& key, bool picture, bool sound) {
        csmsDataDownload::dataUrlModel d;
        d.key = key;
        if (picture) {
            d.imageName = key + key + ".png";
            d.imageUrl = url("/media/" + d.imageName);
            files["/media/" + d.imageName] = "png-bytes-of-" + key;
        }
        if (sound) {
            d.soundName = key + key + ".mp3";
            d.sounUrl = url("/media/" + d.soundName);
            files["/media/" + d.soundName] = std::string(3000, char('a' + key.size()));
        }
        return d;
    }
    const csmsLastUpdateController::csmsUpdateModel* activityRecord() {
        for (const auto& u : csmsLastUpdateController::update.uniteList)
            if (u.unitName == "Hayvanlar")
                for (const auto& a : u.csmsUpdateList)
                    if (a.csmsCode == "MGL01") return &a;
        return nullptr;
    }
};

TEST_F(PerActivityDownload, PicturesThenSoundsThenSameSecondStampsAndTheScene) {
    auto& dl = *ctx.dl;
    dl.dataUrlList = {entry("q1", true, true), entry("q2", true, true), entry("q3", true, true)};
    dl.dataDownload(*ctx.button);
    EXPECT_EQ(dl.indirilecekNesneSayisi, 6);
    EXPECT_FLOAT_EQ(ctx.bar->slider->maxValue(), 6);
    EXPECT_FLOAT_EQ(ctx.bar->slider->value(), 0);

    ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeName() == "MGL01"; }));
    EXPECT_TRUE(failures.empty());
    // Every picture was asked for before any sound.
    ASSERT_EQ(requests.size(), 6u);
    for (int i = 0; i < 3; ++i) EXPECT_NE(requests[i].find(".png"), std::string::npos) << i;
    for (int i = 3; i < 6; ++i) EXPECT_NE(requests[i].find(".mp3"), std::string::npos) << i;
    for (const auto& [path, body] : files)
        EXPECT_EQ(engine::readFile(dataFile(path.substr(7))), body) << path;

    const auto* act = activityRecord();
    ASSERT_NE(act, nullptr);
    ASSERT_EQ(act->questionUpdateList.size(), 3u);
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
    // The file holds what memory holds.
    auto saved = engine::readFile(csmsLastUpdateController::recordsPath());
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, csmsLastUpdateController::encode(csmsLastUpdateController::update));
}

TEST_F(PerActivityDownload, SoundsOnlyMakeNoPictureRequestAndStampAnEmptyImageName) {
    auto& dl = *ctx.dl;
    // An existing record of q1 is updated in place, not duplicated.
    csmsLastUpdateController::update.uniteList.push_back(
        {"Hayvanlar", {{"MGL01", {{"q1", "old.png", "01.01.2020 10:00:00", "old.mp3", "", ""}}}}});
    dl.dataUrlList = {entry("q1", false, true), entry("q22", false, true)};
    dl.dataDownload(*ctx.button);
    EXPECT_FLOAT_EQ(ctx.bar->slider->maxValue(), 2);
    EXPECT_FLOAT_EQ(ctx.bar->slider->value(), 0);
    ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeName() == "MGL01"; }));
    for (const auto& r : requests) EXPECT_EQ(r.find(".png"), std::string::npos) << r;
    const auto* act = activityRecord();
    ASSERT_NE(act, nullptr);
    ASSERT_EQ(act->questionUpdateList.size(), 2u);
    EXPECT_EQ(act->questionUpdateList[0].imageName, "");
    EXPECT_EQ(act->questionUpdateList[0].soundName, "q1q1.mp3");
    EXPECT_NE(act->questionUpdateList[0].imageUpdateDate, "01.01.2020 10:00:00");
    EXPECT_TRUE(engine::DateTime::parseGeneralForm(act->questionUpdateList[1].imageUpdateDate));
}

TEST_F(PerActivityDownload, AFailingPictureStopsBeforeTheSoundsAndStampsNothing) {
    auto& dl = *ctx.dl;
    dl.dataUrlList = {entry("q1", true, true), entry("q2", true, true)};
    failStatus["/media/q2q2.png"] = 500;
    dl.dataDownload(*ctx.button);
    ASSERT_TRUE(runUntil([&] { return !failures.empty(); }));
    frames(10);
    EXPECT_EQ(failures, std::vector<std::string>{"q2q2.png"});
    EXPECT_EQ(engine::SceneManager::activeName(), "dlTest");
    EXPECT_EQ(requestsFor("/media/q1q1.mp3") + requestsFor("/media/q2q2.mp3"), 0);
    // What arrived stays; nothing is stamped or written.
    EXPECT_TRUE(engine::fileExists(dataFile("q1q1.png")));
    EXPECT_FALSE(engine::fileExists(dataFile("q2q2.png")));
    EXPECT_FALSE(engine::fileExists(csmsLastUpdateController::recordsPath()));
    EXPECT_EQ(dl.indirilenNesneSayisi, 1);
}

TEST_F(PerActivityDownload, NamesThatAreNotPlainFileNamesAreNeverWrittenOrRequested) {
    for (std::string bad : {"../escape.png", "sub/x.png", "sub\\x.png", "..", "."}) {
        SCOPED_TRACE(bad);
        failures.clear();
        requests.clear();
        auto& dl = *ctx.dl;
        auto d = entry("q1", true, false);
        d.imageName = bad;
        dl.dataUrlList = {d};
        dl.dataDownload(*ctx.button);
        ASSERT_TRUE(runUntil([&] { return !failures.empty(); }));
        EXPECT_TRUE(requests.empty());
        EXPECT_FALSE(engine::fileExists((dir.parent_path() / "escape.png").string()));
        EXPECT_FALSE(engine::fileExists(dataFile("sub\\x.png")));
        EXPECT_EQ(engine::SceneManager::activeName(), "dlTest");
    }
}

TEST_F(PerActivityDownload, AnEmptyListGoesStraightToTheFinalStep) {
    ctx.dl->dataUrlList.clear();
    ctx.dl->dataDownload(*ctx.button);
    EXPECT_TRUE(ctx.dl->finished());
    frame();
    EXPECT_EQ(engine::SceneManager::activeName(), "MGL01");
}

}  // namespace
