// The card memory activity in its real scene: dealing, the preview, turns, penalties and the
// pause during the preview.
#include "engine/anim/animator.h"
#include "engine/ui/button.h"
#include "game/activities/card_memory/controller.h"
#include "game/activities/kinds.h"
#include "game/activity/sounds.h"
#include "game/catalogue/settings_keys.h"
#include "tests/game/activity/activity_fixture.h"

namespace acttest {
namespace {

// Drives the activity as a player would, with taps by card name and simulated time, and reads the
// result from the controller's fields. Two cards share each name, so a second argument to `tap`
// picks which of them is meant.
class CardMemoryTest : public ActivityTest {
  protected:
    void SetUp() override {
        ActivityTest::SetUp();
        game::registerActivityKinds();
        Settings::instance().setInt(game::settingsKey::tutorialKart, 1);
    }
    // Replaces the catalogue and loads the scene anew, so a test may call it several times;
    // references into the previous scene must not be used afterwards.
    void open(std::vector<Q> questions) {
        catalogue({{"Hayvanlar", "Hafıza Kartları", "kart", "MGL01", std::move(questions)}});
        SceneManager::loadImmediately("MGL01");
        run(0.2);
    }
    /// Opens with `n` pictures, plays and waits for the preview to end.
    void play(int n = 4) {
        // The 7 s limit leaves room beyond the five seconds of preview. On a timeout the ASSERT
        // leaves only this helper, and the test body carries on.
        open(pictureQuestions(n));
        tap("playbutton");
        ASSERT_TRUE(runUntil([&] { return ctrl().oyunBaladiIsOpen; }, 7));
    }
    // Looked up at each call because a reload puts a new controller in the scene, and a stored
    // reference would dangle.
    game::card_memory::controller& ctrl() {
        return *scene().find("controller")->getComponent<game::card_memory::controller>();
    }
    // Names in the order of the deal, which says nothing about where the shuffle put the cards on
    // the table.
    std::vector<std::string> dealt() {
        std::vector<std::string> out;
        for (auto& c : ctrl().KartObj) out.push_back(c->name);
        return out;
    }
    std::string state(GameObject& card) { return card.getComponent<Animator>()->currentState(); }
    // True only when every card takes taps, so a false result means that at least one does not.
    bool tapsOn() {
        for (auto& c : ctrl().KartObj)
            if (!c->getComponent<engine::Button>()->enabled()) return false;
        return true;
    }
    /// A wrong pair (the first cards of w1 and w2), then the 3 s lock.
    void wrongPair() {
        tap("w1");
        tap("w2");
        // Slightly more than the lock, so the next tap finds the table open again.
        run(3.1);
    }
    // Both cards must still be on the table and covered. The wait lets the pair leave before the
    // next one is tapped.
    void rightPair(const std::string& name) {
        tap(name, 0);
        tap(name, 1);
        run(3.1);
    }
};

TEST_F(CardMemoryTest, FourUsableQuestionsPlayAndThreeReload) {
    std::vector<Q> four = pictureQuestions(4);
    // Neither an unreadable picture nor a missing one makes a card, so six questions leave the
    // four that the game needs.
    four.push_back({"broken", junk("broken.png"), std::nullopt});
    four.push_back({"none", std::nullopt, std::nullopt});
    open(four);
    EXPECT_EQ(ctrl()._kartList.size(), 4u);
    EXPECT_EQ(ctrl().kartSayisi, 4);
    // The address tells the scenes apart: a reload keeps the name "MGL01" but makes another Scene
    // object.
    Scene* before = &scene();
    tap("playbutton");
    EXPECT_EQ(&scene(), before);
    EXPECT_EQ(ctrl().KartObj.size(), 8u);

    // Three pictures are one short of the minimum, so the play button loads the scene again
    // instead of dealing.
    open(pictureQuestions(3));
    before = &scene();
    log::startCapture();
    tap("playbutton");
    EXPECT_TRUE(log::captured("count :3"));
    log::stopCapture();
    EXPECT_NE(&scene(), before) << "reloaded";
    EXPECT_EQ(SceneManager::activeName(), "MGL01");
}

TEST_F(CardMemoryTest, MoreThanFourDealTheFirstFourPictureCardsThenTheirWordCards) {
    open(pictureQuestions(6));
    tap("playbutton");
    EXPECT_EQ(dealt(), (std::vector<std::string>{"w1", "w2", "w3", "w4", "w1", "w2", "w3", "w4"}));
    auto& cards = ctrl().KartObj;
    for (size_t i = 0; i < 8; ++i) {
        // The first four cards show the picture face (child 0) and the last four the word face
        // (child 1). Cards i and i + 4 therefore make a pair, and w5 and w6 are not dealt.
        const bool word = i >= 4;
        EXPECT_EQ(cards[i]->child(0)->activeSelf(), !word);
        EXPECT_EQ(cards[i]->child(1)->activeSelf(), word);
    }
    EXPECT_EQ(cards[4]->child(1)->child(0)->getComponent<engine::Text>()->text(), "w1");
    EXPECT_EQ(cards[0]->child(0)->child(0)->getComponent<engine::Image>()->sprite->name, "w1");
    EXPECT_FALSE(tapsOn()) << "no taps until the preview is over";
}

TEST_F(CardMemoryTest, ThePreviewShufflesShowsTheFacesForFiveSecondsThenCoversThem) {
    open(pictureQuestions(4));
    tap("playbutton");
    // The waits add up to 0.3 + 0.3 + 4.8 = 5.4 s with the preview still on, and to 5.7 s with it
    // over, which brackets its end. The positions are copied at 0.3 s, before the shuffle, and
    // again at 0.6 s, after it.
    run(0.3);
    std::vector<Vec3> grid;
    for (auto& c : ctrl().KartObj) grid.push_back(c->transform().localPosition);
    run(0.3);
    std::vector<Vec3> shuffled;
    for (auto& c : ctrl().KartObj) shuffled.push_back(c->transform().localPosition);
    EXPECT_NE(shuffled, grid);
    // A shuffle must only exchange places: a position lost or used twice fails here even though
    // the order has changed.
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), grid.begin(), grid.end(),
                                    [](Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y; }));
    for (auto& c : ctrl().KartObj) EXPECT_EQ(state(*c), "itemKapakOpen");
    run(4.8);
    EXPECT_FALSE(ctrl().oyunBaladiIsOpen);
    EXPECT_FALSE(tapsOn());
    run(0.3);
    EXPECT_TRUE(ctrl().oyunBaladiIsOpen);
    EXPECT_TRUE(tapsOn());
    for (auto& c : ctrl().KartObj) {
        EXPECT_EQ(state(*c), "itemKapakClose");
        EXPECT_TRUE(c->findChild("kapak")->activeSelf());
    }
}

TEST_F(CardMemoryTest, ATurnLocksTheTableForThreeSecondsAndAFoundPairLeaves) {
    play();
    tap("w1", 0);
    tap("w1", 0);  // the same card again: already uncovered, it takes no tap
    EXPECT_EQ(ctrl().secilenKartSay, 1);
    tap("w1", 1);
    // The verdict is counted at the second tap; only the removal of the pair waits for the lock to
    // end.
    EXPECT_EQ(ctrl().dogruCevapSay, 1);
    EXPECT_EQ(scene().findAll("correctFX").size(), 2u);
    EXPECT_FALSE(tapsOn());
    // Fetched before the tap so that its state can be read afterwards: a tap during the lock must
    // neither uncover the card nor count as a selection.
    GameObject* third = scene().findAll("w2")[0];
    tap(*third);  // during the judging
    EXPECT_EQ(state(*third), "itemKapakClose");
    EXPECT_EQ(ctrl().secilenKartSay, 0);
    // 2.8 s is still within the lock and 3.1 s is past it, so the pair has to leave between the
    // two.
    run(2.8);
    EXPECT_EQ(scene().findAll("w1").size(), 2u);
    run(0.3);
    EXPECT_EQ(scene().findAll("w1").size(), 0u) << "the pair left the table";
    EXPECT_TRUE(tapsOn());

    tap("w2");
    tap("w3");
    EXPECT_EQ(ctrl().yanlisSay, 1);
    EXPECT_EQ(scene().findAll("wrongFX").size(), 2u);
    run(3.1);
    EXPECT_EQ(scene().findAll("w2").size(), 2u) << "a wrong pair stays, covered";
    EXPECT_EQ(state(*scene().findAll("w2")[0]), "itemKapakClose");
}

// Every card turning is heard, then the pair's verdict, the covering, and at the end the
// stars of the scoreboard.
TEST_F(CardMemoryTest, FlipsVerdictsAndTheEndAreHeard) {
    play();
    // Only the latest clip is known, so after the second card of a pair this gives the verdict,
    // which has replaced the sound of that card turning.
    auto last = [&] { return ctrl()._as->player().lastClip(); };
    ASSERT_TRUE(ctrl().flip);
    tap("w1", 0);
    EXPECT_EQ(last(), ctrl().flip);
    tap("w2", 0);
    EXPECT_EQ(last(), ctrl().no);
    run(3.1);
    EXPECT_EQ(last(), ctrl().flip) << "the pair turned back over";
    for (const char* name : {"w1", "w2", "w3"}) {
        tap(name, 0);
        tap(name, 1);
        EXPECT_EQ(last(), ctrl().yes) << name;
        run(3.1);
    }
    // Kept out of the loop because this pair ends the game, and the sound that follows is played
    // by `outcomeSound`.
    tap("w4", 0);
    tap("w4", 1);
    const auto outcome = [&] { return ctrl().outcomeSound->player().lastClip(); };
    ASSERT_TRUE(runUntil([&] { return ctrl().scoreboard->activeSelf(); }, 10));
    // Here the first star comes with the scoreboard; the scoreboard's own sound is checked where
    // no star follows (a time-out in matching).
    EXPECT_EQ(outcome(), game::sfx("star"));
    EXPECT_GT(ctrl().outcomeSound->player().lastPlayedRealtime(), 0);
}

// The last pair's sparkles outlive the pair: when the score comes they are still bursting, and
// they are drawn under the scoreboard, as is every card left on the table.
TEST_F(CardMemoryTest, LeftoverSparklesAndCardsStayUnderTheScore) {
    play();
    wrongPair();
    for (const char* name : {"w1", "w2", "w3"}) rightPair(name);
    tap("w4", 0);
    tap("w4", 1);
    GameObject& board = *ctrl().scoreboard;
    ASSERT_TRUE(runUntil([&] { return board.activeInHierarchy(); }, 10));
    const auto sparkles = scene().findAll("correctFX");
    // With no sparkles left, the loop below would check nothing and still pass.
    ASSERT_FALSE(sparkles.empty()) << "the case this checks";
    for (GameObject* fx : sparkles)
        EXPECT_TRUE(drawnBefore(*fx, board)) << "a sparkle over the score";
    for (const auto& card : ctrl().KartObj) {
        // Cards of found pairs have left the table, and their handles are null.
        if (!card) continue;
        EXPECT_TRUE(drawnBefore(*card, board)) << card->name;
    }
}

TEST_F(CardMemoryTest, EveryThirdWrongPairCostsAPair) {
    struct Case {
        int wrong, score;
        const char* grade;
        int stars;
    };
    // Each third wrong pair costs 25 of the 100 points, a quarter for each of the four pairs.
    // Three wrong pairs give 75, nine give 100 - 3 * 25 = 25, and twelve give 0.
    for (const Case c :
         {Case{2, 100, "trophy", 3}, Case{3, 75, "star-struck", 2},
          Case{9, 25, "thumbs-up-default", 1}, Case{12, 0, "thumbs-up-default", 0}}) {
        SCOPED_TRACE(std::to_string(c.wrong) + " wrong pairs");
        play();
        for (int i = 0; i < c.wrong; ++i) wrongPair();
        // One counter holds the completed groups of three and the other the remainder: two wrong
        // pairs give 0 and 2, nine give 3 and 0.
        EXPECT_EQ(ctrl().ucluYanlisSay, c.wrong / 3);
        EXPECT_EQ(ctrl().yanlisSay, c.wrong % 3);
        for (const char* name : {"w1", "w2", "w3"}) rightPair(name);
        EXPECT_FALSE(ctrl().oyunBitti);
        tap("w4", 0);
        tap("w4", 1);
        // The end and the score are settled at the tap itself, without waiting for the pair to
        // leave.
        EXPECT_TRUE(ctrl().oyunBitti);
        EXPECT_EQ(ctrl().score, c.score);
        EXPECT_EQ(scene().find("scoreText")->getComponent<engine::Text>()->text(),
                  std::to_string(c.score));
        EXPECT_EQ(scene().find("scoreImage")->getComponent<engine::Image>()->sprite->name, c.grade);
        run(4);
        int lit = 0;
        // Counts from 1 because child 0 is not one of the stars being counted; each match adds 1.
        for (size_t i = 1; i < ctrl().stars->childCount(); ++i)
            lit += ctrl().stars->child(i)->getComponent<Animator>()->isInState("scoreStarsAnim");
        EXPECT_EQ(lit, c.stars);
    }
}

TEST_F(CardMemoryTest, PausingDuringThePreviewCoversTheCardsAndResumingUncoversThem) {
    open(pictureQuestions(4));
    tap("playbutton");
    run(1.5);
    auto* pauseBtn = scene().find("pauseBtn")->getComponent<engine::Button>();
    tap("pauseBtn");
    EXPECT_FALSE(pauseBtn->interactable());
    for (auto& c : ctrl().KartObj) EXPECT_EQ(state(*c), "itemKapakClose");
    run(0.6);
    // By now the menu has stopped game time, which is why the ten seconds run below do not use up
    // the preview.
    EXPECT_EQ(Time::timeScale(), 0);
    tapAt({Screen::width() * 0.8f, Screen::height() * 0.5f});  // no touch-outside here
    EXPECT_TRUE(ctrl().solMenuIsOpen);
    run(10);
    EXPECT_FALSE(ctrl().oyunBaladiIsOpen) << "the preview is held";
    tap("resume");
    EXPECT_TRUE(pauseBtn->interactable());
    for (auto& c : ctrl().KartObj) EXPECT_EQ(state(*c), "itemKapakOpen");
    // Only the rest of the preview is left after resuming, since 1.5 s of it had run before the
    // pause.
    ASSERT_TRUE(runUntil([&] { return ctrl().oyunBaladiIsOpen; }, 5));
    for (auto& c : ctrl().KartObj) EXPECT_EQ(state(*c), "itemKapakClose");

    // After the preview the side menu leaves the cards as they are.
    run(0.5);
    tap("w1");
    tap("pauseBtn");
    run(0.1);
    // The pause covers the cards only during the preview. Here the uncovered w1 stays open and w2
    // stays covered.
    EXPECT_EQ(state(*scene().findAll("w1")[0]), "itemKapakOpen");
    EXPECT_EQ(state(*scene().findAll("w2")[0]), "itemKapakClose");
}

TEST_F(CardMemoryTest, APauseDuringThePreviewLeavesTheTapsOffUntilThePreviewEnds) {
    open(pictureQuestions(4));
    tap("playbutton");
    run(1.5);
    tap("pauseBtn");
    EXPECT_FALSE(tapsOn()) << "no card answers a tap while the menu is open";
    run(0.6);
    tap("resume");
    run(0.5);
    // Resuming must not switch the cards on by itself, or a pair could be found while all the
    // faces are visible. Taps come back only when the preview ends.
    EXPECT_FALSE(tapsOn()) << "every face still shows";
    tap("w1", 0);
    tap("w1", 1);
    run(0.2);
    EXPECT_EQ(ctrl().dogruCevapSay, 0) << "no pair is found while the faces show";
    ASSERT_TRUE(runUntil([&] { return ctrl().oyunBaladiIsOpen; }, 5));
    EXPECT_TRUE(tapsOn());
}

}  // namespace
}  // namespace acttest
