// The space word activity in its real scene: preparation, the two word buttons and the
// distractor pool, right and wrong answers knocking out the bridge's supports, the timeout, the
// walk across the bridge and the end.
#include <set>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/activities/kinds.h"
#include "game/activities/space_word/character.h"
#include "game/activities/space_word/controller.h"
#include "game/catalogue/settings_keys.h"
#include "tests/game/activity/activity_fixture.h"

namespace acttest {
namespace {

using game::space_word::platform3charCont;
using game::space_word::spaceWordController;

// The helpers look the controller up by name on each call, because opening or reloading the scene
// replaces it. A reference taken from ctrl() holds only until the next open() or play(), which is
// why tests that play several rounds take it anew in each.
class SpaceWordTest : public ActivityTest {
  protected:
    // The setting of 1 marks the tutorial as seen, so the first word isn't held back by it. It has
    // to be in place before a scene loads; the tutorial test overwrites it with 0 before it calls
    // play().
    void SetUp() override {
        ActivityTest::SetUp();
        game::registerActivityKinds();
        Settings::instance().setInt(game::settingsKey::spaceWordTutorial, 1);
    }
    /// Questions with a sound and a text each (no picture: this activity needs none).
    // Words with their sounds only: this kind shows no pictures.
    std::vector<Q> words(int n) { return numbered(n, "w", false); }
    // The catalogue has to hold the questions before the scene loads, since the controller builds
    // its word list from it. The 0.2 s afterwards lets that preparation finish, so tests can read
    // the lists straight away.
    void open(std::vector<Q> qs) {
        catalogue({{"Renkler", "Uzay Köprüsü", "kopru", "SWR01", std::move(qs)}});
        SceneManager::loadImmediately("SWR01");
        run(0.2);
    }
    // Returns as soon as the play button is tapped, about a second before the first word. Callers
    // go through waitAsking() or answer() before they look for buttons.
    void play(std::vector<Q> qs) {
        open(std::move(qs));
        tap("playbutton");
    }
    spaceWordController& ctrl() {
        return *scene().find("spaceWordController")->getComponent<spaceWordController>();
    }
    /// Waits until a word's buttons are up; the game seconds it took.
    double waitAsking(double maxSec = 5) {
        // The fixed 0.35 s of pop-in is taken off again, so the result is the pause alone: a word
        // that comes 1 s after the last gives about 1.0, and one already up gives about 0.
        const double t0 = Time::time();
        EXPECT_TRUE(runUntil([&] { return ctrl().asking(); }, maxSec));
        run(0.35);  // the buttons pop in
        return Time::time() - t0 - 0.35;
    }
    // An answered button can still hang under its parent for a while, so inactive and destroyed
    // children are left out. The order is that of the children, which the tests rely on when they
    // compare positions or pick by index.
    std::vector<GameObject*> buttons() {
        std::vector<GameObject*> out;
        GameObject* parent = ctrl().itemParent.get();
        for (size_t i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->activeSelf() && !parent->child(i)->isDestroyed())
                out.push_back(parent->child(i));
        return out;
    }
    // A button is named after its word, so right and wrong are told apart by comparing names with
    // the current answer. If both buttons carry the same text, button(false) finds none and
    // returns null, so such a test must pick by index.
    GameObject* button(bool right) {
        for (GameObject* b : buttons())
            if ((b->name == ctrl().dogruCevap) == right) return b;
        return nullptr;
    }
    /// Answers the next word, rightly or wrongly, by a tap.
    void answer(bool right) {
        // A failed ASSERT_TRUE here leaves only this helper, not the calling test, so a missing
        // button also shows up in the checks that follow the call.
        waitAsking();
        GameObject* b = button(right);
        ASSERT_TRUE(b) << (right ? "no right button" : "no wrong button");
        tap(*b);
    }
    std::string state(GameObject* obj) {
        return obj->getComponent<engine::Animator>()->currentState();
    }
    std::string supportState(size_t i) { return state(ctrl().supportItems[i].get()); }
    std::string bridgeState() { return ctrl().bridgeAnim->currentState(); }
    float characterX() { return scene().find("karakter")->transform().position().x; }
    bool scoreboardUp() { return ctrl().scoreboard->activeSelf(); }
    // Counting starts at child 1, so the first child of the stars object is left out. A star
    // counts once its animator has reached the lit state, so the caller has to let the animations
    // run first.
    int starsLit() {
        int n = 0;
        for (size_t i = 1; i < ctrl().stars->childCount(); ++i)
            n += state(ctrl().stars->child(i)) == "scoreStarsAnim";
        return n;
    }
};

TEST_F(SpaceWordTest, WordsNeedASoundAndATextAndNoPicture) {
    std::vector<Q> qs = words(3);
    // Of the five questions one has no sound at all and one has bytes that don't decode as a
    // sound. Both must be dropped, leaving 3.
    qs.push_back({"silent", std::nullopt, std::nullopt});
    qs.push_back({"broken", std::nullopt, junk("broken.mp3")});
    open(qs);
    auto& c = ctrl();
    EXPECT_EQ(c.soruList.size(), 3u);
    EXPECT_EQ(c.soruListTMP.size(), 3u) << "every kept word is in the distractor pool";
    EXPECT_EQ(c.soruSayisi, 0) << "answers given, not questions prepared";
    EXPECT_EQ(c.can, 3);
    EXPECT_TRUE(scene().find("playbutton"));

    // Nothing playable: the play button reloads the scene.
    open({{"mute", std::nullopt, std::nullopt}});
    // The active scene has the same name before and after the reload, so only the object's address
    // can show that a new one was built. The old pointer is compared and not followed.
    Scene* before = &scene();
    tap("playbutton");
    EXPECT_NE(&scene(), before);
    EXPECT_EQ(SceneManager::activeName(), "SWR01");
}

TEST_F(SpaceWordTest, EachWordComesASecondAfterTheLastWithItsSoundAndOneOtherWord) {
    play(words(6));
    EXPECT_NEAR(waitAsking(), 1.0, 0.05);
    auto& c = ctrl();
    std::set<std::string> asked;
    int rightFirst = 0;
    for (int q = 0; q < 6; ++q) {
        SCOPED_TRACE("word " + std::to_string(q + 1));
        if (q > 0) {
            EXPECT_NEAR(waitAsking(), 1.0, 0.05);
            // The countdown is refilled at the previous answer, so 1.0 s of pause and 0.35 s of
            // pop-in are already gone: 1.35 s in all.
            EXPECT_NEAR(c.currentTime, c.maxTime - 1.35f, 0.05f)
                << "the bar restarts with each word and runs through the pause (and the pop-in)";
        }
        auto bs = buttons();
        ASSERT_EQ(bs.size(), 2u);
        GameObject* right = button(true);
        GameObject* other = button(false);
        ASSERT_TRUE(right && other);
        EXPECT_EQ(right->child(0)->getComponent<engine::Text>()->text(), c.dogruCevap);
        EXPECT_TRUE(asked.insert(c.dogruCevap).second) << "every word is asked once";
        // The clip's name is cut to its file name before it is compared, so a leading directory
        // doesn't matter.
        EXPECT_EQ(std::filesystem::path(c.soruAS->clip()->name()).filename().string(),
                  c.dogruCevap + ".mp3");
        // The pool holds every word but the one asked; the distractor comes from it.
        EXPECT_EQ(c.soruListTMP.size(), 5u);
        // Six words less the one asked leave 5 in the pool for each question, so words asked
        // earlier have gone back in. The list of words still to ask shrinks instead, from 5 after
        // the first draw to 0 after the sixth.
        for (const auto& p : c.soruListTMP) EXPECT_NE(p->dogruCevap, c.dogruCevap);
        EXPECT_EQ(c.tmpList.size(), 1u);
        EXPECT_EQ(c.soruList.size(), size_t(5 - q));
        // The comparison adds 0 or 1. After six words the sum has to lie from 1 to 5, so each side
        // must have held the right button at least once.
        rightFirst += bs[0] == right;
        EXPECT_LT(screenOf(*bs[0]).x, screenOf(*bs[1]).x) << "side by side, in creation order";
        tap(*right);
        EXPECT_TRUE(buttons().empty()) << "both buttons go with the answer";
    }
    EXPECT_GT(rightFirst, 0);
    EXPECT_LT(rightFirst, 6) << "a coin decides the right button's side";
}

// The end by the answers given: the third lost support brings the bridge down; a bridge still
// standing after every word is crossed, if anything was scored.
TEST_F(SpaceWordTest, TheEndScoresAnswersGivenAndWalksOnlyOverAStandingBridge) {
    struct Case {
        const char* name;
        int words;
        std::vector<bool> answers;
        int score;
        bool walks;
        int stars;
    };
    // The score is the share of right answers among those given, not among the words available: 1
    // right of 4 answers gives 25 although ten words were loaded. In the last case the bridge
    // still stands after one mistake, but with a score of 0 nobody crosses it.
    const Case cases[] = {
        {"7 right then 3 wrong", 10, {1, 1, 1, 1, 1, 1, 1, 0, 0, 0}, 70, false, 2},
        {"2 wrong of 10", 10, {1, 0, 1, 1, 1, 0, 1, 1, 1, 1}, 80, true, 3},
        {"3 wrong early", 10, {0, 1, 0, 0}, 25, false, 1},
        {"the only word wrong", 1, {0}, 0, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        play(words(k.words));
        // The starting position is read before any answer, so the walk can be measured as a
        // distance and its absence as no change.
        const float x0 = characterX();
        int wrong = 0;
        for (bool right : k.answers) {
            answer(right);
            if (right) continue;
            ++wrong;
            // The animators need a few frames before they report the new state.
            run(0.1);
            // Supports fall in index order. After the second mistake, 0 and 1 are demolished and 2
            // still stands.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(supportState(size_t(i)), i < wrong ? "demolish" : "ayakBekle");
            if (wrong == 2) {
                EXPECT_EQ(bridgeState(), "shake");
            }
        }
        auto& c = ctrl();
        EXPECT_EQ(c.soruSayisi, int(k.answers.size()));
        if (wrong == 3) {
            EXPECT_EQ(bridgeState(), "demolish") << "the bridge collapses";
            EXPECT_FALSE(c.asking());
            // The wait is longer than the 1 s pause between words, so a word that was wrongly
            // scheduled would have appeared by now.
            run(1.5);
            EXPECT_FALSE(c.asking()) << "no word after the collapse";
        }
        ASSERT_TRUE(runUntil([&] { return c.oyunBitti; }, 3));
        if (k.walks) {
            run(1.0);
            EXPECT_TRUE(platform3charCont::cross);
            EXPECT_FALSE(scoreboardUp()) << "the walk comes first";
            EXPECT_EQ(state(scene().find("karakter")), "Jump");
            ASSERT_TRUE(runUntil([&] { return c.gameFinish; }, 9));
            EXPECT_NEAR(characterX() - x0, 14.4f, 0.1f);
            EXPECT_FALSE(platform3charCont::cross);
            run(0.1);
            EXPECT_EQ(state(scene().find("karakter")), "Idle");
        }
        ASSERT_TRUE(runUntil([&] { return scoreboardUp(); }, 3));
        if (!k.walks) {
            EXPECT_FALSE(c.gameFinish);
            EXPECT_NEAR(characterX(), x0, 1e-3) << "nobody walks";
        }
        EXPECT_EQ(c.score, k.score);
        EXPECT_EQ(c.ScoreBoardScore->text(), std::to_string(k.score));
        // The borders are 80 and 50: a score of 80 takes sprite 0, 70 takes sprite 1, and both 25
        // and 0 take sprite 2.
        const size_t grade = k.score > 79 ? 0 : k.score > 49 ? 1 : 2;
        EXPECT_EQ(c.scoreImage->sprite, c.scoreSprite[grade]);
        run(3.5);
        EXPECT_EQ(starsLit(), k.stars);
    }
}

TEST_F(SpaceWordTest, ATimeoutKnocksOutASupportAndTheNextWordFollows) {
    play(words(4));
    // Taken before the pause, not when the buttons appear, so the span measured below covers the
    // pause as well and should equal the full time.
    const double t0 = Time::time();
    waitAsking();
    auto& c = ctrl();
    const std::string first = c.dogruCevap;
    // The first word runs from the scene's starting time, through the 1 s pause.
    ASSERT_TRUE(runUntil([&] { return !c.asking(); }, 10));
    EXPECT_NEAR(Time::time() - t0, c.maxTime, 0.1);
    EXPECT_EQ(c.soruSayisi, 1);
    EXPECT_EQ(c.dogruSayisi, 0);
    EXPECT_EQ(c.can, 2);
    run(0.1);
    EXPECT_EQ(supportState(0), "demolish");
    EXPECT_TRUE(buttons().empty());
    EXPECT_NEAR(waitAsking(), 1.0, 0.1);
    EXPECT_NE(c.dogruCevap, first);
    EXPECT_TRUE(c.oyunBasladiMi);
    // The bar shows whole seconds with the fraction cut off, so 7.9 s left would read 7.
    EXPECT_EQ(c.timeBar->sureText->text(), std::to_string(int(c.currentTime)));

    // Three timeouts bring the bridge down; the countdown stops with the end.
    ASSERT_TRUE(runUntil([&] { return c.can == 0; }, 20));
    EXPECT_EQ(bridgeState(), "demolish");
    ASSERT_TRUE(runUntil([&] { return scoreboardUp(); }, 3));
    EXPECT_EQ(c.score, 0);
    EXPECT_EQ(c.ScoreBoardScore->text(), "0");
    EXPECT_FALSE(c.gameFinish);
    // With the countdown stopped the value must stay exactly the same. A running one would lose
    // about 1 in the second that follows.
    const float left = c.currentTime;
    run(1);
    EXPECT_EQ(c.currentTime, left);
}

TEST_F(SpaceWordTest, TwoQuestionsWithOneTextMakeEitherButtonRight) {
    // The two questions differ only in their sound. The one not asked stays in the pool, so both
    // buttons read "cat", and a tap is judged by the text and not by which question the button
    // came from.
    play({{"cat", std::nullopt, mp3("cat1.mp3")}, {"cat", std::nullopt, mp3("cat2.mp3")}});
    waitAsking();
    auto bs = buttons();
    ASSERT_EQ(bs.size(), 2u);
    EXPECT_EQ(bs[0]->name, "cat");
    EXPECT_EQ(bs[1]->name, "cat");
    tap(*bs[1]);
    waitAsking();
    tap(*buttons()[0]);
    auto& c = ctrl();
    EXPECT_EQ(c.dogruSayisi, 2);
    EXPECT_EQ(c.can, 3);
}

TEST_F(SpaceWordTest, ASecondAnswerInTheSameMomentIsNotJudged) {
    play(words(4));
    waitAsking();
    auto& c = ctrl();
    GameObject* right = button(true);
    GameObject* wrong = button(false);
    // The positions are read while both buttons exist, because the first judged answer removes
    // them and the releases still need the coordinates.
    const Vec2 a = screenOf(*right), b = screenOf(*wrong);
    // Two fingers at once, one on each button.
    frame([&] {
        Input::injectPointer(1, TouchPhase::Began, a);
        Input::injectPointer(2, TouchPhase::Began, b);
    });
    frame([&] {
        Input::injectPointer(1, TouchPhase::Ended, a);
        Input::injectPointer(2, TouchPhase::Ended, b);
    });
    EXPECT_EQ(c.soruSayisi, 1);
    // Which finger is handled first is left open. Either one right answer or one lost support is
    // accepted, and the next check rules out both together.
    EXPECT_TRUE(c.dogruSayisi == 1 || c.can == 2) << "one of the two was judged";
    EXPECT_FALSE(c.dogruSayisi == 1 && c.can == 2) << "not both";

    // The timeout's stand-in and a tap in the same moment: only the first counts.
    waitAsking();
    GameObject* next = button(true);
    // The two calls follow each other with no frame between them. The count goes from 1 to 2 and
    // not to 3, so the second call is turned away at once.
    c.cevapVer(*next);
    c.cevapVer(*c.yanliscevap);
    EXPECT_EQ(c.soruSayisi, 2);
}

TEST_F(SpaceWordTest, OneQuestionShowsAnEmptyDistractorAndCanStillBeCrossed) {
    play(words(1));
    waitAsking();
    auto bs = buttons();
    ASSERT_EQ(bs.size(), 2u);
    // With one word in play the pool is empty once it is asked, so the second button has an empty
    // name and text. That differs from the answer, so button(false) still finds it.
    GameObject* empty = button(false);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->name, "");
    EXPECT_EQ(empty->child(0)->getComponent<engine::Text>()->text(), "");
    tap(*button(true));
    auto& c = ctrl();
    ASSERT_TRUE(runUntil([&] { return c.gameFinish; }, 12));
    ASSERT_TRUE(runUntil([&] { return scoreboardUp(); }, 3));
    EXPECT_EQ(c.score, 100);
}

// An empty text still takes part (its sound is there); a very long word shrinks onto its button.
TEST_F(SpaceWordTest, AnEmptyTextAndAVeryLongWordArePlayedLikeAnyOther) {
    const std::string longWord = "pneumonoultramicroscopicsilicovolcanoconiosis";
    play({{"", std::nullopt, mp3("empty.mp3")}, {longWord, std::nullopt, mp3("long.mp3")}});
    for (int q = 0; q < 2; ++q) {
        waitAsking();
        // This works for the empty word too: its button's name and the current answer are both
        // empty and so match, while the other button carries the long word.
        GameObject* right = button(true);
        ASSERT_TRUE(right);
        auto* label = right->child(0)->getComponent<engine::Text>();
        EXPECT_EQ(label->text(), ctrl().dogruCevap);
        if (ctrl().dogruCevap == longWord) {
            EXPECT_LT(label->fittedSize(1.0f), label->style.size) << "the long word shrinks to fit";
        }
        tap(*right);
    }
    // Both answers are right, so the character walks before the scoreboard comes up, and the limit
    // has to leave room for that.
    ASSERT_TRUE(runUntil([&] { return scoreboardUp(); }, 15));
    EXPECT_EQ(ctrl().score, 100);
}

TEST_F(SpaceWordTest, LeavingStopsTheWalkAndResumeIsRefusedOnlyAfterIt) {
    play(words(1));
    answer(true);
    auto& c = ctrl();
    ASSERT_TRUE(runUntil([&] { return platform3charCont::cross; }, 3));
    // During the walk the side menu may still be closed again.
    c.pause();
    run(0.1);
    c.resume();
    EXPECT_FALSE(c.solMenuIsOpen);
    ASSERT_TRUE(runUntil([&] { return c.gameFinish; }, 10));
    c.pause();
    run(0.1);
    c.resume();
    EXPECT_TRUE(c.solMenuIsOpen) << "after the walk the menu stays";

    // Going home loads a scene called "menu", so a small one has to be registered before the loop
    // calls anaMenu().
    SceneManager::registerScene("menu", [](Scene& s) { s.createObject("menuMarker"); });
    for (bool home : {false, true}) {
        SCOPED_TRACE(home ? "anaMenu" : "retryGame");
        play(words(1));
        answer(true);
        ASSERT_TRUE(runUntil([&] { return platform3charCont::cross; }, 3));
        if (home)
            ctrl().anaMenu();
        else
            ctrl().retryGame();
        // The flag is static and would outlive the scene, so leaving has to clear it. It is
        // checked before any frame runs, which shows that the call itself does so and not the new
        // scene.
        EXPECT_FALSE(platform3charCont::cross);
        run(0.1);
        EXPECT_EQ(SceneManager::activeName(), home ? "menu" : "SWR01");
    }
}

TEST_F(SpaceWordTest, NoWordIsAskedWhileTheTutorialExplains) {
    Settings::instance().setInt(game::settingsKey::spaceWordTutorial, 0);
    play(words(3));
    // Four seconds are well past the usual 1 s pause, so a word not held back would be up. The
    // lives are checked too, since nothing may be lost during the explanation.
    run(4);
    auto& c = ctrl();
    EXPECT_FALSE(c.asking());
    EXPECT_EQ(c.can, 3);
    tap("tutorialGec");
    EXPECT_LT(waitAsking(2), 1.5);
}

}  // namespace
}  // namespace acttest
