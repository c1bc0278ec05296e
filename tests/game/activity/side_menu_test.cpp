// Pause and resume with the side menu, the touch outside it, the music setting and the countdown.
#include "engine/anim/animator.h"
#include "engine/ui/button.h"
#include "game/catalogue/settings_keys.h"
#include "tests/game/activity/activity_fixture.h"
#include "tests/game/activity/probe_activity.h"

namespace acttest {
namespace {

// The tests drive the menu in two ways: tap goes through the button on screen, while
// probe().pause() and resume() call the controller directly where the button itself is not what is
// tested.
class SideMenuTest : public ActivityTest {
  protected:
    void open(game::ActivityTraits traits = probeController::defaults()) {
        probeController::nextTraits = traits;
        registerProbeScene();
        catalogue({{"U", "Etkinlik", "k", "TST01", pictureQuestions(2)}});
        SceneManager::loadImmediately("TST01");
        // Long enough for the pruning at a tenth of a second, after which the play button is there
        // to tap.
        run(0.2);
    }
    GameObject& menu() { return *probe().solMenu; }
    // The music button sits one level down, under muzikYeri, so a name that is not a direct child
    // is looked up there. The name must exist in one of the two places, and for the music button
    // that depends on the setting.
    bool buttonOn(const std::string& name) {
        GameObject* b = menu().findChild(name);
        if (!b) b = menu().findChild("muzikYeri/" + name);
        return b->getComponent<engine::Button>()->enabled();
    }
    std::string menuState() { return menu().getComponent<Animator>()->currentState(); }
};

TEST_F(SideMenuTest, PauseOpensTheMenuAndFreezesTheGameHalfASecondLater) {
    open();
    // The menu opens at once, but its buttons stay off until the freeze half a second later. The
    // checks at 0.4 s and 0.6 s stand on either side of that moment.
    tap("pause");
    EXPECT_TRUE(probe().isPuause);
    EXPECT_TRUE(probe().solMenuIsOpen);
    EXPECT_TRUE(menu().child(0)->activeSelf()) << "the cover shows while open";
    EXPECT_EQ(menuState(), "solMenuOpen");
    EXPECT_FALSE(buttonOn("resume"));
    run(0.4);
    EXPECT_EQ(Time::timeScale(), 1);
    run(0.2);
    EXPECT_EQ(Time::timeScale(), 0);
    for (const char* b : {"resume", "sesAcik", "retryGame", "anaMenu"})
        EXPECT_TRUE(buttonOn(b)) << b;

    // Closing has no such delay: time runs again and the buttons are off as soon as the tap is
    // handled, although the exit animation has just begun.
    tap("resume");
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(probe().solMenuIsOpen);
    EXPECT_FALSE(probe().isPuause);
    EXPECT_FALSE(menu().child(0)->activeSelf());
    EXPECT_EQ(menuState(), "solMenuExit");
    for (const char* b : {"resume", "sesAcik", "retryGame", "anaMenu"})
        EXPECT_FALSE(buttonOn(b)) << b;
}

TEST_F(SideMenuTest, ATouchInTheRightTwoThirdsClosesTheMenuWhereTheActivityAllowsIt) {
    struct Case {
        float x;  // fraction of the screen width
        bool touchOutsideCloses;
        bool closes;
    };
    // The border is a third of the width. At 0.2 the touch is on the menu's side and closes
    // nothing; 0.5 and 0.95 are beyond it and close the menu, unless the trait forbids it as in
    // the last case.
    for (const Case c : {Case{0.2f, true, false}, Case{0.5f, true, true}, Case{0.95f, true, true},
                         Case{0.5f, false, false}}) {
        SCOPED_TRACE("x " + std::to_string(c.x) +
                     (c.touchOutsideCloses ? "" : ", no touch outside"));
        auto traits = probeController::defaults();
        traits.touchOutsideCloses = c.touchOutsideCloses;
        open(traits);
        probe().pause();
        // Past the half second, so the touch comes while the game is frozen and must work without
        // game time.
        run(0.6);
        tapAt({c.x * Screen::width(), Screen::height() / 2.0f});
        EXPECT_EQ(!probe().solMenuIsOpen, c.closes);
        EXPECT_EQ(Time::timeScale(), c.closes ? 1 : 0);
    }
}

TEST_F(SideMenuTest, TheVoiceAnswerMenuNeverFreezesTheGame) {
    auto traits = probeController::defaults();
    traits.menuFreezesGame = false;
    open(traits);
    // Half speed is neither the 0 of a freeze nor the 1 of a resume, so a write by either would
    // show.
    Time::setTimeScale(0.5f);  // whatever it was stays
    probe().pause();
    run(1);
    EXPECT_TRUE(buttonOn("resume"));
    EXPECT_EQ(Time::timeScale(), 0.5f);
    probe().resume();
    EXPECT_EQ(Time::timeScale(), 0.5f);
}

TEST_F(SideMenuTest, ClosingWithinHalfASecondLeavesTheGameRunning) {
    open();
    probe().pause();
    run(0.2);
    // Closing at 0.2 s must call off the freeze still due at 0.5 s. Otherwise the game would stop
    // with the menu closed, and no button would be on to start it again.
    probe().resume();
    run(1);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(buttonOn("anaMenu"));
}

TEST_F(SideMenuTest, AfterTheEndResumeLeavesTheMenuOpenAndTheGameFrozen) {
    open();
    probe().endGame();
    probe().pause();
    run(0.6);
    // Once the activity has ended, resume does nothing: the menu, its cover and the freeze all
    // stay as they were.
    probe().resume();
    EXPECT_TRUE(probe().solMenuIsOpen);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(menu().child(0)->activeSelf());
}

TEST_F(SideMenuTest, TheStoredMusicSettingAppliesAtStart) {
    // The setting is stored before the scene opens, because it is applied at scene start. It
    // decides whether the music plays, the name of the button and its icon.
    Settings::instance().setString(game::settingsKey::kq4Ses, "sesAcik");
    open();
    EXPECT_TRUE(probe().temeAS->isPlaying());
    EXPECT_TRUE(probe().temeAS->loop());
    EXPECT_TRUE(scene().find("sesAcik"));

    Settings::instance().setString(game::settingsKey::kq4Ses, "sesKapat");
    open();
    EXPECT_FALSE(probe().temeAS->isPlaying());
    EXPECT_TRUE(scene().find("sesKapat"));
    EXPECT_FALSE(scene().find("sesAcik"));
    auto* icon = probe().sesKontrolButton->findChild("icon")->getComponent<engine::Image>();
    EXPECT_EQ(icon->sprite->name, "musicOff");
}

// The button's name follows the setting; it must slide with the menu under either name.
TEST_F(SideMenuTest, TheMusicButtonSlidesWithTheMenuAndTogglesUnderEitherName) {
    // Each round toggles twice, first to other and back, so both names are tapped and both are
    // seen sliding in and out, whichever the scene was built with.
    for (std::string first : {"sesAcik", "sesKapat"}) {
        SCOPED_TRACE(first);
        const std::string other = first == "sesAcik" ? "sesKapat" : "sesAcik";
        Settings::instance().setString(game::settingsKey::kq4Ses, first);
        open();
        tap("pause");
        run(0.6);
        // A button that is not found counts as off screen. Only x is tested, as the menu slides
        // sideways.
        auto onScreen = [&](const std::string& name) {
            GameObject* b = scene().find(name);
            if (!b) return false;
            Vec2 p = screenOf(*b);
            return p.x > 0 && p.x < Screen::width();
        };
        EXPECT_TRUE(onScreen(first)) << "slid in";
        tap(first);
        EXPECT_EQ(Settings::instance().getString(game::settingsKey::kq4Ses), other);
        tap("resume");
        run(0.5);
        EXPECT_FALSE(onScreen(other)) << "left on the board after the toggle";
        tap("pause");
        run(0.6);
        ASSERT_TRUE(onScreen(other));
        tap(other);
        EXPECT_EQ(Settings::instance().getString(game::settingsKey::kq4Ses), first);
        tap("resume");  // the frozen game time would carry into the next case
    }
}

TEST_F(SideMenuTest, TheBackKeyOpensAndClosesTheMenuAndGoesHomeAfterTheEnd) {
    SceneManager::registerScene("menu", [](Scene& s) { s.createObject("menuMarker"); });
    open();
    // Press and release go into separate frames, so that each call is a new key press and not one
    // key held down.
    auto back = [&] {
        frame([] { Input::injectKey("Escape", true); });
        frame([] { Input::injectKey("Escape", false); });
    };
    back();
    EXPECT_TRUE(probe().solMenuIsOpen);
    // By now the game is frozen, so the second press also shows that the key is handled while game
    // time stands still.
    run(0.6);
    back();
    EXPECT_FALSE(probe().solMenuIsOpen);
    EXPECT_EQ(Time::timeScale(), 1);
    probe().endGame();
    ASSERT_TRUE(runUntil([&] { return scene().find("scoreboard") != nullptr; }, 10));
    back();  // nothing is left to pause: home
    run(0.1);
    EXPECT_EQ(SceneManager::activeName(), "menu");
}

TEST_F(SideMenuTest, ThePauseButtonGoesAtTheEnd) {
    open();
    ASSERT_TRUE(probe().pauseButton);
    EXPECT_TRUE(probe().pauseButton->activeInHierarchy());
    probe().endGame();
    // The object outlives the end: it is only inactive, which is why the controller's reference
    // can still be asked.
    run(0.1);
    EXPECT_FALSE(probe().pauseButton->activeInHierarchy());
}

TEST_F(SideMenuTest, MusicTurnedOnInTheMenuStartsOnlyWhenTheMenuCloses) {
    Settings::instance().setString(game::settingsKey::kq4Ses, "sesKapat");
    open();
    probe().temeSesActive = false;  // as after turning it off in an earlier visit of the menu
    tap("pause");
    run(0.6);
    // The toggle changes the setting, the button's name and temeSesActive, but does not start the
    // music; resume does that, going by the flag.
    tap("sesKapat");
    EXPECT_EQ(Settings::instance().getString(game::settingsKey::kq4Ses), "sesAcik");
    EXPECT_EQ(probe().sesKontrolButton->name, "sesAcik");
    EXPECT_TRUE(probe().temeSesActive);
    EXPECT_FALSE(probe().temeAS->isPlaying());
    tap("resume");
    EXPECT_TRUE(probe().temeAS->isPlaying());
    run(0.5);  // the menu slides away from over the pause button

    tap("pause");
    EXPECT_FALSE(probe().temeAS->isPlaying()) << "paused with the game";
    run(0.6);
    // The music is already paused here, so turning it off shows only in the resume that follows,
    // which must leave it silent.
    tap("sesAcik");
    EXPECT_EQ(Settings::instance().getString(game::settingsKey::kq4Ses), "sesKapat");
    tap("resume");
    EXPECT_FALSE(probe().temeAS->isPlaying());
}

TEST_F(SideMenuTest, MainMenuAndRetryUnfreezeAndLeave) {
    SceneManager::registerScene("menu", [](Scene& s) { s.createObject("menuMarker"); });
    open();
    probe().pause();
    run(0.6);
    tap("anaMenu");
    EXPECT_EQ(SceneManager::activeName(), "menu");
    // The time scale is global and not part of a scene, so without this the next scene would start
    // frozen.
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(SideMenuTest, CountdownEndsTheActivityOrTheQuestionAndStandsStillWhereAsked) {
    auto traits = probeController::defaults();
    traits.countdown = game::Countdown::PerActivity;
    traits.countdownHoldsInMenu = true;
    open(traits);
    // Set before the tap, because playEntry copies maxTime into currentTime when play starts. The
    // text shows whole seconds with the fraction dropped: 2.5 reads "2", and about 1.5 a second
    // later reads "1".
    probe().maxTime = 2.5f;
    tap("playbutton");
    EXPECT_EQ(scene().find("sureText")->getComponent<engine::Text>()->text(), "2");
    run(1.0);
    EXPECT_EQ(scene().find("sureText")->getComponent<engine::Text>()->text(), "1");
    probe().pause();
    run(3);
    EXPECT_FALSE(probe().oyunBitti) << "held while the menu is open";
    probe().resume();
    // About 1.5 s were left at the pause and the three seconds in the menu took nothing from them,
    // so 1.6 s is just enough to run out.
    run(1.6);
    EXPECT_TRUE(probe().oyunBitti);
    EXPECT_TRUE(probe().oyunBasladiMi);
    EXPECT_TRUE(scene().find("sureDoldu")) << "the time-out is said before the score";
    run(1.6);
    EXPECT_TRUE(scene().find("scoreboard"));

    traits.countdown = game::Countdown::PerQuestion;
    traits.countdownHoldsInMenu = false;
    open(traits);
    probe().maxTime = 1;
    tap("playbutton");
    // The probe refills currentTime each time a question runs out, so 2.1 s with one-second
    // questions gives two time-outs, and the activity goes on.
    run(2.1);
    EXPECT_EQ(probe().questionTimeUps, 2);
    EXPECT_FALSE(probe().oyunBitti);
}

}  // namespace
}  // namespace acttest
