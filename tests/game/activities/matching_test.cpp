// The matching scene played through the real input path: boards of four and the remainder, the
// verdicts of a drop (right, wrong, on a word card, on nothing), the glide home, penalties and
// score, the time bar and the repeat button.
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/automation/state_dump.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/activities/kinds.h"
#include "game/activities/matching/controller.h"
#include "game/activity/sounds.h"
#include "game/catalogue/settings_keys.h"
#include "tests/game/activity/activity_fixture.h"

namespace acttest {
namespace {

using game::matching::eslestirController;
using game::matching::eslestirDrag;

class MatchingTest : public ActivityTest {
  protected:
    /// Questions "w1" ... "wN" with a picture and a sound each (or the given texts).
    std::vector<Q> questions(int n, std::vector<std::string> texts = {}) {
        std::vector<Q> qs;
        for (int i = 1; i <= n; ++i) {
            const std::string stem = "w" + std::to_string(i);
            const std::string text = texts.empty() ? stem : texts[static_cast<size_t>(i - 1)];
            qs.push_back({text, png(stem + ".png"), mp3(stem + ".mp3")});
        }
        return qs;
    }

    /// Opens "HWL01" over `qs` with its tutorial already seen.
    void open(const std::vector<Q>& qs) {
        game::registerActivityKinds();
        Settings::instance().setInt(game::settingsKey::tutorialEsbul, 1);
        catalogue({{"Hayvanlar", "Eşleştir", "esle", "HWL01", qs}});
        SceneManager::loadImmediately("HWL01");
        run(0.3);
    }
    /// Opens, presses play and waits for the first question.
    void play(const std::vector<Q>& qs) {
        open(qs);
        tap("playbutton");
        ASSERT_TRUE(runUntil([&] { return ctrl().dogruCevap.has_value(); }, 5));
    }

    eslestirController& ctrl() {
        return *scene().find("control")->getComponent<eslestirController>();
    }
    GameObject& words() { return *ctrl().txtItemParent; }
    GameObject& pictures() { return *ctrl().imgItemParent; }
    /// A word card of that name still waiting to be matched.
    GameObject* wordCard(const std::string& name, const GameObject* besides = nullptr) {
        for (GameObject* c : words().children())
            if (c->name == name && c != besides && c->getComponent<eslestirDrag>()->enabled())
                return c;
        return nullptr;
    }
    /// A picture card of that name whose drop slot is still free.
    GameObject* pictureCard(const std::string& name) {
        for (GameObject* c : pictures().children())
            if (c->name == name && c->child(0)->activeSelf()) return c;
        return nullptr;
    }
    std::string asked() { return ctrl().dogruCevap.value_or(""); }
    Vec2 homeOf(GameObject& card) { return card.getComponent<eslestirDrag>()->ba; }
    Vec2 localOf(GameObject& card) {
        const Vec3 p = card.transform().localPosition;
        return {p.x, p.y};
    }

    /// Presses on `card`, moves to `to` in a few frames, holds there so that a physics step sees
    /// the overlap, and releases.
    void drag(GameObject& card, Vec2 to) {
        const Vec2 from = screenOf(card);
        frame([&] { Input::injectPointer(1, TouchPhase::Began, from); });
        for (int i = 1; i <= 6; ++i) {
            const Vec2 p = from + (to - from) * (static_cast<float>(i) / 6);
            frame([&] { Input::injectPointer(1, TouchPhase::Moved, p); });
        }
        frames(3);
        frame([&] { Input::injectPointer(1, TouchPhase::Ended, to); });
    }
    /// Drags the asked word onto its picture and waits for the next question or the end.
    void answerRight() {
        const std::string word = asked();
        GameObject* card = wordCard(word);
        GameObject* picture = pictureCard(word);
        ASSERT_TRUE(card && picture) << word;
        const int before = ctrl().dogruSayisi;
        drag(*card, screenOf(*picture));
        ASSERT_EQ(ctrl().dogruSayisi, before + 1) << word;
        ASSERT_TRUE(runUntil([&] { return !ctrl().dogru->activeSelf(); }, 10));
        ASSERT_TRUE(runUntil([&] { return ctrl().oyunBitti || ctrl().soruAS->isPlaying(); }, 10));
    }
    /// Drags a word card that is not asked onto its own picture: a wrong drop.
    void dropWrong() {
        for (GameObject* c : words().children()) {
            if (c->name == asked() || !c->getComponent<eslestirDrag>()->enabled()) continue;
            drag(*c, screenOf(*pictureCard(c->name)));
            run(0.6);
            return;
        }
        FAIL() << "no other word on the board";
    }
};

TEST_F(MatchingTest, BoardsHoldFourPairsThenTheRestAndTheLastAnswerEnds) {
    struct Case {
        int questions;
        std::vector<size_t> boards;  // pairs on each board as dealt
        size_t cardsLeftAtEnd;       // word cards still on the table at the scoreboard
    };
    for (const Case& c : {Case{5, {4, 1}, 1}, Case{4, {4}, 0}}) {
        SCOPED_TRACE(std::to_string(c.questions) + " questions");
        play(questions(c.questions));
        std::vector<size_t> boards;
        for (int answered = 0; answered < c.questions; ++answered) {
            if (ctrl().cevapSay == 0) {
                boards.push_back(words().childCount());
                EXPECT_EQ(pictures().childCount(), words().childCount());
                for (GameObject* card : words().children()) {
                    EXPECT_EQ(card->child(1)->getComponent<engine::Text>()->text(), card->name);
                    EXPECT_EQ(card->getComponent<engine::Animator>()->currentState(),
                              "itemOpenAnim");
                    EXPECT_EQ(homeOf(*card), localOf(*card));
                }
                EXPECT_FALSE(words().getComponent<engine::GridLayout>()->enabled());
                EXPECT_FALSE(pictures().getComponent<engine::GridLayout>()->enabled());
            }
            answerRight();
        }
        EXPECT_EQ(boards, c.boards);
        ASSERT_TRUE(runUntil([&] { return ctrl().scoreboard->activeSelf(); }, 5));
        EXPECT_TRUE(ctrl().oyunBitti);
        EXPECT_EQ(ctrl().score, 100);
        EXPECT_EQ(words().childCount(), c.cardsLeftAtEnd);
        for (GameObject* card : words().children())
            EXPECT_NE(card->getComponent<engine::Animator>()->currentState(), "itemCloseAnim");
        SceneManager::shutdown();
    }
}

TEST_F(MatchingTest, ARightDropLocksTheCardIntoTheSlotWithPraise) {
    play(questions(3));
    const std::string word = asked();
    GameObject* card = wordCard(word);
    GameObject* picture = pictureCard(word);
    GameObject* slot = picture->child(0);
    const Vec3 slotAt = slot->transform().position();
    drag(*card, screenOf(*picture));

    EXPECT_FALSE(slot->activeSelf());
    EXPECT_NEAR(card->transform().position().x, slotAt.x, 1e-4);
    EXPECT_NEAR(card->transform().position().y, slotAt.y, 1e-4);
    EXPECT_EQ(card->parent(), &words());
    EXPECT_FALSE(card->getComponent<eslestirDrag>()->enabled());
    EXPECT_EQ(ctrl().dragObje.get(), card);
    EXPECT_EQ(ctrl().konumObje.get(), picture);
    EXPECT_TRUE(ctrl().dogru->activeSelf());
    EXPECT_TRUE(ctrl().muhtesem->activeSelf());
    EXPECT_EQ(ctrl().dogru->findChild("resim")->getComponent<engine::Image>()->sprite->name,
              picture->findChild("resim")->getComponent<engine::Image>()->sprite->name);
    EXPECT_EQ(ctrl().as_->player().lastClip(), ctrl().yes);  // a one-shot, heard at once
    EXPECT_EQ(ctrl().cevapSay, 1);
    EXPECT_EQ(ctrl()._soruListTMP.size(), 2u);

    // The locked card takes no drag any more.
    const Vec3 locked = card->transform().position();
    drag(*card, {100, 100});
    EXPECT_EQ(card->transform().position(), locked);
}

// Neither another word card nor empty space is a verdict: nothing is counted, the card glides
// home over half a second, and two word cards stop touching for the rest of the scene.
TEST_F(MatchingTest, ADropOnAWordCardOrOnNothingGlidesHomeAndCountsNothing) {
    for (bool onWord : {true, false}) {
        SCOPED_TRACE(onWord ? "on a word card" : "on nothing");
        play(questions(4));
        GameObject* card = wordCard(asked());
        GameObject* other = nullptr;
        for (GameObject* c : words().children())
            if (c != card) other = c;
        const Vec2 home = homeOf(*card);
        drag(*card, onWord ? screenOf(*other) : Vec2{640, 690});
        EXPECT_EQ(card->parent(), &words());
        EXPECT_EQ(ctrl().as_->player().lastClip(), ctrl().whoosh) << "heard flying home";
        const Vec2 released = card->getComponent<eslestirDrag>()->bi;
        const Vec2 way = released - home;
        const float distance = std::sqrt(way.x * way.x + way.y * way.y);
        EXPECT_GT(distance, 100) << "the card was carried off";
        run(0.25);
        const Vec2 mid = localOf(*card), half = (released + home) / 2;
        EXPECT_NEAR(mid.x, half.x, distance * 0.1f);
        EXPECT_NEAR(mid.y, half.y, distance * 0.1f);
        run(0.4);
        EXPECT_NEAR(localOf(*card).x, home.x, 1e-3);
        EXPECT_NEAR(localOf(*card).y, home.y, 1e-3);
        EXPECT_EQ(ctrl().yanlisSay, 0);
        EXPECT_EQ(ctrl().dogruSayisi, 0);
        EXPECT_NE(ctrl().as_->clip(), ctrl().no);
        if (onWord) {
            auto* world = engine::PhysicsWorld::find(scene());
            EXPECT_TRUE(world->isIgnoringCollision(*card->getComponent<engine::Collider>(),
                                                   *other->getComponent<engine::Collider>()));
        }
        // The same card still answers afterwards.
        answerRight();
        EXPECT_EQ(ctrl().dogruSayisi, 1);
        SceneManager::shutdown();
    }
}

// A card already open while the rest of the board is still opening goes home to its own place.
TEST_F(MatchingTest, ACardDroppedWhileTheBoardOpensGoesBackToItsPlace) {
    open(questions(4));
    tap("playbutton");
    GameObject* card = nullptr;
    ASSERT_TRUE(runUntil(
        [&] {
            for (GameObject* c : words().children())
                if (c->getComponent<engine::Animator>()->currentState() == "itemOpenAnim" &&
                    c->transform().localScale.x > 0.99f)
                    card = c;
            return card != nullptr;
        },
        3));
    ASSERT_FALSE(ctrl().dogruCevap) << "nothing is asked yet";
    const Vec2 place = localOf(*card);
    drag(*card, {640, 690});
    run(0.6);
    EXPECT_NEAR(localOf(*card).x, place.x, 1e-3);
    EXPECT_NEAR(localOf(*card).y, place.y, 1e-3);
    EXPECT_EQ(ctrl().yanlisSay, 0);
}

// Matching is by name and by the word being asked: the right picture of a word that is not
// asked, also while the previous answer is still being praised, is a wrong drop.
TEST_F(MatchingTest, TheRightPictureOfAWordNotAskedCountsWrong) {
    for (bool duringPraise : {false, true}) {
        SCOPED_TRACE(duringPraise ? "during the praise" : "while another word is asked");
        play(questions(4));
        if (duringPraise) {
            const std::string word = asked();
            drag(*wordCard(word), screenOf(*pictureCard(word)));
            ASSERT_TRUE(ctrl().dogru->activeSelf());
        }
        GameObject* card = nullptr;
        for (GameObject* c : words().children())
            if (c->name != asked() && c->getComponent<eslestirDrag>()->enabled()) card = c;
        ASSERT_NE(card, nullptr);
        const int right = ctrl().dogruSayisi;
        drag(*card, screenOf(*pictureCard(card->name)));
        EXPECT_EQ(ctrl().yanlisSay, 1);
        EXPECT_EQ(ctrl().dogruSayisi, right);
        EXPECT_EQ(ctrl().as_->player().lastClip(), ctrl().no);
        EXPECT_TRUE(pictureCard(card->name)) << "the slot stays free";
        run(0.6);
        EXPECT_NEAR(localOf(*card).x, homeOf(*card).x, 1e-3);
        EXPECT_NEAR(localOf(*card).y, homeOf(*card).y, 1e-3);
        SceneManager::shutdown();
    }
}

TEST_F(MatchingTest, QuestionsWithTheSameTextAcceptEitherCardOnEitherPicture) {
    play(questions(2, {"cat", "cat"}));
    ASSERT_EQ(asked(), "cat");
    GameObject* first = wordCard("cat");
    GameObject* second = wordCard("cat", first);
    ASSERT_TRUE(first && second);
    // The first word card goes onto the picture that comes last in the grid, the second onto
    // the other one.
    GameObject* lastPicture = pictures().child(1);
    drag(*first, screenOf(*lastPicture));
    EXPECT_EQ(ctrl().dogruSayisi, 1);
    EXPECT_EQ(ctrl().konumObje.get(), lastPicture);
    ASSERT_TRUE(runUntil(
        [&] {
            return ctrl().oyunBitti || (!ctrl().dogru->activeSelf() && ctrl().soruAS->isPlaying());
        },
        10));
    drag(*second, screenOf(*pictures().child(0)));
    EXPECT_EQ(ctrl().dogruSayisi, 2);
    ASSERT_TRUE(runUntil([&] { return ctrl().scoreboard->activeSelf(); }, 10));
    EXPECT_EQ(ctrl().score, 100);
}

// Every third wrong drop costs one right answer; a score below 1 is 0. The last case lets the
// time bar run out.
TEST_F(MatchingTest, EveryThirdWrongDropCostsOneRightAnswer) {
    struct Case {
        int questions;
        int wrongDrops;
        bool answerAll;
        int penalties;
        int score;
    };
    for (const Case& c : {Case{4, 2, true, 0, 100}, Case{4, 3, true, 1, 75},
                          Case{8, 7, true, 2, 75}, Case{2, 3, false, 1, 0}}) {
        SCOPED_TRACE(std::to_string(c.questions) + " questions, " + std::to_string(c.wrongDrops) +
                     " wrong");
        play(questions(c.questions));
        for (int i = 0; i < c.wrongDrops; ++i) dropWrong();
        EXPECT_EQ(ctrl().yanlisSay, c.wrongDrops % 3);
        EXPECT_EQ(ctrl().ucluYanlisSay, c.penalties);
        if (c.answerAll) {
            for (int i = 0; i < c.questions; ++i) answerRight();
        } else {
            ctrl().currentTime = 0.5f;
        }
        ASSERT_TRUE(runUntil([&] { return ctrl().scoreboard->activeSelf(); }, 10));
        EXPECT_EQ(ctrl().score, c.score);
        EXPECT_EQ(ctrl().scoreText->text(), std::to_string(c.score));
        SceneManager::shutdown();
    }
}

TEST_F(MatchingTest, TheTimeBarRunsFromTheFirstQuestionAndStandsStillInTheSideMenu) {
    open(questions(4));
    const float full = ctrl().maxTime;
    EXPECT_EQ(ctrl().currentTime, full);
    tap("playbutton");
    // Dealing and opening the board take over a second before anything is asked.
    ASSERT_TRUE(runUntil([&] { return ctrl().dogruCevap.has_value(); }, 5));
    EXPECT_EQ(ctrl().currentTime, full);
    EXPECT_TRUE(ctrl().sureBasladiMi);
    run(1.0);
    EXPECT_NEAR(ctrl().currentTime, full - 1.0f, 0.05f);

    tap("pause");
    const float paused = ctrl().currentTime;
    run(0.3);  // the game freezes only after half a second; the bar stops at once
    EXPECT_EQ(ctrl().currentTime, paused);
    run(1.0);
    EXPECT_EQ(ctrl().currentTime, paused);
    tap("resume");
    run(0.5);
    EXPECT_LT(ctrl().currentTime, paused - 0.3f);
}

// Draw order is tree order: the words come after the pictures, so a matched word lies in front
// of its picture card, and a word gliding home passes in front of the pictures.
TEST_F(MatchingTest, WordsAreDrawnInFrontOfThePictures) {
    play(questions(4));
    answerRight();
    ASSERT_EQ(words().parent(), pictures().parent());
    EXPECT_GT(words().siblingIndex(), pictures().siblingIndex());
    EXPECT_EQ(ctrl().dragObje->parent(), &words()) << "the matched word stays with the words";
}

// Nothing of play draws over a panel: a lifted word and the praise confetti stay under the side
// menu and the scoreboard, while the scoreboard's own star sparkles are drawn over it.
TEST_F(MatchingTest, PlayEffectsAndALiftedWordStayUnderThePanels) {
    play(questions(4));
    GameObject& menu = *scene().find("solMenu");
    GameObject& board = *ctrl().scoreboard;
    GameObject* card = wordCard(asked());
    ASSERT_TRUE(card);
    const Vec2 from = screenOf(*card);
    frame([&] { Input::injectPointer(1, TouchPhase::Began, from); });
    frame([&] { Input::injectPointer(1, TouchPhase::Moved, from + Vec2{0, 120}); });
    ASSERT_NE(card->parent(), &words()) << "lifted";
    EXPECT_TRUE(drawnBefore(*pictures().children().front(), *card)) << "over the pictures";
    for (GameObject* panel : {&menu, &board, scene().find("tutorialKatmani")}) {
        ASSERT_TRUE(panel);
        EXPECT_TRUE(drawnBefore(*card, *panel)) << panel->name;
    }
    frame([&] { Input::injectPointer(1, TouchPhase::Ended, from); });
    run(1.0);

    for (int i = 0; i < 3; ++i) answerRight();
    const std::string word = asked();
    drag(*wordCard(word), screenOf(*pictureCard(word)));
    // Tree order is draw order, so the praise is checked as it bursts (the scoreboard is hidden).
    const auto praise = scene().findAll("confetiFX");
    ASSERT_FALSE(praise.empty());
    for (GameObject* fx : praise) {
        EXPECT_TRUE(drawnBefore(*fx, board)) << "praise confetti over the score";
        EXPECT_TRUE(drawnBefore(*fx, menu)) << "praise confetti over the side menu";
    }
    ASSERT_TRUE(runUntil([&] { return board.activeInHierarchy(); }, 10));
    ASSERT_TRUE(runUntil([&] { return !scene().findAll("starsFX").empty(); }, 5));
    for (GameObject* fx : scene().findAll("starsFX"))
        EXPECT_TRUE(drawnBefore(board, *fx)) << "a star's sparkle hidden by its scoreboard";
}

// On a first visit the tutorial explains over the board: its panel covers no card and not the
// repeat button at a wide or a 4:3 screen.
TEST_F(MatchingTest, TheTutorialPanelLeavesTheBoardClear) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}}) {
        const std::string where = std::to_string(w) + "x" + std::to_string(h);
        Screen::setSize(w, h);
        open(questions(4));
        Settings::instance().setInt(game::settingsKey::tutorialEsbul, 0);
        SceneManager::loadImmediately("HWL01");
        run(0.3);
        tap("playbutton");
        GameObject* panel = scene().find("tutorialPanel");
        ASSERT_TRUE(panel);
        ASSERT_TRUE(runUntil([&] { return panel->activeInHierarchy(); }, 5)) << where;
        run(1.0);
        const auto p = engine::objectScreenRect(*panel);
        ASSERT_TRUE(p) << where;
        std::vector<GameObject*> board{scene().find("sesTekrar")};
        for (GameObject* grid : {&words(), &pictures()})
            for (GameObject* c : grid->children()) board.push_back(c);
        for (GameObject* item : board) {
            ASSERT_TRUE(item);
            const auto r = engine::objectScreenRect(*item);
            ASSERT_TRUE(r) << item->name;
            const bool overlaps = r->x < p->x + p->w && p->x < r->x + r->w && r->y < p->y + p->h &&
                                  p->y < r->y + r->h;
            EXPECT_FALSE(overlaps) << where << ": " << item->name << " under the panel";
            EXPECT_GE(r->x, 0) << where << ": " << item->name;
            EXPECT_LE(r->x + r->w, w) << where << ": " << item->name;
        }
    }
}

TEST_F(MatchingTest, ATimeOutSaysSoBeforeTheScoreboard) {
    play(questions(4));
    ctrl().currentTime = 0.2f;
    ASSERT_TRUE(runUntil([&] { return scene().find("sureDoldu") != nullptr; }, 5));
    EXPECT_EQ(scene().find("sureDoldu")->getComponent<engine::Text>()->text(), "Süre doldu!");
    EXPECT_EQ(ctrl().outcomeSound->player().lastClip(), game::sfx("wrong"));
    EXPECT_FALSE(ctrl().scoreboard->activeSelf());
    ASSERT_TRUE(runUntil([&] { return ctrl().scoreboard->activeSelf(); }, 10));
    EXPECT_EQ(ctrl().outcomeSound->player().lastClip(), game::sfx("levelup"));
    EXPECT_FALSE(scene().find("sureDoldu")) << "the note gives way to the score";
}

TEST_F(MatchingTest, ButtonTapsAreHeard) {
    play(questions(4));
    tap("pause");
    auto* source = scene().find("pause")->getComponent<AudioSource>();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->player().lastClip(), game::sfx("tap"));
}

TEST_F(MatchingTest, OnAFirstVisitTheTimeBarWaitsForTheTutorial) {
    open(questions(4));
    Settings::instance().setInt(game::settingsKey::tutorialEsbul, 0);
    SceneManager::loadImmediately("HWL01");
    run(0.3);
    const float full = ctrl().maxTime;
    tap("playbutton");
    ASSERT_TRUE(runUntil([&] { return ctrl().dogruCevap.has_value(); }, 5));
    run(4.0);
    EXPECT_EQ(ctrl().currentTime, full) << "time ran out while the tutorial explained";
    tap("tutorialGec");
    EXPECT_EQ(Settings::instance().getInt(game::settingsKey::tutorialEsbul), 1);
    run(1.0);
    EXPECT_NEAR(ctrl().currentTime, full - 1.0f, 0.05f);
}

TEST_F(MatchingTest, TheRepeatButtonSaysTheWordAgainUnlessPaused) {
    play(questions(4));
    auto& word = *ctrl().soruAS;
    ASSERT_TRUE(runUntil([&] { return !word.isPlaying(); }, 5));
    tap("sesTekrar");
    EXPECT_TRUE(word.isPlaying());
    EXPECT_EQ(word.clip(), ctrl()._soruListTMP[static_cast<size_t>(ctrl().rnd)]->soruSesi);
    ASSERT_TRUE(runUntil([&] { return !word.isPlaying(); }, 5));

    tap("pause");
    ctrl().sesTekrar();  // the side menu's cover keeps the button itself out of reach
    EXPECT_FALSE(word.isPlaying());
    run(0.6);  // the menu's buttons come on after half a second
    tap("resume");
    ASSERT_FALSE(ctrl().isPuause);
    ctrl().sesTekrar();
    EXPECT_TRUE(word.isPlaying());
}

TEST_F(MatchingTest, QuestionsWithoutPictureSoundOrTextAreLeftOut) {
    std::vector<Q> qs = questions(2);
    qs.push_back({"nosound", png("n.png"), std::nullopt});
    qs.push_back({"badpicture", junk("b.png"), mp3("b.mp3")});
    qs.push_back({"nopicture", std::nullopt, mp3("p.mp3")});
    open(qs);
    EXPECT_EQ(ctrl().soruSayisi, 2);
    ASSERT_EQ(ctrl()._soruList.size(), 2u);
    for (const auto& q : ctrl()._soruList) EXPECT_TRUE(*q->soru == "w1" || *q->soru == "w2");
    EXPECT_TRUE(ctrl().playbutton->activeSelf());
    EXPECT_EQ(Input::multiTouchEnabled(), false);
    EXPECT_EQ(ctrl().as_->clip(), ctrl().yonerge);

    // With nothing playable, play reloads the scene.
    SceneManager::shutdown();
    open({{"silent", png("s.png"), std::nullopt}});
    EXPECT_EQ(ctrl().soruSayisi, 0);
    engine::Handle<eslestirController> before(&ctrl());
    tap("playbutton");
    run(0.1);
    EXPECT_FALSE(before);
    EXPECT_EQ(SceneManager::activeName(), "HWL01");
}

}  // namespace
// On a first visit the tutorial tells what to do; the instruction would talk over its lines.
TEST_F(MatchingTest, TheInstructionWaitsForTheTutorialOnAFirstVisit) {
    game::registerActivityKinds();
    catalogue({{"Hayvanlar", "Eşleştir", "esle", "HWL01", questions(2)}});
    SceneManager::loadImmediately("HWL01");
    engine::AudioSource* voice = nullptr;
    scene().forEach(
        [&](GameObject& o) {
            if (o.name == "tutorialAS") voice = o.getComponent<engine::AudioSource>();
        },
        true);
    ASSERT_NE(voice, nullptr);
    bool overlap = false;
    for (int i = 0; i < 6 * 60; ++i) {
        frame();
        overlap = overlap || (voice->isPlaying() && ctrl().as_->isPlaying() &&
                              ctrl().as_->clip() == ctrl().yonerge);
    }
    EXPECT_FALSE(overlap);
}

}  // namespace acttest
