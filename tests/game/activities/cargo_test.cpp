// The cargo letters activity in its real scene: words dealt as shuffled crates under their slots,
// right taps gliding into place, wrong taps clearing the picture and costing hearts, the lost
// word written out, the side menu, the score, and content that is not quite right.
#include <set>

#include "engine/anim/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/activities/cargo/controller.h"
#include "game/activities/kinds.h"
#include "game/cache/culture.h"
#include "tests/game/activity/activity_fixture.h"

namespace acttest {
namespace {

using game::cargo::kargoController;

// Plays whole words in the real scene. A word gives one slot for each character and one crate for
// each character that is not a space, and the helpers pick crates by the letter they carry, since
// the order of the deal is random.
class CargoTest : public ActivityTest {
  protected:
    void SetUp() override {
        ActivityTest::SetUp();
        game::registerActivityKinds();
        Settings::instance().setInt("kargoTutorial", 1);
    }
    void TearDown() override {
        // Puts the culture back before the base class cleans up, so that a test which changes it
        // does not affect the next one.
        game::setCulture("tr-TR");
        ActivityTest::TearDown();
    }
    /// Opens "KKW01" with one question per text, each with a picture and a sound, unless
    /// `edit` changes them.
    void open(const std::vector<std::string>& texts,
              const std::function<void(std::vector<Q>&)>& edit = {}) {
        std::vector<Q> qs;
        int i = 0;
        for (const auto& t : texts) {
            // Numbers the files k1, k2 and so on, so each question has its own picture and sound
            // even when two texts are the same.
            const std::string stem = "k" + std::to_string(++i);
            qs.push_back({t, png(stem + ".png"), mp3(stem + ".mp3")});
        }
        // Runs once the valid defaults are in place, so a test spoils only the part it is about.
        if (edit) edit(qs);
        catalogue({{"Meyveler", "Kargo Harfleri", "kargo", "KKW01", qs}});
        SceneManager::loadImmediately("KKW01");
        run(0.3);
    }
    kargoController& ctrl() {
        return *scene().find("kargoController")->getComponent<kargoController>();
    }
    void play() {
        tap("playbutton");
        ASSERT_TRUE(waitWord());
    }
    /// Runs until a new word's slots exist (the crates take taps).
    bool waitWord(double maxSec = 20) {
        // Checking `kelimeBitti` as well keeps a word that was just finished from being taken for
        // the next one while its slots are still there.
        return runUntil(
            [&] { return ctrl().slotsReady && !ctrl().kelimeBitti && ctrl().current != nullptr; },
            maxSec);
    }
    // Raw pointers to the present crates; fetch them again for each word.
    std::vector<GameObject*> boxes() {
        std::vector<GameObject*> out;
        for (auto& h : ctrl().objList) out.push_back(h.get());
        return out;
    }
    // A crate's button goes off once it is placed and during a pause, so this tells whether a tap
    // on it could count now.
    static bool clickable(GameObject& box) { return box.getComponent<engine::Button>()->enabled(); }
    std::vector<std::string> names(GameObject* parent) {
        std::vector<std::string> out;
        for (GameObject* c : parent->children()) out.push_back(c->name);
        return out;
    }
    /// The word being played without its spaces.
    std::string expected() {
        std::string s;
        for (const auto& l : ctrl().current->letters) s += l;
        return s;
    }
    /// A clickable crate carrying `letter`, or null.
    GameObject* boxFor(const std::string& letter) {
        // Asking for a clickable crate makes repeated letters work: after one "p" is placed, the
        // next call finds the other.
        for (GameObject* b : boxes())
            if (b->name == letter && clickable(*b)) return b;
        return nullptr;
    }
    /// A crate whose letter is not the one expected next.
    GameObject* wrongBox() {
        // The number of letters placed so far is also the index of the next one expected, so this
        // must not be called once the word is complete. It returns null when every crate carries
        // the wanted letter, as in "oo".
        const auto& want = ctrl().current->letters[size_t(ctrl().lettersCevapSayisi)];
        for (GameObject* b : boxes())
            if (b->name != want) return b;
        return nullptr;
    }
    /// Taps the crates in the word's order.
    void spell() {
        // A copy, because the last tap completes the word and the loop should not depend on what
        // `current` points to then.
        const auto letters = ctrl().current->letters;
        for (const auto& l : letters) {
            GameObject* b = boxFor(l);
            ASSERT_NE(b, nullptr) << l;
            tap(*b);
        }
    }
    /// Taps wrong crates until the word is lost.
    void lose() {
        // A word is lost after as many wrong taps as it has characters, spaces included: "lemon"
        // takes five. The count is read once, before the taps begin.
        const int L = ctrl().letterCount;
        for (int w = 0; w < L; ++w) {
            GameObject* b = wrongBox();
            ASSERT_NE(b, nullptr);
            tap(*b);
        }
        ASSERT_TRUE(ctrl().kelimeBitti);
    }
    Image& picture() { return *ctrl().soruImage; }
    // Converts the 0 to 1 colour component to the 0 to 255 scale on which the steps are given,
    // rounding away float noise.
    int alpha() { return int(std::lround(picture().color.a * 255)); }
};

TEST_F(CargoTest, HeartsFallAtThirdsOfTheLengthInSinglePrecisionWithHalvesToEven) {
    struct Row {
        int L, heart0, heart1, heart2, step;
    };
    // heart0 -1: never lost before the word is.
    const Row table[] = {{2, -1, 1, 2, 92},
                         {3, 1, 2, 3, 61},
                         {5, 2, 3, 5, 37},
                         {8, 3, 5, 8, 23},
                         {12, 4, 8, 12, 15},
                         // 0.33 x 50 is 16.5 exactly in single precision: it goes to 16.
                         {50, 16, 33, 50, 3}};
    for (const Row& r : table) {
        SCOPED_TRACE("L = " + std::to_string(r.L));
        // The number of the wrong tap at which each heart is first lost, or -1 if it never is.
        // With two letters, a third (0.67) and two thirds (1.33) both round to 1. One call names a
        // single heart, so heart 1 takes that tap and heart 0 has none of its own.
        int first[3] = {-1, -1, -1};
        for (int w = 1; w <= r.L; ++w) {
            const int h = kargoController::kaybedilenKalp(r.L, w);
            if (h >= 0 && first[h] < 0) first[h] = w;
        }
        EXPECT_EQ(first[0], r.heart0);
        EXPECT_EQ(first[1], r.heart1);
        EXPECT_EQ(first[2], r.heart2);
        // The picture starts at 70 and has 185 left to reach 255. The step is that divided by the
        // length and rounded down: 185 / 3 gives 61 and 185 / 50 gives 3.
        EXPECT_EQ(kargoController::alphaAdimi(r.L), r.step);
    }
    // Both values lie exactly on a half: 2.5 goes down to 2 and 3.5 up to 4, the even neighbour
    // each time.
    EXPECT_EQ(kargoController::yuvarla(2.5f), 2);
    EXPECT_EQ(kargoController::yuvarla(3.5f), 4);
}

TEST_F(CargoTest, LettersAreLowerCasedByEnglishRulesWhateverTheCulture) {
    // Turkish rules would turn "I" into a dotless i, so with this culture set "Ice cream" shows
    // whether the current culture gets into the lower-casing.
    ASSERT_TRUE(game::setCulture("tr-TR"));
    using V = std::vector<std::string>;
    EXPECT_EQ(game::cargo::harfler("Ice cream"), (V{"i", "c", "e", " ", "c", "r", "e", "a", "m"}));
    EXPECT_EQ(game::cargo::harfler("İGLOO"), (V{"i", "g", "l", "o", "o"}));
    EXPECT_EQ(game::cargo::harfler("I\xCC\x87"
                                   "ce"),
              (V{"i", "c", "e"}));  // a decomposed capital dotted I
    EXPECT_EQ(game::cargo::harfler("Café"), (V{"c", "a", "f", "é"}));
    EXPECT_EQ(game::cargo::harfler("a\tb"), (V{"a", " ", "b"}));
    EXPECT_EQ(game::cargo::trimText(" \t Ice cream \n"), "Ice cream");
    // The bytes C2 A0 are a no-break space in UTF-8, which is trimmed like an ordinary one.
    EXPECT_EQ(game::cargo::trimText("\xC2\xA0kiwi\xC2\xA0"), "kiwi");

    // The scene deals the trimmed, lower-cased text.
    open({"  Ice cream "});
    // The question keeps its capital and loses only the outer spaces; the lower-casing applies to
    // the letters that are dealt.
    EXPECT_EQ(*ctrl().soruList[0]->soru, "Ice cream");
    play();
    EXPECT_EQ(names(ctrl().cevapYanlisParent.get()),
              (V{"i", "c", "e", " ", "c", "r", "e", "a", "m"}));
}

TEST_F(CargoTest, ATwoWordTextHasABosSlotForItsSpaceAndNoCrate) {
    open({"Ice cream"});
    play();
    auto& c = ctrl();
    EXPECT_EQ(c.as_->clip(), c.current->soruSesi) << "the word is said as it is dealt";
    // "ice cream" has nine characters with the space and eight without it, hence nine slots and
    // eight crates.
    EXPECT_EQ(c.letterCount, 9);
    EXPECT_EQ(c.letterSayisi, 8);
    ASSERT_EQ(boxes().size(), 8u);
    for (GameObject* b : boxes()) EXPECT_NE(b->name, " ");
    ASSERT_EQ(c.konumParent->childCount(), 9u);
    // Only index 3, where the space falls, is a "bos" slot.
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(c.konumParent->child(i)->name == "bos", i == 3) << i;

    spell();
    run(0.6);  // the last glide ends
    // Each crate sits on the slot of its own character; "c" of "cream" skipped the space's.
    const std::string word = "ice cream";
    std::set<size_t> used;
    for (GameObject* b : boxes()) {
        const Vec3 p = b->transform().position();
        // 99 is beyond every slot index, so it stays only if the crate lies on no slot.
        size_t at = 99;
        for (size_t i = 0; i < 9; ++i) {
            const Vec3 s = c.konumParent->child(i)->transform().position();
            if (std::abs(s.x - p.x) < 1e-3f && std::abs(s.y - p.y) < 1e-3f) at = i;
        }
        ASSERT_LT(at, 9u) << b->name << " is on no slot";
        EXPECT_EQ(std::string(1, word[at]), b->name);
        // insert() reports false for an index already present, which catches two crates stacked on
        // one slot; both "c" and "e" occur twice in this word.
        EXPECT_TRUE(used.insert(at).second);
    }
    EXPECT_EQ(used.count(3), 0u);
    EXPECT_EQ(c.dogruSayisi, 1);
}

TEST_F(CargoTest, GapsOfSeveralSpacesGiveASlotEachAndLettersLandInTheirOwn) {
    open({"a   b"});
    play();
    ASSERT_EQ(ctrl().konumParent->childCount(), 5u);
    spell();
    run(0.6);
    for (GameObject* box : boxes()) {
        // The three spaces take slots 1 to 3, so "a" belongs in slot 0 and "b" in slot 4.
        const size_t at = box->name == "a" ? 0 : 4;
        EXPECT_NEAR(box->transform().position().x,
                    ctrl().konumParent->child(at)->transform().position().x, 1e-3f)
            << box->name;
    }
}

TEST_F(CargoTest, EitherCrateOfARepeatedLetterIsTakenAndBothAreUsedInTurn) {
    open({"apple"});
    play();
    auto& c = ctrl();
    std::vector<GameObject*> ps;
    for (GameObject* b : boxes())
        if (b->name == "p") ps.push_back(b);
    // Both crates are kept by pointer, so the test can take them in the opposite order to the one
    // `boxFor` would choose.
    ASSERT_EQ(ps.size(), 2u);
    tap(*boxFor("a"));
    tap(*ps[1]);  // the second "p" crate for the first "p"
    EXPECT_FALSE(clickable(*ps[1]));
    EXPECT_EQ(c.wrongCount, 0);
    // A tap on a placed crate counts neither as the next "p" nor as a mistake, although "p" is the
    // letter expected now.
    tap(*ps[1]);  // placed: nothing happens
    EXPECT_EQ(c.lettersCevapSayisi, 2);
    EXPECT_EQ(c.wrongCount, 0);
    tap(*ps[0]);
    EXPECT_EQ(c.lettersCevapSayisi, 3);
    EXPECT_EQ(c.wrongCount, 0);
    tap(*boxFor("l"));
    tap(*boxFor("e"));
    EXPECT_EQ(c.dogruSayisi, 1);
    EXPECT_EQ(alpha(), 255) << "a completed word shows its picture clearly";
    EXPECT_TRUE(scene().find("starsFX")) << "the finish burst";
    EXPECT_EQ(c.as_->player().lastClip(), c.finishSound) << "and its sound";
}

TEST_F(CargoTest, ACrateGlidesIntoItsSlotInHalfASecond) {
    open({"kiwi"});
    play();
    GameObject& k = *boxFor("k");
    // Both positions are copied before the tap, since the crate's own changes while it glides.
    const Vec3 from = k.transform().position();
    const Vec3 to = ctrl().konumParent->child(0)->transform().position();
    tap(k);
    run(0.25);
    const Vec3 mid = k.transform().position();
    // Halfway through, the crate must be away from both ends; a jump would already be at the slot
    // and fail the next check.
    EXPECT_GT(std::abs(mid.x - from.x) + std::abs(mid.y - from.y), 0.01f);
    EXPECT_GT(std::abs(mid.x - to.x) + std::abs(mid.y - to.y), 0.01f);
    run(0.3);
    EXPECT_NEAR(k.transform().position().x, to.x, 1e-4f);
    EXPECT_NEAR(k.transform().position().y, to.y, 1e-4f);
    EXPECT_FALSE(k.getComponent<game::cargo::kargoItemMove>()->shouldLerp);
}

// If each of the sixteen deals had an even chance of the word's own order, a game that let it
// through would escape notice about once in 65536 runs.
TEST_F(CargoTest, AShuffleInTheWordsOwnOrderIsDealtAgain) {
    // Two different letters come out in their own order half the time: eight words each with
    // and without a space between them would all but surely show one if the deal let it through.
    const std::vector<std::string> words = {"ab", "c d", "ef", "g h", "ij", "k l", "mn", "o p",
                                            "qr", "s t", "uv", "w x", "yz", "b a", "dc", "f e"};
    open(words);
    tap("playbutton");
    for (size_t i = 0; i < words.size(); ++i) {
        ASSERT_TRUE(waitWord()) << i;
        const std::string word = expected();
        std::string dealt;
        for (GameObject* b : boxes()) dealt += b->name;
        // Both strings leave out the space, so "c d" is compared as "cd".
        EXPECT_NE(dealt, word);
        spell();
    }
    ASSERT_TRUE(runUntil([&] { return ctrl().oyunBitti; }, 10));
    EXPECT_EQ(ctrl().score, 100);
}

// These words have no order other than their own, so dealing again until the order differs would
// never end. The time limit on the wait turns such an endless loop into a failure.
TEST_F(CargoTest, SingleLetterAndSameLetterWordsAreDealtAsTheyCome) {
    open({"a", "oo", "zzz", "b b"});
    tap("playbutton");
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(waitWord(10)) << "word " << i << " was never dealt";
        spell();
    }
    ASSERT_TRUE(runUntil([&] { return ctrl().oyunBitti; }, 10));
    EXPECT_EQ(ctrl().score, 100);
}

TEST_F(CargoTest, CratesTakeNoTapBeforeTheSlotsExist) {
    open({"lemon"});
    tap("playbutton");
    // Catches the moment when all five crates exist but their slots do not.
    ASSERT_TRUE(runUntil([&] { return ctrl().objList.size() == 5; }, 5));
    ASSERT_FALSE(ctrl().slotsReady);
    for (GameObject* b : boxes()) {
        EXPECT_FALSE(clickable(*b));
        // Calls the handler directly, past the disabled button, to show that it also ignores the
        // crate by itself.
        ctrl().cevapVer(*b);
    }
    EXPECT_EQ(ctrl().lettersCevapSayisi, 0);
    EXPECT_EQ(ctrl().wrongCount, 0);
    ASSERT_TRUE(waitWord());
    for (GameObject* b : boxes()) EXPECT_TRUE(clickable(*b));
}

TEST_F(CargoTest, WrongTapsClearThePictureAndCostHeartsThenTheWordIsShownWrittenOut) {
    open({"lemon", "pear"});
    play();
    auto& c = ctrl();
    const int L = c.letterCount;
    const int step = kargoController::alphaAdimi(L);
    EXPECT_EQ(alpha(), 70);
    for (GameObject* a : c.cevapYanlisParent->children())
        EXPECT_LT(a->transform().localScale.x, 0.01f) << "answer letters wait unseen";
    for (int w = 1; w <= L; ++w) {
        tap(*wrongBox());
        // With five letters the step is 37, so the picture goes 107, 144, 181, 218. The last tap
        // is left out here and checked after the loop, where the picture must be fully clear.
        if (w < L) {
            EXPECT_EQ(alpha(), 70 + w * step);
        }
        for (int h = 0; h < 3; ++h) {
            // L + 1 stands for a heart that no tap takes, so the comparison below expects it to
            // stay throughout. For "lemon" the hearts go at taps 2, 3 and 5.
            int lostAt = L + 1;
            for (int v = 1; v <= L; ++v)
                if (kargoController::kaybedilenKalp(L, v) == h) {
                    lostAt = v;
                    break;
                }
            EXPECT_EQ(c.kalpVar(h), w < lostAt) << "heart " << h << " after " << w;
        }
    }
    EXPECT_EQ(alpha(), 255);
    // Losing the word sets the count back to 0, so the next one starts without mistakes.
    EXPECT_EQ(c.wrongCount, 0);
    EXPECT_TRUE(c.kelimeBitti);
    run(0.1);
    EXPECT_EQ(c.konumParent->childCount(), 0u) << "the slots go";
    for (GameObject* b : c.ItemParent->children()) EXPECT_FALSE(b->activeSelf());
    // The slots are gone after 0.1 s, but the answer letters need time to grow to full size.
    run(1.0);
    std::string shown;
    for (GameObject* a : c.cevapYanlisParent->children()) {
        EXPECT_GT(a->transform().localScale.x, 0.9f) << a->name;
        shown += game::cargo::crateLabel(*a)->text();
    }
    EXPECT_EQ(shown, c.current->soru.value_or(""));
    tap(*c.ItemParent->child(0));  // hidden crates take no taps
    EXPECT_EQ(c.wrongCount, 0);

    // The next word comes with every heart back.
    ASSERT_TRUE(waitWord(10));
    for (int h = 0; h < 3; ++h) EXPECT_TRUE(c.kalpVar(h));
    EXPECT_EQ(alpha(), 70);
    EXPECT_EQ(c.dogruSayisi, 0);
    // The lost word has left the list, while the one now being played is still in it.
    EXPECT_EQ(c.soruList.size(), 1u);
}

TEST_F(CargoTest, ThePauseSwitchesCratesOffAndResumeBringsBackOnlyThoseThatHadTaps) {
    open({"grapes"});
    play();
    auto& c = ctrl();
    GameObject& first = *boxFor(c.current->letters[0]);
    tap(first);
    EXPECT_FALSE(clickable(first));
    tap("pause");
    for (GameObject* b : boxes()) EXPECT_FALSE(clickable(*b));
    // Game time stands still in the pause, so the menu is given real time to open.
    runRealtime(0.8);
    tap("resume");
    EXPECT_FALSE(c.isPuause);
    // Resume must restore each crate's earlier state; switching all of them on would let the
    // placed one be tapped again.
    for (GameObject* b : boxes()) EXPECT_EQ(clickable(*b), b != &first) << b->name;
    tap(first);  // the placed crate stays placed
    EXPECT_EQ(c.lettersCevapSayisi, 1);
    EXPECT_EQ(c.wrongCount, 0);
    // Starts at 1 because the first letter was placed before the pause.
    for (size_t i = 1; i < c.current->letters.size(); ++i) tap(*boxFor(c.current->letters[i]));
    EXPECT_EQ(c.dogruSayisi, 1);
}

TEST_F(CargoTest, CratesMadeWhileTheMenuOpensWaitForResume) {
    open({"ox"});
    tap("playbutton");
    // Paused as the crates open, the slots come within the menu's first half second.
    ASSERT_TRUE(runUntil(
        [&] {
            // The list is empty until the first crate is made, and its handle may be null, so both
            // are checked before the animator is read.
            auto* first = ctrl().objList.empty() ? nullptr : ctrl().objList[0].get();
            return first && first->getComponent<Animator>()->isInState("kargoItemOpenAnim");
        },
        5));
    tap("pause");
    // The slots still arrive after the pause button was tapped. That is when crates normally start
    // to take taps, and here they must stay off until resume.
    ASSERT_TRUE(runUntil([&] { return ctrl().slotsReady; }, 2));
    runRealtime(0.6);
    for (GameObject* b : boxes()) EXPECT_FALSE(clickable(*b));
    tap("resume");
    for (GameObject* b : boxes()) EXPECT_TRUE(clickable(*b));
}

TEST_F(CargoTest, FiveOfSixWordsGiveEightyThreeAndThreeStars) {
    open({"apple", "pear", "lemon", "peach", "kiwi", "cherry"});
    tap("playbutton");
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(waitWord(12)) << i;
        // The third word is lost and the other five are spelled: 5 / 6 is 83.3 percent, shown as
        // 83.
        if (i == 2)
            lose();
        else
            spell();
    }
    ASSERT_TRUE(runUntil([&] { return ctrl().oyunBitti; }, 12));
    run(0.2);
    EXPECT_EQ(ctrl().score, 83);
    EXPECT_EQ(ctrl().scoreText->text(), "83");
    EXPECT_TRUE(ctrl().scoreboard->activeSelf());
    run(2.5);
    int lit = 0;
    for (size_t i = 1; i < ctrl().stars->childCount(); ++i)
        lit += ctrl().stars->child(i)->getComponent<Animator>()->isInState("scoreStarsAnim");
    EXPECT_EQ(lit, 3);
}

TEST_F(CargoTest, EveryWordLostGivesZeroAndNoStars) {
    open({"pear", "kiwi"});
    tap("playbutton");
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(waitWord(12)) << i;
        lose();
    }
    ASSERT_TRUE(runUntil([&] { return ctrl().oyunBitti; }, 12));
    // Long enough for stars to have lit up, so finding none means something.
    run(3);
    EXPECT_EQ(ctrl().score, 0);
    EXPECT_EQ(ctrl().scoreText->text(), "0");
    for (size_t i = 1; i < ctrl().stars->childCount(); ++i)
        EXPECT_FALSE(ctrl().stars->child(i)->getComponent<Animator>()->isInState("scoreStarsAnim"));
}

TEST_F(CargoTest, WordsWithoutPictureSoundOrLettersAreDroppedAndLongOnesFit) {
    // Of six texts only "pear" and the long word remain: two have no letters, "kiwi" gets an
    // unreadable picture and "lemon" loses its sound.
    open({"pear", "", "   ", "kiwi", "lemon", "supercalifragilisticexpialidocious"},
         [this](std::vector<Q>& qs) {
             qs[3].imageName = junk("broken.png");
             qs[4].soundName.reset();
         });
    auto& c = ctrl();
    ASSERT_EQ(c.soruList.size(), 2u);
    EXPECT_EQ(c.soruSayisi, 2);
    EXPECT_FALSE(scene().find("confetiFX")) << "the play button comes without confetti";
    tap("playbutton");
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(waitWord(12));
        // The words may come in either order, so the long one is recognised by its length.
        if (c.letterCount > 20) {
            // The long word's rows shrink to the same width, so crates still meet their slots.
            const float s = c.konumParent->transform().localScale.x;
            EXPECT_LT(s, 1.0f);
            // Slots and crates must shrink by the same factor, or the two rows would no longer
            // line up.
            EXPECT_FLOAT_EQ(c.ItemParent->transform().localScale.x, s);
            const float left = c.konumParent->child(0)->transform().position().x;
            const float right = c.konumParent->children().back()->transform().position().x;
            // The view is 10 units high at 16:9, so it is about 17.8 wide and reaches 8.9 to
            // either side of the centre.
            const float halfView = 10.0f * 16 / 9 / 2;
            EXPECT_GT(left, -halfView);
            EXPECT_LT(right, halfView);
        }
        spell();
    }
    ASSERT_TRUE(runUntil([&] { return c.oyunBitti; }, 12));
    EXPECT_EQ(c.score, 100);
}

TEST_F(CargoTest, NoWordLeftReloadsTheScene) {
    open({"pear"}, [this](std::vector<Q>& qs) { qs[0].imageName = junk("x.png"); });
    ASSERT_TRUE(ctrl().soruList.empty());
    // A handle becomes null when its object is destroyed, which proves the reload; a raw pointer
    // would dangle and could even match the new controller's address.
    const Handle<kargoController> before(&ctrl());
    tap("playbutton");
    frames(2);
    EXPECT_EQ(scene().name(), "KKW01");
    EXPECT_EQ(before.get(), nullptr) << "the scene was loaded again";
    run(0.3);
    // The new scene reads the same catalogue and again finds no usable word, yet it must not treat
    // that as a finished game.
    EXPECT_TRUE(ctrl().soruList.empty());
    EXPECT_FALSE(ctrl().oyunBitti);
}

}  // namespace
}  // namespace acttest
