// The space platform runner in its real scene: the clock, speed and battery rules, platforms and
// their items, words asked and brought back, hearts, points as the score, and taps that are not
// jumps.
#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/activities/kinds.h"
#include "game/activities/space_runner/controller.h"
#include "game/activities/space_runner/runner.h"
#include "game/catalogue/settings_keys.h"
#include "tests/game/activity/activity_fixture.h"

namespace acttest {
namespace {

using game::space_runner::platformMove;
using game::space_runner::spacePlatformController;
using game::space_runner::spacePlayerControl;
using C = spacePlatformController;

// Nine words, each also the base name of its picture and sound file. The count matters: at ten
// points a word, one full cycle is worth 90.
const std::vector<std::string> kWords = {"red",    "blue",  "green", "yellow", "orange",
                                         "purple", "brown", "black", "white"};

// These rules are static functions, so plain values are enough and no scene is loaded. The rows
// sit on both sides of each limit they probe.
TEST(SpaceRunnerRules, SpeedChargeCountdownAndGaugeFollowTheirTables) {
    // The speed starts at 5 and rises by one for each full 25 seconds, up to 11 from 150 on. At
    // 99.9 three full steps have passed (5 + 3 = 8); at 100 it is four, so 9.
    for (auto [t, speed] : std::vector<std::pair<float, float>>{{0, 5},
                                                                {23, 5},
                                                                {24.99f, 5},
                                                                {25, 6},
                                                                {30, 6},
                                                                {50, 7},
                                                                {99.9f, 8},
                                                                {100, 9},
                                                                {125, 10},
                                                                {149.9f, 10},
                                                                {150, 11},
                                                                {400, 11}})
        EXPECT_EQ(C::speedFor(t), speed) << "gameTime " << t;
    // Up to and including 100 a pickup adds 25. Above 100 it sets the charge to exactly 100, which
    // can lower it: 125 becomes 100.
    for (auto [p, after] : std::vector<std::pair<float, float>>{
             {90, 115}, {100, 125}, {100.5f, 100}, {110, 100}, {125, 100}, {3, 28}})
        EXPECT_EQ(C::chargeAfterPickup(p), after) << "charge " << p;
    // Halves round to the even neighbour, so 4.5 and 3.5 both give 4 and 2.5 gives 2. A small
    // negative value has to read \"0\", not \"-0\".
    for (auto [p, text] : std::vector<std::pair<float, std::string>>{{4.6f, "5"},
                                                                     {4.5f, "4"},
                                                                     {3.5f, "4"},
                                                                     {2.5f, "2"},
                                                                     {0.4f, "0"},
                                                                     {-0.4f, "0"},
                                                                     {-1.6f, "-2"}})
        EXPECT_EQ(C::countdownText(p), text) << "power " << p;
    // Each picture covers a band that excludes its lower limit: 80.5 is still index 0 and 80 is
    // already 1. From 10 downwards the result is -1, so a caller must not use it as an index
    // unchecked.
    for (auto [p, index] : std::vector<std::pair<float, int>>{{125, 0},
                                                              {80.5f, 0},
                                                              {80, 1},
                                                              {60.5f, 1},
                                                              {60, 2},
                                                              {40, 3},
                                                              {20, 4},
                                                              {10.5f, 4},
                                                              {10, -1},
                                                              {0.5f, -1},
                                                              {-3, -1}})
        EXPECT_EQ(C::gaugeIndex(p), index) << "power " << p;
}

// Fixture that plays the runner through its scene objects. The controller is looked up on each
// call because opening the activity replaces the scene. Tests steer by writing gameTime or
// bataryaPower and by putting items onto the character, which avoids depending on jumps and on
// where items happen to appear.
class SpaceRunnerTest : public ActivityTest {
  protected:
    void SetUp() override {
        ActivityTest::SetUp();
        game::registerActivityKinds();
        // Set to 1 so that play starts at once; with 0 nothing comes or drains until the tutorial
        // is skipped. It has to be written before the scene is loaded.
        Settings::instance().setInt(game::settingsKey::tutorialSpacePlatform, 1);
    }
    /// The colour words with a picture and a sound each (the first `n`), edited by `edit`.
    void open(size_t n = kWords.size(), const std::function<void(std::vector<Q>&)>& edit = {}) {
        std::vector<Q> qs;
        for (size_t i = 0; i < n; ++i)
            qs.push_back({kWords[i], png(kWords[i] + ".png"), mp3(kWords[i] + ".mp3")});
        // Runs on the finished list but before the catalogue is built, so a test can spoil single
        // questions and the scene only sees the result.
        if (edit) edit(qs);
        catalogue({{"Renkler", "Uzay Koşusu", "renk-kosu", "PGG01", qs}});
        SceneManager::loadImmediately("PGG01");
        run(0.3);
    }
    // The two frames after the tap let the controller take up the start before a test looks at it.
    void play() {
        tap("playbutton");
        frames(2);
    }
    C& ctrl() { return *scene().find("gameController")->getComponent<C>(); }
    // Null once the game has ended, as the character is removed then.
    GameObject* player() { return ctrl().player.get(); }

    // Objects that are inactive or already marked as destroyed are passed over, so counts are of
    // what is really in play.
    std::vector<GameObject*> tagged(const std::string& tag) {
        std::vector<GameObject*> out;
        scene().forEach([&](GameObject& o) {
            if (o.tag == tag && o.activeInHierarchy() && !o.isDestroyed()) out.push_back(&o);
        });
        return out;
    }
    std::vector<GameObject*> platforms() { return tagged(C::kPlatformTag); }
    /// The picture item that carries the asked word and can still be touched.
    GameObject* rightPicture() {
        for (GameObject* p : tagged(C::kPictureTag)) {
            auto* box = p->getComponent<engine::BoxCollider2D>();
            // Needs an open question, the matching name and an enabled box. A picture that has
            // gone past the end marker keeps its name but has its box switched off, so it no
            // longer counts.
            if (ctrl().soruSorulduMu && p->name == ctrl().dogruCevap && box && box->enabled())
                return p;
        }
        return nullptr;
    }
    /// Runs until a word is asked and its picture is on a platform.
    GameObject* waitForRightPicture(double maxSec = 30) {
        // The result of the wait is dropped on purpose: after a timeout rightPicture() returns
        // null, and the caller decides whether that is a failure.
        runUntil([&] { return rightPicture() != nullptr; }, maxSec);
        return rightPicture();
    }
    /// Puts `item` onto the character, so the next physics step touches it.
    void touch(GameObject& item) {
        // The item is moved and not the character, so the contact goes through the real physics
        // while the character's place and jump state stay as they were.
        item.transform().setPosition(player()->transform().position());
        frames(2);
    }
    bool scoreboardShown() {
        // The scoreboard exists before it is shown, so being active is what counts, not just being
        // there.
        GameObject* b = ctrl().scoreboard.get();
        return b && b->activeInHierarchy();
    }
    std::string scoreText() { return ctrl().scoreText->text(); }
};

TEST_F(SpaceRunnerTest, TheClockAndTheDrainRunOnlyInPlay) {
    open();
    run(1);
    // Exactly 0 and not nearly: a single frame of clock before play would fail this.
    EXPECT_EQ(ctrl().gameTime, 0) << "nothing runs before the play button";
    EXPECT_FLOAT_EQ(ctrl().bataryaPower, 100);
    EXPECT_TRUE(platforms().empty());
    play();
    run(2);
    EXPECT_NEAR(ctrl().gameTime, 2, 0.1);
    // Charge and clock move together, so after t seconds 100 - t is left. Comparing them with each
    // other is stricter than comparing either with the time the test ran.
    EXPECT_NEAR(100 - ctrl().bataryaPower, ctrl().gameTime, 1e-3) << "one unit per second";
    EXPECT_EQ(ctrl().gameSpeed, 5);
    // Still one after two seconds, because the next platform is called when this one reaches the
    // end marker, not by a timer.
    ASSERT_EQ(platforms().size(), 1u);

    tap("pause");
    // Taken after the tap, so the drain of the frames spent on tapping doesn't count against the
    // pause.
    const float held = ctrl().bataryaPower;
    run(3);
    EXPECT_FLOAT_EQ(ctrl().bataryaPower, held) << "paused: no drain";
    tapAt({900, 400});  // closes the menu (right two thirds) ...
    EXPECT_FALSE(ctrl().solMenuIsOpen);
    run(0.5);
    EXPECT_LT(ctrl().bataryaPower, held) << "... and the drain goes on";
    EXPECT_TRUE(ctrl().oyunBasladiMi);
}

TEST_F(SpaceRunnerTest, AMenuOpenedBeforePlayStartsNoClock) {
    open();
    // Closing the menu must return to the waiting state it was opened from, and not start play as
    // a side effect.
    tap("pause");
    run(1);
    tap("resume");
    run(2);
    EXPECT_FALSE(ctrl().oyunBasladiMi);
    EXPECT_FLOAT_EQ(ctrl().bataryaPower, 100);
}

TEST_F(SpaceRunnerTest, NothingComesNorDrainsWhileTheTutorialExplains) {
    // Overrides the value from SetUp, and must come before open() for the scene to see it.
    Settings::instance().setInt(game::settingsKey::tutorialSpacePlatform, 0);
    open();
    play();
    run(3);
    EXPECT_TRUE(platforms().empty());
    EXPECT_FLOAT_EQ(ctrl().bataryaPower, 100);
    tap("tutorialGec");
    // The first platform appears only after the skip, which shows that the start was held back and
    // not lost.
    ASSERT_TRUE(runUntil([&] { return platforms().size() == 1; }, 2));
    run(1);
    EXPECT_LT(ctrl().bataryaPower, 100);
}

TEST_F(SpaceRunnerTest, ThePlatformsKeepTheSpeedTheyWereMadeWith) {
    open();
    // Set before play so that the first platform is made at 23 seconds, just under the first step,
    // with speed 5.
    ctrl().gameTime = 23;
    play();
    run(0.2);
    ASSERT_EQ(platforms().size(), 1u);
    GameObject* first = platforms().front();
    EXPECT_EQ(first->getComponent<platformMove>()->speed, 5);
    // Past the step at 25: the game's speed becomes 6 while the platform already on its way keeps
    // 5.
    ctrl().gameTime = 30;
    frames(1);
    EXPECT_EQ(ctrl().gameSpeed, 6);
    const float x0 = first->transform().position().x;
    run(1);
    // One second at speed 5 moves it 5 units. Had it followed the game's speed, it would be 6,
    // well outside the tolerance.
    EXPECT_NEAR(x0 - first->transform().position().x, 5, 0.1) << "world units per second";

    // The next platform comes when this one reaches the end marker, at the new speed.
    ASSERT_TRUE(runUntil([&] { return platforms().size() == 2; }, 10));
    // The order in which the scene lists the two platforms is not relied on; the new one is
    // whichever is not `first`.
    GameObject* second = platforms().back() == first ? platforms().front() : platforms().back();
    EXPECT_EQ(second->getComponent<platformMove>()->speed, 6);
    EXPECT_EQ(first->getComponent<platformMove>()->speed, 5);
    // Its box is what calls the next platform at the end marker. Left on, it could call again
    // while it passes.
    EXPECT_FALSE(first->getComponent<engine::BoxCollider2D>()->enabled())
        << "a platform calls the next only once";

    ctrl().gameTime = 150;
    frames(1);
    EXPECT_EQ(ctrl().gameSpeed, 11);
}

TEST_F(SpaceRunnerTest, EveryPlatformCarriesTwoItemsOnItsSlots) {
    open();
    play();
    // Four platforms have to pass one after the other, hence the long limit.
    ASSERT_TRUE(runUntil([&] { return platforms().size() >= 4; }, 40));
    run(0.5);
    for (GameObject* p : platforms()) {
        if (p->transform().position().x < 0) continue;  // the character may have met its items
        SCOPED_TRACE(p->name);
        // itemPos lists the slots still free. Each item takes one out, so 3 - 2 = 1 remains and
        // two items can't share a slot.
        EXPECT_EQ(p->getComponent<platformMove>()->itemPos.size(), 1u) << "two of three slots used";
        int carried = 0;
        for (size_t i = 0; i < p->childCount(); ++i) {
            GameObject* slot = p->child(i);
            // rfind with position 0 matches only at the start of the name, so this picks the slots
            // and leaves out the platform's other children.
            if (slot->name.rfind("itemPos", 0) == 0)
                carried += static_cast<int>(slot->childCount());
        }
        EXPECT_EQ(carried, 2);
    }
}

TEST_F(SpaceRunnerTest, TheCountdownShowsTheLastUnitsAndAnEmptyBatteryEnds) {
    open();
    play();
    auto& label = *ctrl().geriSayimText;
    for (auto [p, text] : std::vector<std::pair<float, std::string>>{
             {5.2f, ""}, {4.6f, "5"}, {4.5f, "4"}, {3.5f, "4"}, {0.4f, "0"}}) {
        // The frame drains 1/60 before the label is read, so that much is added to make the charge
        // come out at p. At 5.2 the label is still hidden; from 4.6 it counts.
        ctrl().bataryaPower = p + 1.0f / 60;  // one frame of drain
        frame();
        SCOPED_TRACE(p);
        EXPECT_EQ(label.gameObject().activeSelf(), !text.empty());
        EXPECT_EQ(label.text(), text);
    }
    EXPECT_FALSE(ctrl().oyunBitti);
    // From 0.4 half a second of drain goes below zero. Showing \"0\" is therefore not yet the end;
    // the charge itself has to run out.
    run(0.5);
    EXPECT_TRUE(ctrl().oyunBitti) << "an empty battery ends";
    EXPECT_EQ(player(), nullptr) << "the character goes";
    ASSERT_TRUE(runUntil([&] { return scoreboardShown(); }, 3));
    EXPECT_EQ(scoreText(), "0");
    // Compared with a count taken after the end, so platforms made during play can't satisfy the
    // check.
    const size_t before = platforms().size();
    ASSERT_TRUE(runUntil([&] { return platforms().size() > before; }, 10))
        << "platforms run on behind the scoreboard";
}

TEST_F(SpaceRunnerTest, ABatteryCharges) {
    open();
    play();
    // items[2] is the battery. It is made away from the platforms and given one frame to start
    // before touch() moves it.
    auto add = [&] {
        GameObject& b = scene().instantiate(ctrl().items[2], {}, 0, ctrl().canvas.get());
        frames(1);
        return &b;
    };
    ctrl().bataryaPower = 90;
    engine::Handle<GameObject> battery(add());
    touch(*battery);
    // The three frames between setting the charge and reading it drain about 0.05, which the
    // tolerance of 0.1 covers.
    EXPECT_NEAR(ctrl().bataryaPower, 115, 0.1);
    EXPECT_FALSE(battery) << "picked up";
    // Above 100 the same pickup sets the charge to 100 and so takes 10 away.
    ctrl().bataryaPower = 110;
    touch(*add());
    EXPECT_NEAR(ctrl().bataryaPower, 100, 0.1);
}

TEST_F(SpaceRunnerTest, WrongPicturesAndAliensCostHeartsFromTheRightAndTheThirdEnds) {
    open();
    play();
    // A word has to be open first, so that the wrong picture below is judged against a real
    // question.
    GameObject* right = waitForRightPicture();
    ASSERT_NE(right, nullptr);
    auto& hearts = ctrl().playerCanSprite;
    ASSERT_EQ(hearts.size(), 3u);
    // Index 0 is the rightmost heart. Hearts go by rising index, so they disappear from right to
    // left.
    EXPECT_GT(hearts[0]->transform().position().x, hearts[2]->transform().position().x);

    GameObject& wrong = scene().instantiate(ctrl().items[0], {}, 0, ctrl().canvas.get());
    // The name is what is compared with the asked word, and this one matches none of them.
    wrong.name = "not-the-word";
    touch(wrong);
    EXPECT_EQ(ctrl().playerCan, 2);
    EXPECT_FALSE(hearts[0]->activeSelf());
    EXPECT_TRUE(hearts[1]->activeSelf());
    EXPECT_TRUE(ctrl().soruSorulduMu) << "the word stays asked";

    // items[1] is the alien. It costs a heart whatever word is open.
    touch(scene().instantiate(ctrl().items[1], {}, 0, ctrl().canvas.get()));
    EXPECT_EQ(ctrl().playerCan, 1);
    EXPECT_FALSE(hearts[1]->activeSelf());
    EXPECT_FALSE(ctrl().oyunBitti);
    touch(scene().instantiate(ctrl().items[1], {}, 0, ctrl().canvas.get()));
    EXPECT_EQ(ctrl().playerCan, 0);
    EXPECT_FALSE(hearts[2]->activeSelf());
    EXPECT_TRUE(ctrl().oyunBitti);
}

TEST_F(SpaceRunnerTest, NineRightPicturesScoreNinetyWithTheTopPicture) {
    open();
    play();
    std::vector<std::string> asked;
    for (int i = 0; i < 9; ++i) {
        // A new word has to be asked and its picture has to ride in on a platform, so each round
        // may take many seconds.
        GameObject* right = waitForRightPicture(40);
        ASSERT_NE(right, nullptr) << "word " << i;
        ASSERT_NE(ctrl().questionSource->clip(), nullptr);
        EXPECT_TRUE(ctrl().questionSource->isPlaying());
        EXPECT_TRUE(ctrl().questionSBtn->activeSelf());
        // Noted before the touch, since the answer closes the question.
        asked.push_back(ctrl().dogruCevap);
        EXPECT_EQ(game::space_runner::itemPicture(*right)->sprite->name, ctrl().dogruCevap);
        ctrl().bataryaPower = 100;  // a long run: the battery must not end it
        touch(*right);
        EXPECT_EQ(ctrl().playerPuan, 10 * (i + 1));
        EXPECT_FALSE(ctrl().soruSorulduMu);
        EXPECT_FALSE(ctrl().questionSBtn->activeSelf());
        EXPECT_EQ(ctrl().puanText->text(), std::to_string(10 * (i + 1)));
    }
    std::sort(asked.begin(), asked.end());
    std::vector<std::string> all = kWords;
    std::sort(all.begin(), all.end());
    // Both lists are sorted, so equality means that no word is missing and none came twice, in
    // whatever order they were asked.
    EXPECT_EQ(asked, all) << "one cycle asks every word once";
    // After the ninth answer the pool is full again, ready for the next cycle.
    EXPECT_EQ(ctrl().soruListTmp.size(), 9u);

    // Less than the 1/60 that one frame drains, so the battery is empty on the next frame.
    ctrl().bataryaPower = 0.01f;
    ASSERT_TRUE(runUntil([&] { return scoreboardShown(); }, 5));
    // The score is the points themselves, not a share: nine right answers make 90 and not 100.
    EXPECT_EQ(scoreText(), "90");
    EXPECT_EQ(ctrl().scoreImage->sprite, ctrl().scoreSprite[0]);
    run(3.5);
    int lit = 0;
    for (size_t i = 1; i < ctrl().stars->childCount(); ++i)
        lit +=
            ctrl().stars->child(i)->getComponent<engine::Animator>()->isInState("scoreStarsAnim");
    EXPECT_EQ(lit, 3);
}

TEST_F(SpaceRunnerTest, OnePreparedQuestionIsAskedAgainAfterItsAnswer) {
    open(1);
    play();
    GameObject* right = waitForRightPicture();
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(ctrl().dogruCevap, "red");
    touch(*right);
    EXPECT_EQ(ctrl().playerPuan, 10);
    GameObject* again = waitForRightPicture();
    // With one question the pool is empty after each answer, so this passes only if it is refilled
    // and the word just answered may be asked again.
    ASSERT_NE(again, nullptr) << "the next cycle asks it again";
    EXPECT_EQ(ctrl().dogruCevap, "red");
}

TEST_F(SpaceRunnerTest, ARightPicturePassingUncaughtComesBackOnTheNextPictureItem) {
    open();
    play();
    GameObject* right = waitForRightPicture();
    ASSERT_NE(right, nullptr);
    // A copy, so it can be compared after the controller has handled the missed picture.
    const std::string word = ctrl().dogruCevap;
    engine::Handle<GameObject> passed(right);
    // soruDeleteTetik is set when the right picture reaches the end marker untouched. It asks for
    // the word to be put on the next picture item.
    ASSERT_TRUE(runUntil([&] { return ctrl().soruDeleteTetik; }, 20))
        << "the end marker sees it go by";
    ASSERT_TRUE(passed);
    EXPECT_FALSE(passed->getComponent<engine::BoxCollider2D>()->enabled())
        << "it can no longer be touched";
    // With its box off, moving the old picture onto the character must change nothing: no points,
    // and no heart lost either.
    touch(*passed);
    EXPECT_EQ(ctrl().playerPuan, 0);
    EXPECT_EQ(ctrl().playerCan, 3);

    GameObject* back = waitForRightPicture();
    ASSERT_NE(back, nullptr);
    // A different object with the same name and picture: the word is carried over, not the item.
    EXPECT_NE(back, passed.get());
    EXPECT_EQ(back->name, word);
    EXPECT_EQ(ctrl().dogruCevap, word) << "the word stays until caught";
    // Cleared once the word is on its way again; left set, it would call for the same word on yet
    // another item.
    EXPECT_FALSE(ctrl().soruDeleteTetik);
    EXPECT_EQ(game::space_runner::itemPicture(*back)->sprite, ctrl().dogruCevapSprite);
}

TEST_F(SpaceRunnerTest, ATapOnTheFieldJumpsButNotOnPlayOrPause) {
    open();
    auto* body = player()->getComponent<engine::Rigidbody2D>();
    auto& control = *player()->getComponent<spacePlayerControl>();
    play();  // the tap on the play button
    // The same tap that starts the game could also reach the character as a jump, so both the flag
    // and the upward speed are checked.
    EXPECT_FALSE(control.isJump);
    EXPECT_LE(body->velocity().y, 0.01f);
    run(0.5);

    // Press and release are sent apart so that the flag can be read while the finger is still down
    // on the button.
    frame([&] { Input::injectPointer(1, TouchPhase::Began, screenOf(*ctrl().pauseButton)); });
    EXPECT_FALSE(control.isJump) << "the pause button is not a jump";
    frame([&] { Input::injectPointer(1, TouchPhase::Ended, screenOf(*ctrl().pauseButton)); });
    run(0.6);  // the menu's buttons come after half a second
    tap("resume");
    ASSERT_FALSE(ctrl().solMenuIsOpen);
    run(0.5);
    // Closing the menu with its button must not turn into a late jump once play goes on.
    EXPECT_FALSE(control.isJump);

    const float y0 = player()->transform().position().y;
    tapAt({900, 300});
    EXPECT_TRUE(control.isJump);
    EXPECT_TRUE(ctrl().oyunBasladiMi);
    run(0.25);
    EXPECT_GT(player()->transform().position().y, y0 + 0.5f) << "up, world units";
    // isJump stays set while in the air and falls back on landing, which is what allows the next
    // jump.
    ASSERT_TRUE(runUntil([&] { return !control.isJump; }, 3)) << "and down on the floor";
}

TEST_F(SpaceRunnerTest, ContentThatIsNotQuiteRightIsLeftOutOrReloads) {
    // Three of four questions are edited: a sound that can't be read, no picture, and a word of 34
    // letters. Only the first two are left out; the long word is kept, so the count is 4 - 2 = 2.
    open(4, [&](std::vector<Q>& qs) {
        qs[1].soundName = junk("broken.mp3");
        qs[2].imageName.reset();
        qs[3].text = "supercalifragilisticexpialidocious";
    });
    EXPECT_EQ(ctrl().questionCount(), 2u);
    EXPECT_EQ(ctrl().soruListBackup.size(), 2u);
    play();
    EXPECT_NE(waitForRightPicture(), nullptr);

    // With its only sound broken the list comes out empty, and the play button then reloads the
    // scene instead of starting a game without words.
    open(1, [&](std::vector<Q>& qs) { qs[0].soundName = junk("broken.mp3"); });
    EXPECT_EQ(ctrl().questionCount(), 0u);
    tap("playbutton");
    frames(3);
    EXPECT_EQ(scene().name(), "PGG01") << "nothing to play: the scene reloads";
    EXPECT_FALSE(ctrl().oyunBasladiMi);
}

}  // namespace
}  // namespace acttest
