// The catalogue lookup, the question list and its pruning, and the minimum to play.
#include "engine/core/log.h"
#include "tests/game/activity/activity_fixture.h"
#include "tests/game/activity/probe_activity.h"

namespace acttest {
namespace {

// Each test fills the catalogue, opens the probe scene and then lets game time pass, because the
// list is built at scene start and pruned a tenth of a second later.
class QuestionListTest : public ActivityTest {
  protected:
    // The traits go into the static first, since the probe controller's constructor reads them
    // while loadImmediately builds the scene. Only one frame runs here, so a test can still see
    // the list before it is pruned.
    void open(game::ActivityTraits traits = probeController::defaults()) {
        probeController::nextTraits = traits;
        registerProbeScene();
        SceneManager::loadImmediately("TST01");
        frame();  // scene start
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (auto& item : probe().soruList) out.push_back(item->soru.value_or("<null>"));
        return out;
    }
};

TEST_F(QuestionListTest, LookupCollectsEveryMatchingUnitAndActivityInCatalogueOrder) {
    // A match needs unit, name and key together. The second entry differs only in its key and the
    // third only in its unit, so both stay out; the fourth agrees in all three, so b1 and b2
    // follow a1 and a2.
    const A chosen{"Hayvanlar", "Eşleştir", "k1", "TST01", pictureQuestions(2, "a")};
    catalogue({chosen,
               {"Hayvanlar", "Eşleştir", "k2", "TST01",
                pictureQuestions(1, "other")},  // same name, other key
               {"Meyveler", "Eşleştir", "k1", "TST01", pictureQuestions(1, "fruit")},  // other unit
               {"Hayvanlar", "Eşleştir", "k1", "TST01",
                pictureQuestions(2, "b")}});  // a second unit "Hayvanlar"
    select(chosen);
    open();
    EXPECT_EQ(texts(), (std::vector<std::string>{"a1", "a2", "b1", "b2"}));
    EXPECT_EQ(probe().csm.questions->front().text, "b1");  // the last match
}

TEST_F(QuestionListTest, PruningKeepsOnlyItemsWhoseMediaLoadedAfterATenthOfASecond) {
    game::ActivityTraits traits = probeController::defaults();
    traits.usesSounds = true;
    traits.needs.sound = true;
    // Each item between ok and ok2 lacks one medium or has one that is missing or unreadable, so
    // every way to fail is tried alone.
    catalogue({{"U",
                "Etkinlik",
                "k",
                "TST01",
                {{"ok", png("ok.png"), mp3("ok.mp3")},
                 {"noPicture", std::nullopt, mp3("np.mp3")},
                 {"missingPicture", std::string("missing.png"), mp3("mp.mp3")},
                 {"badPicture", junk("bad.png"), mp3("bp.mp3")},
                 {"badSound", png("bs.png"), junk("bs.mp3")},
                 {"noSound", png("ns.png"), std::nullopt},
                 {"ok2", png("ok2.png"), mp3("ok2.mp3")}}}});
    // Capturing starts before the scene opens, so that lines logged while the media load are
    // counted too.
    log::startCapture();
    open(traits);
    EXPECT_EQ(probe().soruList.size(), 7u);  // built before any media loaded
    EXPECT_FALSE(scene().find("playbutton"));
    run(0.1);
    const auto lines = log::stopCapture();
    EXPECT_EQ(texts(), (std::vector<std::string>{"ok", "ok2"}));
    EXPECT_EQ(probe().soruSayisi, 2);
    // Five items are dropped but just two lines end in "nop", so the log does not hold one such
    // line per dropped item.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.ends_with("nop"); }),
              2);
    EXPECT_TRUE(scene().find("playbutton"));
    EXPECT_TRUE(scene().find("confetiFX")) << "the play button's confetti";
}

// A kind with sounds only loads no picture and keeps its questions without one.
TEST_F(QuestionListTest, ASoundsOnlyKindLoadsNoPictures) {
    game::ActivityKind kind;
    kind.code = "TST01";
    kind.needs = {false, true, true};
    // Item a has a picture that must be ignored, b has none and must stay, and c goes for want of
    // a sound.
    catalogue({{"U",
                "Etkinlik",
                "k",
                "TST01",
                {{"a", png("a.png"), mp3("a.mp3")},
                 {"b", std::nullopt, mp3("b.mp3")},
                 {"c", png("c.png"), std::nullopt}}}});
    open(game::ActivityTraits::of(kind));
    run(0.2);
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b"}));
    for (const auto& item : probe().soruList) EXPECT_FALSE(item->isSprite) << *item->soru;
}

TEST_F(QuestionListTest, TooFewQuestionsReloadTheSceneAndEnoughStartPlay) {
    game::ActivityTraits traits = probeController::defaults();
    traits.minimumToPlay = 3;
    catalogue({{"U", "Etkinlik", "k", "TST01", pictureQuestions(2)}});
    open(traits);
    run(0.2);
    // The scene's address tells a reload from staying, as the name is TST01 both times.
    Scene* before = &scene();
    tap("playbutton");
    ASSERT_NE(&scene(), before) << "reloaded";
    EXPECT_EQ(scene().name(), "TST01");

    // The static traits still ask for three questions, so only the catalogue changes before this
    // load.
    catalogue({{"U", "Etkinlik", "k", "TST01", pictureQuestions(3)}});
    SceneManager::loadImmediately("TST01");
    run(0.3);
    ASSERT_EQ(probe().soruList.size(), 3u);
    before = &scene();
    tap("playbutton");
    tap("playbutton");  // a second tap while the panel leaves does not start play again
    EXPECT_EQ(&scene(), before);
    EXPECT_EQ(probe().plays, 1);
    run(0.5);
    EXPECT_FALSE(scene().find("playPanel")) << "the start panel left";
}

TEST_F(QuestionListTest, NoMatchingActivityGivesAnEmptyListThatReloads) {
    catalogue({{"U", "Etkinlik", "k", "TST01", pictureQuestions(3)}});
    // Changed before the scene loads, so the lookup compares against a key that no entry has.
    game::DBMenager::csmsKey = "başka";
    open();
    run(0.2);
    EXPECT_TRUE(probe().soruList.empty());
    Scene* before = &scene();
    tap("playbutton");
    EXPECT_NE(&scene(), before);
}

}  // namespace
}  // namespace acttest
