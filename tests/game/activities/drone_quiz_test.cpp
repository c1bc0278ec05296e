// The drone quiz in its real scene: preparation, the pace of questions, the distractor pool, right
// and wrong taps, escapes through the exit trigger with their cool-down, and the end.
#include <map>
#include <set>

#include "engine/anim/animator.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/activities/drone_quiz/controller.h"
#include "game/activities/drone_quiz/drone.h"
#include "game/activities/kinds.h"
#include "game/catalogue/settings_keys.h"
#include "tests/game/activity/activity_fixture.h"

namespace acttest {
namespace {

// Fixture that plays the drone quiz from outside, through taps, game time and the controller's
// public fields. A test calls play(), then waitLaunch(), and only then asks for drones: the drone
// helpers read the launch in play and find nothing before it.
class DroneQuizTest : public ActivityTest {
  protected:
    // The tutorial setting is 1 here, meaning already seen, so drones fly soon after play. Tests
    // of a first visit set it back to 0 before they open the scene.
    void SetUp() override {
        ActivityTest::SetUp();
        game::registerActivityKinds();
        Settings::instance().setInt(game::settingsKey::tutorialDrone, 1);
    }
    std::vector<Q> questions(int n) { return numbered(n); }
    // The catalogue has to hold the questions before the scene loads. The short run then lets the
    // scene start up before a test reads the controller or taps.
    void open(std::vector<Q> qs) {
        catalogue({{"Hayvanlar", "Drone Avı", "drone", "DQQ01", std::move(qs)}});
        SceneManager::loadImmediately("DQQ01");
        run(0.2);
    }
    // Looked up again on each call, because open() replaces the scene and a reference kept from
    // before would dangle. Both lookups are dereferenced unchecked, so the quiz scene must be
    // loaded.
    game::drone_quiz::gameManager& ctrl() {
        return *scene().find("gameController")->getComponent<game::drone_quiz::gameManager>();
    }
    /// Opens with `n` questions and presses play.
    void play(int n) {
        open(questions(n));
        tap("playbutton");
    }
    // All three conditions are needed to tell a fresh launch from a finished question. After a
    // right tap, for example, dronlar is down to 2, soruListTMP is empty and cevaplandiMi is true,
    // so waitLaunch() waits for the next question.
    bool launched() {
        return ctrl().dronlar.size() == 3 && ctrl().soruListTMP.size() == 1 && !ctrl().cevaplandiMi;
    }
    /// Waits for the next launch; the game seconds it took.
    double waitLaunch(double maxSec = 10) {
        // Game time, not wall time. A timeout is reported by the EXPECT but does not stop the
        // test, and the value returned is then roughly maxSec.
        const double t0 = Time::time();
        EXPECT_TRUE(runUntil([&] { return launched(); }, maxSec));
        return Time::time() - t0;
    }
    // Plain pointers, valid only while the drones exist. Take a new list after each launch, and
    // keep a Handle for a drone that has to be watched past its removal.
    std::vector<GameObject*> drones() {
        std::vector<GameObject*> out;
        for (auto& h : ctrl().dronlar) out.push_back(h.get());
        return out;
    }
    engine::Image& picture(GameObject& d) { return *game::drone_quiz::dronePicture(d); }
    // The right drone is the one showing the very sprite object of the asked question's Cevap. It
    // needs a question in soruListTMP, which a right tap empties, so call it before tapping.
    GameObject* rightDrone() {
        for (GameObject* d : drones())
            if (picture(*d).sprite == ctrl().soruListTMP.front()->Cevap) return d;
        return nullptr;
    }
    // Two drones are wrong at launch; this gives the first of them in dronlar order.
    GameObject* wrongDrone() {
        for (GameObject* d : drones())
            if (picture(*d).sprite != ctrl().soruListTMP.front()->Cevap) return d;
        return nullptr;
    }
    // Leaves a margin of 120 pixels at the top and bottom: on a screen 720 high, y must lie
    // between 120 and 600. Drones start below the view, where a tap could not reach them.
    bool onScreen(GameObject& d) {
        const Vec2 p = screenOf(d);
        return p.y > 120 && p.y < Screen::height() - 120;
    }
    /// Taps `d` once it has risen into view.
    void tapDrone(GameObject* d) {
        ASSERT_TRUE(d);
        // The wait also ends when the drone is destroyed. The handle then tests false and the next
        // assertion fails cleanly, instead of the tap using a dead pointer. A failed ASSERT leaves
        // only this helper, not the calling test.
        Handle<GameObject> h(d);
        ASSERT_TRUE(runUntil([&] { return !h || onScreen(*h); }, 8));
        ASSERT_TRUE(h);
        tap(*h);
    }
    bool lifting(GameObject& d) {
        return d.getComponent<game::drone_quiz::targetMovement>()->isMove;
    }
    // A drone whose Button has been removed counts as not tappable, just like one whose Button is
    // disabled.
    bool tappable(GameObject& d) {
        auto* b = d.getComponent<engine::Button>();
        return b && b->enabled() && b->interactable();
    }
    // Hearts go from the highest number down: with two lives left, lc2 is gone and lc1 can still
    // be found.
    bool heartShown(const char* name) { return scene().find(name) != nullptr; }
    static constexpr Color kTint{0, 1, 0, 100.0f / 255.0f};
};

// Six questions go in and three stay: one lacks a sound, one lacks a picture, and one has an image
// file that holds junk. The scene's address shows whether play went ahead or reloaded, since the
// scene name is the same either way.
TEST_F(DroneQuizTest, QuestionsNeedPictureAndSoundAndPlayNeedsThree) {
    std::vector<Q> qs = questions(3);
    qs.push_back({"silent", png("silent.png"), std::nullopt});
    qs.push_back({"blind", std::nullopt, mp3("blind.mp3")});
    qs.push_back({"broken", junk("broken.png"), mp3("broken.mp3")});
    open(qs);
    EXPECT_EQ(ctrl().soruList.size(), 3u);
    EXPECT_EQ(ctrl().soruSayisi, 3);
    EXPECT_EQ(ctrl().nbrofqs, 3);
    // The expected text writes its accents as combining marks after plain letters, and the
    // comparison is byte for byte, so precomposed letters would not match. The literal is split
    // because the "a" that follows would otherwise be read as another hex digit of the escape.
    EXPECT_EQ(ctrl().yonergeText->text(),
              "Duydug\xCC\x86unuz kelimeyi is\xCC\xA7"
              "aretleyiniz.");
    Scene* before = &scene();
    tap("playbutton");
    EXPECT_EQ(&scene(), before);
    EXPECT_EQ(ctrl().otherSprites.size(), 3u);

    Settings::instance().setInt(game::settingsKey::tutorialDrone, 0);
    open(questions(2));
    EXPECT_EQ(ctrl().yonergeText->text(), "") << "no instruction before the tutorial has been seen";
    before = &scene();
    tap("playbutton");
    EXPECT_NE(&scene(), before) << "two questions reload the scene";
    EXPECT_EQ(SceneManager::activeName(), "DQQ01");
}

// On a first visit no drone flies, so none escapes with a heart, until the tutorial has been
// heard or skipped.
TEST_F(DroneQuizTest, TheFirstDronesWaitForTheTutorial) {
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped" : "heard");
        // Reset in each round, because finishing or skipping the tutorial leaves the setting at 1.
        Settings::instance().setInt(game::settingsKey::tutorialDrone, 0);
        play(5);
        run(8);
        EXPECT_TRUE(ctrl().dronlar.empty()) << "drones while the tutorial explains";
        EXPECT_EQ(ctrl().lifeCounter, 3);
        if (skip) tap("tutorialGec");
        // After a skip the launch must come within 3 s; otherwise the whole tutorial is played out
        // first, hence the long limit.
        EXPECT_TRUE(runUntil([&] { return launched(); }, skip ? 3 : 120));
        EXPECT_EQ(Settings::instance().getInt(game::settingsKey::tutorialDrone), 1);
    }
}

TEST_F(DroneQuizTest, DronesRiseFromTheSpawnPointsUnderTheCanvasOneSecondAfterPlay) {
    play(5);
    run(0.1);
    EXPECT_FALSE(scene().find("playcanvas"));
    run(0.2);
    EXPECT_TRUE(scene().find("playcanvas")) << "the play HUD comes 0.2 s after play";
    EXPECT_TRUE(ctrl().dronlar.empty());
    // 0.3 s have already run since the tap, so 0.7 s more makes one second after play.
    EXPECT_NEAR(waitLaunch(), 0.7, 0.05);
    // The launch takes the asked question out of soruList, leaving 4 of the 5.
    EXPECT_EQ(ctrl().soruList.size(), 4u);
    GameObject* canvas = scene().findWithTag("Canvas");
    const char* spawns[] = {"spawnPoint1", "spawnPoint2", "spawnPoint3"};
    std::vector<float> y0;
    for (int i = 0; i < 3; ++i) {
        GameObject& d = *drones()[size_t(i)];
        EXPECT_EQ(d.parent(), canvas);
        EXPECT_NEAR(d.transform().localPosition.x,
                    scene().find(spawns[i])->transform().localPosition.x, 1);
        y0.push_back(d.transform().position().y);
    }
    // Drones climb 1.5 world units per second of game time.
    run(1.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(drones()[size_t(i)]->transform().position().y - y0[size_t(i)], 1.5f, 0.1f);

    // The aiming mark follows the pointer.
    const Vec2 px{Screen::width() * 0.3f, Screen::height() * 0.4f};
    frame([&] { Input::injectPointer(1, TouchPhase::Began, px); });
    const Vec3 want = Camera::main(scene()).screenToWorld(px);
    const Vec3 got = scene().find("crosshair")->transform().position();
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
}

TEST_F(DroneQuizTest, DistractorsNeverTakeThePoolsLastPictureAndRepeatOnlyBelowFive) {
    play(3);
    waitLaunch();
    auto& gm = ctrl();
    // The sizes lie on both sides of five, where repeats stop. Each round draws two distractors
    // from a hand-made pool of blank sprites, told apart by address alone.
    for (int n : {3, 4, 5, 8}) {
        SCOPED_TRACE(std::to_string(n) + " pictures");
        std::vector<engine::SpritePtr> pool;
        gm.otherSprites.clear();
        for (int i = 0; i < n; ++i) {
            pool.push_back(std::make_shared<engine::Sprite>());
            gm.otherSprites.push_back({pool.back(), true});
        }
        std::map<engine::Sprite*, int> seen;
        bool repeated = false;
        for (int round = 0; round < 200; ++round) {
            // Alternating between the first two pictures lets each of them be drawn in the rounds
            // where the other is the right one. With a fixed right picture, the count of pictures
            // seen would fall one short.
            gm.correctSprite =
                pool[size_t(round % 2)];  // the right picture among the drawable ones
            gm.clearOtherSprites();
            // Set after clearOtherSprites() and before the draws, so the right picture is out of
            // the pool for both getItem() calls.
            gm.otherSprites[size_t(round % 2)].available = false;
            auto a = gm.getItem();
            auto b = gm.getItem();
            for (auto* s : {a._sprite.get(), b._sprite.get()}) {
                ++seen[s];
                EXPECT_NE(s, pool.back().get());
                EXPECT_NE(s, gm.correctSprite.get());
            }
            repeated = repeated || a._sprite == b._sprite;
        }
        // With 3 pictures, the last and the right one are out, so both draws must give the single
        // one left. With 5, three are left and the two draws must differ.
        EXPECT_EQ(repeated, n < 5);
        EXPECT_EQ(seen.size(), size_t(n - 1)) << "every picture but the last is drawn";
    }
}

TEST_F(DroneQuizTest, EveryLaunchShowsTheRightPictureOnceAndFiveOrMoreShowThreeDifferent) {
    for (int n : {3, 6}) {
        SCOPED_TRACE(std::to_string(n) + " questions");
        std::set<int> rightAt;
        // Two activities' worth of questions, answered right every time.
        for (int pass = 0; pass < 2; ++pass) {
            play(n);
            for (int q = 0; q < n; ++q) {
                // The limit has to exceed the 8.1 s that pass between a right tap and the next
                // launch.
                waitLaunch(10);
                std::set<engine::Sprite*> shown;
                int right = 0;
                for (int i = 0; i < 3; ++i) {
                    engine::Sprite* s = picture(*drones()[size_t(i)]).sprite.get();
                    shown.insert(s);
                    if (s == ctrl().correctSprite.get()) {
                        ++right;
                        rightAt.insert(i);
                    }
                }
                EXPECT_EQ(right, 1);
                // Below five pictures the two distractors may be the same, so three different
                // sprites are demanded only from five up.
                if (n >= 5) {
                    EXPECT_EQ(shown.size(), 3u);
                }
                if (n == 3) {
                    // The last pool picture only ever flies as the right answer.
                    for (GameObject* d : drones()) {
                        if (picture(*d).sprite != ctrl().correctSprite) {
                            EXPECT_NE(picture(*d).sprite, ctrl().otherSprites.back()._sprite);
                        }
                    }
                }
                tapDrone(rightDrone());
            }
            ASSERT_TRUE(runUntil([&] { return ctrl().oyunBitti; }, 3));
            EXPECT_EQ(ctrl().score, 100);
        }
        if (n >= 5) {
            // Positions are gathered over both passes, twelve launches for six questions, so that
            // each of the three has its chance to carry the right picture.
            EXPECT_EQ(rightAt.size(), 3u) << "each drone position carries the right picture";
        }
    }
}

// Follows one right answer through its timed steps: the tapped drone leaves dronlar at once but
// keeps flying, the other two drop, and the next launch waits for the pause to end. Handles are
// used for the drones because the test outlives them.
TEST_F(DroneQuizTest,
       ARightTapScoresTintsAndDropsTheOthersThenTheNextComesAfterEightPointOneSeconds) {
    play(5);
    waitLaunch();
    GameObject* right = rightDrone();
    std::vector<Handle<GameObject>> others;
    for (GameObject* d : drones())
        if (d != right) others.emplace_back(d);
    Handle<GameObject> rightH(right);
    tapDrone(right);
    const double tappedAt = Time::time();
    EXPECT_EQ(ctrl().dogruSayisi, 1);
    EXPECT_TRUE(ctrl().cevaplandiMi);
    EXPECT_TRUE(ctrl().soruListTMP.empty());
    EXPECT_EQ(picture(*right).color, kTint);
    EXPECT_FALSE(right->getComponent<engine::Button>()->enabled());
    // With the button disabled and its handlers gone, a second tap on the same drone cannot score
    // again.
    EXPECT_EQ(right->getComponent<engine::Button>()->onClick.count(), 0u);
    EXPECT_EQ(ctrl().dronlar.size(), 2u);
    EXPECT_TRUE(scene().find("confetiFX"));
    run(0.15);
    for (auto& o : others) {
        EXPECT_FALSE(lifting(*o));
        EXPECT_FALSE(tappable(*o));
    }
    // One puff for each of the two dropped drones, none for the right one.
    EXPECT_EQ(scene().findAll("poofFX").size(), 2u);
    EXPECT_TRUE(lifting(*right)) << "the right drone flies on";
    waitLaunch(10);
    EXPECT_NEAR(Time::time() - tappedAt, 8.1, 0.05);
    EXPECT_FALSE(others[0]) << "the dropped drones were removed after 5 s";
    run(0.2);
    EXPECT_FALSE(rightH) << "the right drone was removed after 8 s";
}

// A wrong tap ends the question for all three drones, but only the wrong ones stop. The right
// drone is tinted and flies on, no longer tappable, so the pupil sees the answer without being
// able to score with it.
TEST_F(DroneQuizTest, AWrongTapCostsAHeartStopsTheWrongDronesAndLocksTheRightOne) {
    play(5);
    waitLaunch();
    GameObject* wrong = wrongDrone();
    GameObject* right = rightDrone();
    GameObject* other = nullptr;
    for (GameObject* d : drones())
        if (d != wrong && d != right) other = d;
    tapDrone(wrong);
    const double tappedAt = Time::time();
    EXPECT_EQ(ctrl().lifeCounter, 2);
    EXPECT_FALSE(heartShown("lc2"));
    EXPECT_TRUE(heartShown("lc1"));
    EXPECT_TRUE(scene().find("kalpExpFx"));
    EXPECT_TRUE(scene().find("wrongFX"));
    EXPECT_EQ(scene().find("wrongFX")->transform().localScale.x, 2);
    EXPECT_FALSE(lifting(*wrong));
    EXPECT_FALSE(lifting(*other));
    EXPECT_TRUE(lifting(*right));
    EXPECT_EQ(picture(*right).color, kTint);
    EXPECT_NE(picture(*other).color, kTint);
    for (GameObject* d : {wrong, right, other}) EXPECT_FALSE(tappable(*d));
    // Reads the fill colour of the card behind a drone's picture. Green must lead both red and
    // blue by more than 0.1 to count, so the check does not depend on an exact shade.
    auto card = [](GameObject& d) {
        return d.findChild("resimTasiyici/kart")->getComponent<engine::Image>()->panel.fill;
    };
    const engine::Color rc = card(*right), oc = card(*other);
    EXPECT_TRUE(rc.g > rc.r + 0.1f && rc.g > rc.b + 0.1f) << "the right drone's card is green";
    EXPECT_FALSE(oc.g > oc.r + 0.1f && oc.g > oc.b + 0.1f);

    tap(*right);  // too late: the question is over
    EXPECT_EQ(ctrl().dogruSayisi, 0);
    EXPECT_EQ(ctrl().lifeCounter, 2);
    run(5.1);
    EXPECT_FALSE(wrong->getComponent<engine::Button>()) << "its click handler is gone after 5 s";
    waitLaunch(3);
    // Shorter than the 8.1 s after a right answer. Some 5.1 s have already passed here, so the
    // wait above needs only about 1.9 s more.
    EXPECT_NEAR(Time::time() - tappedAt, 7.0, 0.05);
}

TEST_F(DroneQuizTest, ThreeWrongTapsEndWithTheScoreOfTheRightOnes) {
    // The score is the share of right answers among all questions, not among those asked: 4 right
    // of 10 give 40 although only 7 were asked, and 2 of 5 give 40 as well.
    struct Case {
        int questions, right;
        int score;
        const char* grade;
        int stars;
    };
    // 3 questions, 3 wrong: the last heart goes on the last question.
    for (const Case c :
         {Case{10, 4, 40, "thumbs-up-default", 1}, Case{3, 0, 0, "thumbs-up-default", 0},
          Case{5, 2, 40, "thumbs-up-default", 1}}) {
        SCOPED_TRACE(std::to_string(c.questions) + " questions, " + std::to_string(c.right) +
                     " right");
        play(c.questions);
        for (int i = 0; i < c.right; ++i) {
            waitLaunch();
            tapDrone(rightDrone());
        }
        for (int i = 0; i < 3; ++i) {
            waitLaunch();
            tapDrone(wrongDrone());
        }
        EXPECT_TRUE(ctrl().oyunBitti);
        EXPECT_TRUE(ctrl().oyunBittii);
        EXPECT_EQ(ctrl().score, c.score);
        EXPECT_TRUE(scene().find("scoreboard"));
        EXPECT_EQ(scene().find("scoreText")->getComponent<engine::Text>()->text(),
                  std::to_string(c.score));
        EXPECT_EQ(scene().find("scoreImage")->getComponent<engine::Image>()->sprite->name, c.grade);
        for (const char* h : {"lc0", "lc1", "lc2"}) EXPECT_FALSE(heartShown(h));
        run(0.2);
        // In the cases with 3 and 5 questions, the last heart and the last question go with the
        // same tap. Had both reasons ended the game separately, there would be more confetti than
        // this.
        EXPECT_EQ(scene().findAll("confetiFX").size(), 2u) << "the end came once";
        run(4);
        // Counting starts at child 1, so child 0 of stars is left out. A star counts as lit when
        // its animator has reached scoreStarsAnim, which is why 4 s are run first.
        int lit = 0;
        for (size_t i = 1; i < ctrl().stars->childCount(); ++i)
            lit += ctrl().stars->child(i)->getComponent<Animator>()->isInState("scoreStarsAnim");
        EXPECT_EQ(lit, c.stars);
        EXPECT_TRUE(ctrl().dronlar.size() <= 2u);
    }
}

TEST_F(DroneQuizTest, TheThirdCountedEscapeCostsAHeartAndEscapesWithinTwoSecondsDoNotCount) {
    play(5);
    waitLaunch();
    // All three fly out, one after another, each after the previous one's cool-down.
    ASSERT_TRUE(runUntil([&] { return ctrl().lifeCounter == 2; }, 20));
    const double lostAt = Time::time();
    EXPECT_FALSE(heartShown("lc2"));
    // The third counted escape is turned into a lost heart and the count starts again from 0.
    EXPECT_EQ(ctrl().cevaplanmadiSayac, 0);
    run(0.15);
    for (GameObject* d : drones()) EXPECT_FALSE(lifting(*d));
    waitLaunch(10);
    EXPECT_NEAR(Time::time() - lostAt, 8.1, 0.05);

    // Two drones reaching the exit together count once, and a third a second later not at all.
    const float exitY =
        scene().find("tetikDelete")->getComponent<engine::BoxCollider2D>()->bounds().y;
    // Puts a drone half a unit above the lower edge of the exit's bounds, keeping its x. Game time
    // must run afterwards for the trigger to notice it.
    auto into = [&](GameObject* d) {
        d->transform().setPosition({d->transform().position().x, exitY + 0.5f, 0});
    };
    into(drones()[0]);
    into(drones()[1]);
    run(0.1);
    EXPECT_EQ(ctrl().cevaplanmadiSayac, 1);
    run(1.0);
    // About 1.1 s after the counted pair, so still inside the two-second cool-down.
    into(drones()[2]);
    run(0.1);
    EXPECT_EQ(ctrl().cevaplanmadiSayac, 1);
    EXPECT_EQ(ctrl().lifeCounter, 2);
}

// Nothing is tapped, so each question costs one heart through its escapes. Three questions use up
// the three hearts, which leaves one of the four in soruList and a score of 0.
TEST_F(DroneQuizTest, HeartsLostToEscapesEndTheActivity) {
    play(4);
    ASSERT_TRUE(runUntil([&] { return ctrl().oyunBitti; }, 80));
    EXPECT_EQ(ctrl().lifeCounter, 0);
    EXPECT_EQ(ctrl().score, 0);
    EXPECT_TRUE(scene().find("scoreboard"));
    EXPECT_EQ(ctrl().soruList.size(), 1u) << "the fourth question was never asked";
}

}  // namespace
// Depends on the tutorial setting from SetUp: the instruction belongs to pupils who have already
// seen the tutorial. The 0.5 s run covers the 0.2 s until the play HUD appears.
TEST_F(DroneQuizTest, TheInstructionIsHeardWhenThePlayHudComesUp) {
    open(questions(3));
    ASSERT_NE(ctrl().yonergeAS->clip(), nullptr) << "the instruction has a voice";
    tap("playbutton");
    run(0.5);
    EXPECT_TRUE(ctrl().yonergeAS->isPlaying());
}

// After a wrong tap the right drone rises on; when it flies out during the next question it
// must not count against that question.
TEST_F(DroneQuizTest, ADroneFlyingOutLateCountsOnlyAgainstItsOwnQuestion) {
    play(5);
    waitLaunch();
    Handle<GameObject> right(rightDrone());
    tapDrone(wrongDrone());
    ASSERT_EQ(ctrl().lifeCounter, 2);
    // The next launch comes 7 s after the wrong tap, while the first question's right drone is
    // still in the air, so drones of two questions fly at once.
    waitLaunch(8);
    ASSERT_TRUE(right) << "the first question's right drone is still flying";
    ASSERT_TRUE(lifting(*right));
    const float exitY =
        scene().find("tetikDelete")->getComponent<engine::BoxCollider2D>()->bounds().y;
    right->transform().setPosition({right->transform().position().x, exitY + 0.5f, 0});
    run(0.1);
    EXPECT_EQ(ctrl().cevaplanmadiSayac, 0);
    // coolDonwn is static and so shared by all drones. If the late drone set it, real escapes of
    // the new question would go uncounted for two seconds.
    EXPECT_FALSE(game::drone_quiz::targetMovement::coolDonwn)
        << "nor hold back the escapes of the drones now in play";

    // The new question's own drones still count.
    for (GameObject* d : drones())
        d->transform().setPosition({d->transform().position().x, exitY + 0.5f, 0});
    // All three arrive together and share one cool-down, so they count as one escape; a single
    // escape costs no heart.
    run(0.1);
    EXPECT_EQ(ctrl().cevaplanmadiSayac, 1);
    EXPECT_EQ(ctrl().lifeCounter, 2);
}

// The information panel and the side menu both hold the game; whichever order they are opened
// and closed in, the pupil gets back to play.
TEST_F(DroneQuizTest, TheBackKeyClosesTheInformationPanelBeforeAnythingElse) {
    play(5);
    waitLaunch();
    tap("open");
    ASSERT_TRUE(scene().find("infoPanel"));
    ASSERT_EQ(Time::timeScale(), 0);
    // Press and release go into separate frames, so the key is seen going down and then up, even
    // though game time stands still.
    frame([] { Input::injectKey("Escape", true); });
    frame([] { Input::injectKey("Escape", false); });
    EXPECT_FALSE(scene().find("infoPanel"));
    EXPECT_FALSE(ctrl().solMenuIsOpen) << "the panel closes; the menu does not open";
    EXPECT_EQ(Time::timeScale(), 1) << "its hold goes with it";
}

TEST_F(DroneQuizTest, TheInformationPanelAndTheSideMenuHoldTheGameTogetherAndLetGo) {
    play(5);
    waitLaunch();
    tap("open");
    ASSERT_EQ(Time::timeScale(), 0) << "the information panel holds the game";
    tap("pause");
    // Game time is already held at 0 by the panel, so this wait is in real time. It gives the side
    // menu time to switch on its buttons, which takes half a second.
    runRealtime(1.0);
    auto* resume = scene().find("resume")->getComponent<engine::Button>();
    EXPECT_TRUE(resume->enabled()) << "the side menu's buttons work on a held game";
    tap("resume");
    EXPECT_FALSE(ctrl().solMenuIsOpen);
    // Each opener has its own hold. Closing the menu releases only the menu's, and time moves
    // again only when the panel has let go too.
    EXPECT_EQ(Time::timeScale(), 0) << "the information panel still holds it";
    tap("close");
    EXPECT_EQ(Time::timeScale(), 1);

    // The other order: the menu first, then the panel once the menu is closed.
    run(1.0);  // the menu slides out
    tap("pause");
    // The side menu freezes the game half a second after the tap, so 0.6 s are run before the time
    // scale is checked.
    run(0.6);
    ASSERT_EQ(Time::timeScale(), 0);
    tap("resume");
    tap("open");
    tap("close");
    EXPECT_EQ(Time::timeScale(), 1);
    // The clock itself is measured as well as the scale: half a second of running must move game
    // time by more than 0.4 s.
    const double t0 = Time::time();
    run(0.5);
    EXPECT_GT(Time::time(), t0 + 0.4) << "play goes on";
}

}  // namespace acttest
