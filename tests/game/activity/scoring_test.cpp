// The score formula, the grading picture, the confetti and the star sequence.
#include "engine/anim/animator.h"
#include "tests/game/activity/activity_fixture.h"
#include "tests/game/activity/probe_activity.h"

namespace acttest {
namespace {

TEST(ScoreHesaplaQuiz, SinglePrecisionRoundedHalvesToEven) {
    struct Case {
        int questions, right, score;
    };
    // The halves show the rounding: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38, 5 of
    // 8 is 62.5 and gives 62. A negative count is not clamped here: -1 of 4 gives -25.
    const Case cases[] = {{3, 2, 67}, {8, 1, 12},   {8, 3, 38},  {8, 5, 62},
                          {4, 3, 75}, {4, 1, 25},   {4, 4, 100}, {3, 1, 33},
                          {4, 0, 0},  {4, -1, -25}, {6, 5, 83},  {7, 3, 43}};
    for (const Case& c : cases)
        EXPECT_EQ(game::ActivityController::scoreHesaplaQuiz(c.questions, c.right), c.score)
            << c.right << " of " << c.questions;
}

// Each test opens a fresh scene, sets the probe's total and right, calls endGame and reads the
// result back from the scene's objects.
class EndGameTest : public ActivityTest {
  protected:
    void open(game::ActivityTraits traits) {
        probeController::nextTraits = traits;
        registerProbeScene();
        catalogue({{"U", "Etkinlik", "k", "TST01", pictureQuestions(1)}});
        SceneManager::loadImmediately("TST01");
        // The play button's confetti has the same name as the end bursts, so it must be gone
        // before a test counts confetiFX.
        run(1.2);  // past the pruning and its play-button confetti
    }
    // Counts the children whose animator is in the lit state. Child 0 is skipped, and each child
    // after it must have an Animator.
    int litStars() {
        int lit = 0;
        GameObject* stars = scene().find("stars");
        for (size_t i = 1; i < stars->childCount(); ++i)
            if (stars->child(i)->getComponent<Animator>()->isInState("scoreStarsAnim")) ++lit;
        return lit;
    }
    std::string label() { return scene().find("scoreText")->getComponent<engine::Text>()->text(); }
    // An image without a sprite gives an empty name, so a comparison fails instead of crashing.
    std::string grade() {
        auto* img = scene().find("scoreImage")->getComponent<engine::Image>();
        return img->sprite ? img->sprite->name : "";
    }
    std::string spriteName(size_t i) { return probe().scoreSprite[i]->name; }
};

// Behind the score the HUD is gone and the board is dimmed, the dim drawn before the board.
TEST_F(EndGameTest, TheScoreboardHidesTheHudAndDimsThePlayBehindIt) {
    open(probeController::defaults());
    EXPECT_TRUE(scene().find("pause"));
    EXPECT_FALSE(scene().find("scoreboardPerde"));
    probe().endGame();
    ASSERT_TRUE(runUntil([&] { return scene().find("scoreboard") != nullptr; }, 10));
    EXPECT_FALSE(scene().find("pause"));
    // The HUD layer is switched off and not destroyed, so the controller's reference to it can
    // still be read after the end.
    EXPECT_FALSE(probe().hudLayer->activeInHierarchy());
    GameObject* dim = scene().find("scoreboardPerde");
    ASSERT_TRUE(dim);
    EXPECT_EQ(dim->parent(), scene().find("scoreboard")->parent());
    EXPECT_LT(dim->siblingIndex(), scene().find("scoreboard")->siblingIndex());
}

TEST_F(EndGameTest, GradingPictureStarsAndLabelFollowTheScore) {
    // The score kept by the controller and the text in the label are separate fields, because some
    // display modes change only the label.
    struct Case {
        int right;
        game::ScoreDisplay display;
        int score;
        std::string shown;
        size_t grade;
        int stars;
    };
    using D = game::ScoreDisplay;
    // With a total of 100, right is the raw score. The picture changes at 80 and at 50, and so do
    // the stars, except that 0 lights none while 1 lights one. For -20, NegativeToZero stores 0,
    // but LabelZeroBelowOne stores -20 and shows "0". For 130, LabelClamp stores 130 and shows
    // "100", while ClampScore stores 100.
    const Case cases[] = {
        {100, D::NegativeToZero, 100, "100", 0, 3},  {80, D::NegativeToZero, 80, "80", 0, 3},
        {79, D::NegativeToZero, 79, "79", 1, 2},     {50, D::NegativeToZero, 50, "50", 1, 2},
        {49, D::NegativeToZero, 49, "49", 2, 1},     {1, D::NegativeToZero, 1, "1", 2, 1},
        {0, D::NegativeToZero, 0, "0", 2, 0},        {-20, D::NegativeToZero, 0, "0", 2, 0},
        {-20, D::LabelZeroBelowOne, -20, "0", 2, 0}, {130, D::LabelClamp, 130, "100", 0, 3},
        {130, D::ClampScore, 100, "100", 0, 3},      {-5, D::ClampScore, 0, "0", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.right) + " right, display " + std::to_string(int(c.display)));
        auto traits = probeController::defaults();
        traits.scoreDisplay = c.display;
        // Reopened for each case, so no lit star, burst or scoreboard is left from the case
        // before.
        open(traits);
        probe().total = 100;
        probe().right = c.right;
        EXPECT_FALSE(scene().find("scoreboard"));
        // No frame runs between this call and the checks, so the score, the label, the picture,
        // the board and both bursts must be there when endGame returns.
        probe().endGame();
        EXPECT_TRUE(probe().oyunBitti);
        EXPECT_EQ(probe().score, c.score);
        EXPECT_EQ(label(), c.shown);
        EXPECT_EQ(grade(), spriteName(c.grade));
        EXPECT_TRUE(scene().find("scoreboard"));
        EXPECT_EQ(scene().findAll("confetiFX").size(), 2u) << "both bursts at once";
        // Stars come a second apart, so four seconds are enough for three, and also for a wrong
        // extra one to show.
        run(4);
        EXPECT_EQ(litStars(), c.stars);
    }
}

TEST_F(EndGameTest, StarsComeOneASecondInGameTimeWithTheirSparkle) {
    open(probeController::defaults());
    probe().right = 1;  // 100 of 1
    probe().endGame();
    // The first star does not wait for its second: it is lit within one frame of the end.
    frame();
    EXPECT_EQ(litStars(), 1);
    EXPECT_EQ(scene().findAll("starsFX").size(), 1u);
    // The second star is due at 1.0 s; the checks at about 0.9 s and 1.1 s stand on either side of
    // it.
    run(0.9);
    EXPECT_EQ(litStars(), 1);
    run(0.2);
    EXPECT_EQ(litStars(), 2);
    Time::setTimeScale(0);  // a side menu opened after the end holds the sequence
    run(3);
    EXPECT_EQ(litStars(), 2);
    Time::setTimeScale(1);
    // About 0.1 s of the third star's second had passed before the stop, so 1.1 s of running time
    // completes it.
    run(1.1);
    EXPECT_EQ(litStars(), 3);
}

TEST_F(EndGameTest, BelowFiftyLightsTheFirstStarWithItsSparkleOnTheBase) {
    open(probeController::defaults());
    // 30 of 100 gives a score of 30, which is in the one-star range.
    probe().total = 100;
    probe().right = 30;
    probe().endGame();
    frame();
    auto sparkles = scene().findAll("starsFX");
    ASSERT_EQ(sparkles.size(), 1u);
    const Vec3 base = scene().find("starsBase")->transform().position();
    EXPECT_NEAR(sparkles[0]->transform().position().x, base.x, 1e-4);
    EXPECT_NEAR(sparkles[0]->transform().position().y, base.y, 1e-4);
}

TEST_F(EndGameTest, WithoutAGradingPictureOnlyTheNumberShows) {
    open(probeController::defaults());
    // The raw pointer is taken before scoreImage is cleared, as the picture itself stays in the
    // scene and must be seen to keep its sprite.
    auto* img = probe().scoreImage.get();
    const auto before = img->sprite;
    probe().scoreImage = nullptr;
    probe().right = 1;
    probe().endGame();
    EXPECT_EQ(label(), "100");
    EXPECT_EQ(img->sprite, before);

    open(probeController::defaults());
    // Taken again because open built a new scene, and the old pointer belonged to the one before.
    // This time the image is there but the list of grading sprites is empty.
    img = probe().scoreImage.get();
    probe().scoreSprite.clear();
    probe().right = 0;
    probe().endGame();
    EXPECT_EQ(label(), "0");
    EXPECT_EQ(img->sprite->name, "trophy") << "unchanged";
}

TEST_F(EndGameTest, TimedEndWaitsFirstAndAfterEachBurst) {
    auto traits = probeController::defaults();
    // The first burst is due at 0.2 s, the second at 0.7 s and the first star at 1.2 s. The checks
    // come at about 0.25, 0.75 and 1.25 s, just after each.
    traits.endInitialWaitSec = 0.2;
    traits.waitAfterBurstSec = 0.5;
    open(traits);
    probe().right = 1;
    probe().endGame();
    // The end is marked at once, so nothing plays on during the first wait.
    EXPECT_TRUE(probe().oyunBitti);
    EXPECT_EQ(scene().findAll("confetiFX").size(), 0u);
    run(0.25);
    EXPECT_EQ(scene().findAll("confetiFX").size(), 1u);
    run(0.5);
    EXPECT_EQ(scene().findAll("confetiFX").size(), 2u);
    EXPECT_EQ(litStars(), 0);
    run(0.5);
    EXPECT_EQ(litStars(), 1);
}

// A kind's step between the score and the scoreboard (a word walk, a death effect) holds the
// scoreboard and the bursts until it is done; the score is known already.
TEST_F(EndGameTest, TheScoreboardWaitsForTheStepBeforeIt) {
    open(probeController::defaults());
    // The static is read inside endGame, so it can go back to 0 straight after the call; left at
    // 1.0 it would delay the end in the tests that follow.
    probeController::stepBeforeBoardSec = 1.0;
    probe().right = 1;
    probe().endGame();
    probeController::stepBeforeBoardSec = 0;
    EXPECT_EQ(probe().score, 100);
    // The step lasts 1.0 s: the checks at 0.5 s and 1.1 s stand before and after it.
    run(0.5);
    EXPECT_FALSE(scene().find("scoreboard"));
    EXPECT_EQ(scene().findAll("confetiFX").size(), 0u);
    run(0.6);
    EXPECT_TRUE(scene().find("scoreboard"));
    EXPECT_EQ(scene().findAll("confetiFX").size(), 2u);
}

TEST_F(EndGameTest, ASecondEndDuringTheFirstWaitIsIgnored) {
    auto traits = probeController::defaults();
    traits.endInitialWaitSec = 0.2;
    open(traits);
    probe().right = 1;
    probe().endGame();
    // At 0.1 s the first end is still inside its 0.2 s wait, so no burst yet shows that an end is
    // under way.
    run(0.1);
    probe().endGame();
    run(0.5);
    EXPECT_EQ(scene().findAll("confetiFX").size(), 2u) << "one end: two bursts, not four";
}

}  // namespace
}  // namespace acttest
