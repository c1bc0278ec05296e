// The picture-word board in its real scene: nine cards, a tap turning a picture to its word and
// saying it, "listen to all" reading the nine in order, and content that is not quite right.
#include "engine/audio/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/activities/kinds.h"
#include "game/activities/word_board/controller.h"
#include "game/decor/decor.h"
#include "tests/game/activity/activity_fixture.h"

namespace acttest {
namespace {

using game::word_board::kelimeTahtasiController;

// The order matters: it is the order expected on the board and in the reading, and each word also
// names its card object and its picture and sound files. The tests pick cards by index, so 0 is
// red and 4 is orange.
const std::vector<std::string> kWords = {"red",    "blue",  "green", "yellow", "orange",
                                         "purple", "brown", "black", "white"};

class WordBoardTest : public ActivityTest {
  protected:
    // The base SetUp clears the settings, so the tutorial key can only be set after it. With the
    // key at 1 the tests start as a return visit; the first-visit test puts it back to 0 before
    // opening.
    void SetUp() override {
        ActivityTest::SetUp();
        game::registerActivityKinds();
        Settings::instance().setInt(game::word_board::kTutorialKey, 1);
    }
    /// Nine questions with a picture and a sound each, unless `edit` changes them.
    void open(const std::function<void(std::vector<Q>&)>& edit = {}) {
        std::vector<Q> qs;
        for (const auto& w : kWords) qs.push_back({w, png(w + ".png"), mp3(w + ".mp3")});
        // Runs after the files are written and before the catalogue is filled, so an edit can drop
        // or swap names and the scene loads the changed questions.
        if (edit) edit(qs);
        catalogue({{"Renkler", "Renk Kartları", "renk", "VL01", qs}});
        SceneManager::loadImmediately("VL01");
        run(0.3);
    }
    void play() {
        tap("playbutton");
        run(1.5);
    }
    kelimeTahtasiController& ctrl() {
        return *scene().find("kelimeTahtasiController")->getComponent<kelimeTahtasiController>();
    }
    // Raw pointers to the cards of this moment, in board order. The list is empty until play() has
    // run, so tests call that before indexing.
    std::vector<GameObject*> cards() {
        std::vector<GameObject*> out;
        for (auto& c : ctrl().kartlar) out.push_back(c.get());
        return out;
    }
    AudioSource& voice() { return *ctrl().kelimeAS; }
    /// The file name of the word clip the voice holds ("" for none).
    std::string voiceClip() {
        // The clip's name may carry a path, so only its last part is compared: a path ending in
        // "/red.mp3" gives "red.mp3".
        return voice().clip() ? std::filesystem::path(voice().clip()->name()).filename().string()
                              : "";
    }
    // A card's children are told apart by position: 0 is the picture side, 1 the word side with
    // its text as first child, 2 the light shown while the card is read.
    static bool lit(GameObject& card) { return card.child(2)->activeSelf(); }
    std::string wordOn(GameObject& card) {
        return card.child(1)->child(0)->getComponent<engine::Text>()->text();
    }
};

TEST_F(WordBoardTest, NineQuestionsMakeAThreeByThreeBoardWithoutScore) {
    open();
    EXPECT_EQ(ctrl().questionCount(), 9u);
    EXPECT_TRUE(cards().empty()) << "the board waits for the play button";
    play();
    auto board = cards();
    ASSERT_EQ(board.size(), 9u);
    std::vector<float> xs, ys;
    for (size_t i = 0; i < board.size(); ++i) {
        EXPECT_EQ(board[i]->name, kWords[i]);
        EXPECT_TRUE(board[i]->child(0)->activeSelf()) << "picture side up";
        EXPECT_FALSE(game::word_board::kelimeTahtasiController::kelimeGorunuyor(*board[i]));
        EXPECT_NE(board[i]->child(0)->child(0)->getComponent<engine::Image>()->sprite, nullptr);
        const Vec2 p = screenOf(*board[i]);
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    // Reading order: three rows of three, left to right, top to bottom.
    for (int r = 0; r < 3; ++r) {
        // Index r * 3 starts a row, so for r = 1 this compares cards 3, 4 and 5.
        EXPECT_LT(xs[r * 3], xs[r * 3 + 1]);
        EXPECT_LT(xs[r * 3 + 1], xs[r * 3 + 2]);
        EXPECT_NEAR(ys[r * 3], ys[r * 3 + 2], 1);
        if (r > 0) {
            // Screen y grows downwards here, so a lower row has the larger value: for r = 1, card
            // 3 against card 0.
            EXPECT_GT(ys[r * 3], ys[r * 3 - 3]);
        }
    }
    EXPECT_EQ(scene().find("scoreboard"), nullptr);
    EXPECT_EQ(scene().find("stars"), nullptr);
    EXPECT_NE(scene().find("solMenu"), nullptr);
}

TEST_F(WordBoardTest, ATapShowsTheWordAndSaysItAndASecondTapTurnsItBack) {
    open();
    play();
    GameObject& card = *cards()[4];
    auto& tick = *ctrl().tikAS;
    tap(card);
    EXPECT_TRUE(kelimeTahtasiController::kelimeGorunuyor(card));
    EXPECT_FALSE(card.child(0)->activeSelf());
    EXPECT_EQ(wordOn(card), "orange");
    EXPECT_TRUE(voice().isPlaying());
    EXPECT_EQ(voiceClip(), "orange.mp3");
    EXPECT_TRUE(tick.isPlaying()) << "every tap clicks";

    // 90 frames go by between the taps, so that sound left over from the first is less likely to
    // be taken for the second's.
    run(1.5);
    tap(card);
    EXPECT_FALSE(kelimeTahtasiController::kelimeGorunuyor(card));
    EXPECT_TRUE(card.child(0)->activeSelf());
    EXPECT_FALSE(voice().isPlaying()) << "turning back says nothing";
    EXPECT_TRUE(tick.isPlaying());

    // Another card says its own word.
    tap(*cards()[0]);
    EXPECT_EQ(voiceClip(), "red.mp3");
}

TEST_F(WordBoardTest, ListenToAllReadsTheNineInOrderLightingEach) {
    open();
    play();
    tap("hepsiniDinle");
    EXPECT_FALSE(ctrl().hepsiniDinle->interactable()) << "one reading at a time";
    std::vector<std::string> heard;
    // The condition is polled once a frame, so a word is noted only when the clip differs from the
    // last one noted; a clip playing for many frames counts once. This relies on neighbouring
    // words being different. dinlenen is the index of the card being read and turns negative at
    // the end, which stops the loop.
    ASSERT_TRUE(runUntil(
        [&] {
            if (ctrl().dinlenen >= 0 && voice().isPlaying() &&
                (heard.empty() || heard.back() != voiceClip())) {
                heard.push_back(voiceClip());
                GameObject& card = *cards()[ctrl().dinlenen];
                EXPECT_TRUE(lit(card)) << card.name;
                int litCount = 0;
                for (auto* c : cards()) litCount += lit(*c);
                EXPECT_EQ(litCount, 1);
            }
            return ctrl().dinlenen < 0;
        },
        60));
    std::vector<std::string> expected;
    for (const auto& w : kWords) expected.push_back(w + ".mp3");
    EXPECT_EQ(heard, expected);
    for (auto* c : cards()) EXPECT_FALSE(lit(*c));
    EXPECT_TRUE(ctrl().hepsiniDinle->interactable());
}

TEST_F(WordBoardTest, TheSideMenuHoldsTheReading) {
    open();
    play();
    tap("hepsiniDinle");
    run(0.2);
    ASSERT_EQ(ctrl().dinlenen, 0);
    tap("pause");
    run(0.6);  // the menu freezes the game half a second after it opens
    // Read after the freeze, not assumed to be 0, because the reading runs on until the menu stops
    // the game.
    const int held = ctrl().dinlenen;
    ASSERT_GE(held, 0);
    run(3);
    EXPECT_EQ(ctrl().dinlenen, held) << "frozen while the menu is open";
    EXPECT_FALSE(voice().isPlaying());
    tap("resume");
    // Checked every frame, so the step to the next card is seen even if it is short. It shows that
    // the reading goes on from the held card and does not start over.
    ASSERT_TRUE(runUntil([&] { return ctrl().dinlenen == held + 1; }, 10));
}

TEST_F(WordBoardTest, HoldingTheSunMakesItWhirlUntilLetGo) {
    open();
    auto* turn = scene().find("gunesIsinlari")->getComponent<game::decor::RotateAnim>();
    const float slow = turn->speed;
    GameObject& sun = *scene().find("gunesYuzu");
    // Press and release are injected separately because tap() lets go in the very next frame,
    // leaving no moment to check the speed while held. Both use pointer 1, so they belong to the
    // same touch.
    frame([&] { Input::injectPointer(1, TouchPhase::Began, screenOf(sun)); });
    EXPECT_GT(turn->speed, slow * 10);
    frame([&] { Input::injectPointer(1, TouchPhase::Ended, screenOf(sun)); });
    EXPECT_FLOAT_EQ(turn->speed, slow);
}

// Content that is not quite right: no sounds, a picture that does not load, a very long word.
TEST_F(WordBoardTest, ImperfectContentStillMakesABoard) {
    open([&](std::vector<Q>& qs) {
        for (auto& q : qs) q.soundName.reset();
        // The file exists but holds plain text, so it is the decoding that fails, not the lookup.
        // One of nine questions goes, leaving eight.
        qs[2].imageName = junk("broken.png");
        qs[5].text = "supercalifragilisticexpialidocious";
    });
    EXPECT_EQ(ctrl().questionCount(), 8u) << "the broken picture is dropped";
    play();
    ASSERT_EQ(cards().size(), 8u);
    // Found by name because the dropped picture shifts the later cards: question 5 is now card 4.
    GameObject& longWord = *scene().find("supercalifragilisticexpialidocious");
    tap(longWord);
    EXPECT_TRUE(kelimeTahtasiController::kelimeGorunuyor(longWord));
    EXPECT_FALSE(voice().isPlaying()) << "no sound to say";
    EXPECT_TRUE(ctrl().tikAS->isPlaying());
    tap("hepsiniDinle");
    EXPECT_TRUE(runUntil([&] { return ctrl().dinlenen < 0; }, 30)) << "silent cards still end";
}

TEST_F(WordBoardTest, FirstVisitSpeaksTheTutorialOnce) {
    // Undoes the 1 from SetUp, and has to come before open() so that the scene loads as a first
    // visit.
    Settings::instance().setInt(game::word_board::kTutorialKey, 0);
    open();
    GameObject* panel = scene().find("tutorialPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->activeInHierarchy());
    run(1.2);
    auto* spoken = scene().find("tutorialAS")->getComponent<AudioSource>();
    ASSERT_NE(spoken->clip(), nullptr) << "the first line is voiced";
    EXPECT_TRUE(spoken->isPlaying());
    // Nothing is tapped here: the tutorial has to run to its end and store the 1 by itself, within
    // 60 seconds of engine time.
    EXPECT_TRUE(runUntil(
        [&] { return Settings::instance().getInt(game::word_board::kTutorialKey, 0) == 1; }, 60));
}

}  // namespace
}  // namespace acttest
