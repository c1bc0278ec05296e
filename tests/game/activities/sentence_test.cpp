// The sentence building scene played through the real input path: the shuffled words of a
// sentence, the sentences kept, the dealing and the row's cell sizes, drops onto the row and
// elsewhere, the judging (spaces left out, letter case kept), the right and the wrong outcome,
// the take-back button, penalties and the score.
#include <algorithm>
#include <map>
#include <set>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/activities/kinds.h"
#include "game/activities/sentence/controller.h"
#include "game/catalogue/settings_keys.h"
#include "tests/game/activity/activity_fixture.h"

namespace acttest {
namespace {

using game::sentence::heceCumleController;
using game::sentence::heceCumleDrag;
using game::sentence::kelimeKonumController;

std::vector<std::string> splitAtSpaces(const std::string& s) {
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(' ', from);
        out.push_back(s.substr(from, at - from));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

std::multiset<std::string> bag(const std::vector<std::string>& words) {
    return {words.begin(), words.end()};
}

class SentenceTest : public ActivityTest {
  protected:
    /// A sentence question for each text, each with its own spoken MP3.
    std::vector<Q> sentences(const std::vector<std::string>& texts) {
        std::vector<Q> qs;
        for (size_t i = 0; i < texts.size(); ++i)
            qs.push_back({texts[i], std::nullopt, mp3("s" + std::to_string(i + 1) + ".mp3")});
        return qs;
    }

    /// Opens "COW01" over `qs` (descriptions by question index) with its tutorial seen.
    void open(const std::vector<Q>& qs, const std::map<size_t, std::string>& descriptions = {}) {
        game::registerActivityKinds();
        Settings::instance().setInt(game::settingsKey::heceCumleTutorial, 1);
        catalogue({{"Okul", "Cümle", "cumle", "COW01", qs}});
        auto& questions = *firebaseController::proje->units->front().csms->front().questions;
        for (const auto& [i, d] : descriptions) questions[i].description = d;
        SceneManager::loadImmediately("COW01");
        run(0.3);
    }
    /// Opens, presses play and waits until the first sentence's cards can be dragged.
    void play(const std::vector<Q>& qs, const std::map<size_t, std::string>& descriptions = {}) {
        open(qs, descriptions);
        tap("playbutton");
        ASSERT_TRUE(runUntil([&] { return ready(); }, 10));
    }

    heceCumleController& ctrl() {
        return *scene().find("heceCumleController")->getComponent<heceCumleController>();
    }
    kelimeKonumController& row() { return *ctrl().row(); }
    GameObject& tray() { return *ctrl().itemParent; }
    GameObject& rowObj() { return *ctrl().ItemKonum; }
    const heceCumleController::soruClass& asked() {
        return *ctrl()._soruList[static_cast<size_t>(ctrl().rndSoru)];
    }
    std::vector<std::string> answer() { return splitAtSpaces(*asked().dogruCevap); }
    static heceCumleDrag& dragOf(GameObject& card) { return *card.getComponent<heceCumleDrag>(); }
    static bool live(GameObject& card) {
        return dragOf(card).enabled() && card.getComponent<engine::Collider>()->enabled();
    }
    static bool gliding(GameObject& card) {
        const heceCumleDrag& d = dragOf(card);
        return d.shouldLerp && Time::time() - d.timeStartedLerping < d.lerpTime;
    }
    /// The current sentence is dealt in full and its cards can be picked up.
    bool ready() {
        if (ctrl().oyunBitti || ctrl()._soruList.empty() || row().judging()) return false;
        if (tray().childCount() != static_cast<size_t>(asked().kelimeSayisi)) return false;
        for (GameObject* c : tray().children())
            if (!live(*c) || gliding(*c)) return false;
        return !tray().getComponent<engine::GridLayout>()->enabled() && ctrl().sureBasladiMi;
    }
    /// A card in the tray with that name.
    GameObject* card(const std::string& word) {
        for (GameObject* c : tray().children())
            if (c->name == word) return c;
        return nullptr;
    }
    std::string label(GameObject& c) { return c.child(0)->getComponent<engine::Text>()->text(); }
    Vec2 local(GameObject& c) {
        const Vec3 p = c.transform().localPosition;
        return {p.x, p.y};
    }

    /// Presses on `c`, carries it to `to` over a few frames, holds it there so that a physics
    /// step sees the overlap, and lets go.
    void drag(GameObject& c, Vec2 to) {
        const Vec2 from = screenOf(c);
        frame([&] { Input::injectPointer(1, TouchPhase::Began, from); });
        for (int i = 1; i <= 6; ++i) {
            const Vec2 p = from + (to - from) * (static_cast<float>(i) / 6);
            frame([&] { Input::injectPointer(1, TouchPhase::Moved, p); });
        }
        frames(3);
        frame([&] { Input::injectPointer(1, TouchPhase::Ended, to); });
    }
    void drop(const std::string& word) {
        GameObject* c = card(word);
        ASSERT_NE(c, nullptr) << word;
        drag(*c, screenOf(rowObj()));
    }
    void build(const std::vector<std::string>& words) {
        for (const std::string& w : words) drop(w);
    }
    /// Builds the asked sentence right and waits for the next one (or the end).
    void buildRight() {
        const int before = ctrl().dogruSay;
        build(answer());
        ASSERT_TRUE(runUntil([&] { return ctrl().dogruSay == before + 1; }, 10));
        ASSERT_TRUE(runUntil([&] { return ready() || ctrl().oyunBitti; }, 10));
    }
    /// Builds the asked sentence in a wrong order (its words reversed) and waits until the cards
    /// are back in the tray.
    void buildWrong() {
        auto words = answer();
        std::reverse(words.begin(), words.end());
        build(words);
        ASSERT_TRUE(runUntil([&] { return ready(); }, 10));
    }
};

// The words of a sentence are split at every single space and dealt in a random order, each
// exactly once; the text is trimmed first. A description that contains the text is the one
// alternative answer.
TEST_F(SentenceTest, TheRecordHoldsTheShuffledWordsAndTheAlternative) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
        std::optional<std::string> description;
        bool alternative;
    };
    const std::vector<Case> cases = {
        {"I have a red pen", {"I", "have", "a", "red", "pen"}, std::nullopt, false},
        {"  Open your book ", {"Open", "your", "book"}, "Open your book;Open the book", true},
        {"the cat and the dog", {"the", "cat", "and", "the", "dog"}, "", false},
        {"I  am", {"I", "", "am"}, "You are", false},
        {"Hello", {"Hello"}, std::nullopt, false},
    };
    std::vector<std::string> texts;
    std::map<size_t, std::string> descriptions;
    for (size_t i = 0; i < cases.size(); ++i) {
        texts.push_back(cases[i].text);
        if (cases[i].description) descriptions[i] = *cases[i].description;
    }
    open(sentences(texts), descriptions);
    ASSERT_EQ(ctrl()._soruList.size(), cases.size());
    EXPECT_EQ(ctrl().soruSayisi, 5);
    bool anyShuffled = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto it = std::find_if(ctrl()._soruList.begin(), ctrl()._soruList.end(),
                               [&](const auto& s) { return s->dogruCevap == c.text; });
        ASSERT_NE(it, ctrl()._soruList.end());
        const auto& s = **it;
        EXPECT_EQ(bag(s._kelimeler), bag(c.words));
        EXPECT_EQ(s.kelimeSayisi, static_cast<int>(c.words.size()));
        EXPECT_EQ(s._indexID.size(), c.words.size());
        EXPECT_TRUE(s.isSound);
        anyShuffled = anyShuffled || s._kelimeler != c.words;
        ASSERT_EQ(s.alternatif.size(), c.alternative ? 1u : 0u);
        if (c.alternative) {
            EXPECT_EQ(s.alternatif[0].dogruCevap, c.description);
        }
    }
    EXPECT_TRUE(anyShuffled);
    EXPECT_TRUE(ctrl().charList.empty() && ctrl().charListTMP.empty());
}

// Up to 10 sentences are asked, chosen at random; a sentence without its sound or its text
// takes no part, and an activity left with none reloads its scene from the play button.
TEST_F(SentenceTest, TenOfElevenSentencesAreKeptAndIncompleteOnesAreDropped) {
    std::vector<std::string> texts;
    for (int i = 1; i <= 11; ++i) texts.push_back("word" + std::to_string(i) + " here");
    open(sentences(texts));
    EXPECT_EQ(ctrl()._soruList.size(), 10u);
    EXPECT_EQ(ctrl().soruSayisi, 10);
    std::set<std::optional<std::string>> kept;
    for (const auto& s : ctrl()._soruList) kept.insert(s->dogruCevap);
    EXPECT_EQ(kept.size(), 10u);
    SceneManager::shutdown();

    auto qs = sentences({"a good one", "", "no sound", "bad sound", "   "});
    qs[2].soundName = std::nullopt;
    qs[3].soundName = junk("bad.mp3");
    open(qs);
    // An empty text is still a text: it is played as one empty card.
    std::set<std::optional<std::string>> left;
    for (const auto& s : ctrl()._soruList) left.insert(s->dogruCevap);
    EXPECT_EQ(left, (std::set<std::optional<std::string>>{"a good one", "", "   "}));
    SceneManager::shutdown();

    qs = sentences({"no sound"});
    qs[0].soundName = std::nullopt;
    open(qs);
    EXPECT_TRUE(ctrl()._soruList.empty());
    tap("playbutton");
    run(0.2);
    EXPECT_TRUE(scene().find("playbutton")) << "the scene was loaded again";
    EXPECT_FALSE(ctrl().oyunBasladiMi);
}

// The row takes the words' number as its columns, then the cell size by the cards dealt.
TEST_F(SentenceTest, TheRowsCellsFollowTheNumberOfWords) {
    struct Case {
        int words;
        Vec2 cell;
        bool fixed;
        int columns;
    };
    for (const Case& c :
         {Case{3, {220, 120}, true, 5}, Case{5, {220, 120}, true, 5}, Case{8, {180, 100}, true, 8},
          Case{10, {150, 90}, true, 10}, Case{12, {120, 70}, false, 0}}) {
        SCOPED_TRACE(std::to_string(c.words) + " words");
        std::string text;
        for (int i = 0; i < c.words; ++i) text += (i ? " w" : "w") + std::to_string(i);
        play(sentences({text}));
        auto& grid = *rowObj().getComponent<engine::GridLayout>();
        EXPECT_EQ(grid.cellSize, c.cell);
        EXPECT_EQ(grid.constraint == engine::GridLayout::Constraint::FixedColumnCount, c.fixed);
        if (c.fixed) {
            EXPECT_EQ(grid.constraintCount, c.columns);
        }
        EXPECT_EQ(row().kelimSayisi, c.words);
        EXPECT_TRUE(row()._konumList.empty());
        // Every card shows its word, is named after it and has played its entry.
        std::vector<std::string> dealt;
        for (GameObject* card : tray().children()) {
            EXPECT_EQ(label(*card), card->name);
            EXPECT_EQ(card->getComponent<engine::Animator>()->currentState(), "heceCumleGirisAnim");
            dealt.push_back(card->name);
        }
        EXPECT_EQ(dealt, asked()._kelimeler) << "dealt in the shuffled order";
        SceneManager::shutdown();
    }
}

// A right sentence: its cards burst and leave, the right sound, then the sentence read and
// written, and 4 s later the next sentence; with a one-word sentence the single drop completes
// it, and after the last one the activity ends after that pause.
TEST_F(SentenceTest, ARightSentenceIsReadShownAndFollowedByTheNext) {
    play(sentences({"Hello", "I like red apples"}));
    while (asked().kelimeSayisi != 1) {
        // Deal the one-word sentence first: build the other right and come back.
        buildRight();
        ASSERT_FALSE(ctrl().oyunBitti);
    }
    const bool last = ctrl()._soruList.size() == 1;
    drop("Hello");
    EXPECT_EQ(rowObj().childCount(), 1u);
    EXPECT_TRUE(row().judging());
    EXPECT_FALSE(row().returnButton->getComponent<engine::Button>()->interactable());
    run(0.9);
    EXPECT_EQ(row().cards().size(), 1u) << "1 s before the outcome";
    run(0.2);
    EXPECT_TRUE(row().cards().empty());
    EXPECT_EQ(row().as_->player().lastClip(), row().yes);
    ASSERT_TRUE(runUntil([&] { return row().gs->isPlaying(); }, 3));
    EXPECT_EQ(row().gs->clip(), row().ses);
    EXPECT_EQ(row().dogruCevapText->text(), "Hello");
    EXPECT_EQ(ctrl().dogruSay, last ? 1 : 0) << "counted after the pause";
    run(3.8);
    EXPECT_FALSE(ctrl().scoreboard->activeSelf());
    run(0.5);
    EXPECT_EQ(row().dogruCevapText->text(), " ");
    EXPECT_TRUE(row().returnButton->getComponent<engine::Button>()->interactable());
    if (!last) {
        ASSERT_TRUE(runUntil([&] { return ready(); }, 10));
        buildRight();
    }
    ASSERT_TRUE(runUntil([&] { return ctrl().scoreboard->activeSelf(); }, 3));
    EXPECT_EQ(ctrl().score, 100);
    EXPECT_EQ(ctrl().scoreText->text(), "100");
}

// Only the joined letters count: another order that joins into the same letters is right, a
// difference in letter case is wrong, and an alternative answer is right too.
TEST_F(SentenceTest, TheJudgingComparesTheLettersWithoutSpacesAndKeepsCase) {
    struct Case {
        std::string text;
        std::optional<std::string> description;
        std::vector<std::string> built;
        bool right;
    };
    for (const Case& c : {Case{"ab a b", std::nullopt, {"a", "b", "ab"}, true},
                          Case{"a A", std::nullopt, {"A", "a"}, false},
                          Case{"red big", "big red", {"big", "red"}, false},
                          // With an alternative the sentence's own text still counts.
                          Case{"big red", "big red ball", {"big", "red"}, true},
                          Case{"I  am", std::nullopt, {"I", "", "am"}, true}}) {
        SCOPED_TRACE(c.text);
        std::map<size_t, std::string> d;
        if (c.description) d[0] = *c.description;
        play(sentences({c.text}), d);
        build(c.built);
        run(2.2);
        EXPECT_EQ(ctrl().dogruSay + (ctrl()._soruList.empty() ? 1 : 0), c.right ? 1 : 0);
        EXPECT_EQ(ctrl().yanlisSay, c.right ? 0 : 1);
        SceneManager::shutdown();
    }
}

// A card let go anywhere but on the row (on the tray, on another card, on empty space) is back
// at once where its drag began: no sound, nothing counted.
TEST_F(SentenceTest, ACardLetGoOffTheRowJumpsBackSilently) {
    play(sentences({"one two three four"}));
    GameObject* moved = tray().child(0);
    GameObject* other = tray().child(2);
    const Vec2 home = local(*moved);
    struct Case {
        const char* where;
        Vec2 to;
    };
    for (const Case& c : {Case{"tray", screenOf(tray()) + Vec2{0, 90}},
                          Case{"card", screenOf(*other)}, Case{"space", {640, 700}}}) {
        SCOPED_TRACE(c.where);
        const auto clipBefore = row().efektAS->player().lastClip();
        drag(*moved, c.to);
        EXPECT_EQ(moved->parent(), &tray());
        EXPECT_EQ(local(*moved), home);
        EXPECT_FALSE(dragOf(*moved).shouldLerp);
        EXPECT_EQ(row().cevapSayisi, 0);
        EXPECT_TRUE(row()._konumList.empty());
        EXPECT_EQ(row().efektAS->player().lastClip(), row().tap) << "only the pick-up";
        (void)clipBefore;
        EXPECT_NE(row().as_->player().lastClip(), row().no);
    }
    // The card still goes onto the row afterwards.
    drag(*moved, screenOf(rowObj()));
    EXPECT_EQ(moved->parent(), &rowObj());
    EXPECT_EQ(row().cevapSayisi, 1);
    EXPECT_EQ(row()._konumList.front(), home);
    EXPECT_EQ(row().efektAS->player().lastClip(), row().pop);
}

// The row shows the words in drop order; a repeated word gives two cards, either first.
TEST_F(SentenceTest, TheRowLinesTheWordsUpInDropOrder) {
    play(sentences({"the cat and the dog"}));
    std::vector<GameObject*> order;
    for (const char* w : {"dog", "the", "cat", "the"}) {
        GameObject* c = card(w);
        ASSERT_NE(c, nullptr) << w;
        order.push_back(c);
        drag(*c, screenOf(rowObj()));
        EXPECT_FALSE(live(*c));
    }
    frames(2);
    EXPECT_EQ(row().cards(), order);
    EXPECT_EQ(row().metin, "dogthecatthe");
    float x = -1e9f;
    for (GameObject* c : order) {
        EXPECT_GT(local(*c).x, x) << "left to right in drop order";
        x = local(*c).x;
    }
    EXPECT_EQ(tray().childCount(), 1u);
}

// After a wrong sentence every card is back in the tray at one of the places the cards were
// taken from, none shared, and can be dragged again; every third wrong sentence is a penalty.
TEST_F(SentenceTest, AWrongSentenceSendsTheCardsBackAndEveryThirdIsAPenalty) {
    play(sentences({"we go to school now", "one more"}));
    while (asked().kelimeSayisi != 5) buildRight();
    std::set<std::pair<float, float>> places;
    for (GameObject* c : tray().children()) places.insert({local(*c).x, local(*c).y});
    ASSERT_EQ(places.size(), 5u);

    for (int wrong = 1; wrong <= 4; ++wrong) {
        SCOPED_TRACE(wrong);
        auto words = answer();
        std::reverse(words.begin(), words.end());
        build(words);
        run(1.9);
        EXPECT_EQ(row().cards().size(), 5u) << "2 s before the outcome";
        EXPECT_EQ(ctrl().yanlisSay, (wrong - 1) % 3);
        ASSERT_TRUE(runUntil([&] { return ready(); }, 5));
        EXPECT_EQ(row().as_->player().lastClip(), row().no);
        EXPECT_TRUE(row().cards().empty());
        EXPECT_TRUE(row()._konumList.empty());
        EXPECT_EQ(row().cevapSayisi, 0);
        std::set<std::pair<float, float>> now;
        for (GameObject* c : tray().children()) {
            EXPECT_TRUE(live(*c));
            EXPECT_EQ(RectTransform::of(*c).size(), Vec2(220, 120));
            now.insert({local(*c).x, local(*c).y});
        }
        EXPECT_EQ(now, places);
        EXPECT_EQ(ctrl().yanlisSay, wrong % 3);
        EXPECT_EQ(ctrl().ucluYanlisSay, wrong / 3);
    }
    EXPECT_EQ(ctrl()._soruList.size(), static_cast<size_t>(2 - ctrl().dogruSay))
        << "the sentence is asked again";
}

// The take-back button sends each card on the row to its own home and counts nothing; it does
// nothing while a sentence is judged or while a wrong sentence's cards are sent back.
TEST_F(SentenceTest, TakeBackReturnsEveryCardHomeAndCountsNothing) {
    play(sentences({"I have a red pen"}));
    std::map<GameObject*, Vec2> homes;
    for (GameObject* c : tray().children()) homes[c] = local(*c);
    auto words = answer();
    drop(words[3]);
    drop(words[0]);
    ASSERT_EQ(row().cards().size(), 2u);
    tap("returnButton");
    run(0.6);
    EXPECT_TRUE(row().cards().empty());
    for (auto& [c, home] : homes) {
        EXPECT_EQ(c->parent(), &tray());
        EXPECT_NEAR(local(*c).x, home.x, 1e-3);
        EXPECT_NEAR(local(*c).y, home.y, 1e-3);
        EXPECT_TRUE(live(*c));
    }
    EXPECT_EQ(row().cevapSayisi, 0);
    EXPECT_EQ(row().metin, "");
    EXPECT_EQ(ctrl().yanlisSay, 0);
    EXPECT_EQ(ctrl().dogruSay, 0);

    // While judging and while sending back the button changes nothing.
    std::reverse(words.begin(), words.end());
    build(words);
    row().yenileButton();
    EXPECT_EQ(row().cards().size(), 5u);
    ASSERT_TRUE(runUntil([&] { return row().sendingBack(); }, 3));
    frame();
    ASSERT_TRUE(row().sendingBack());
    row().yenileButton();
    ASSERT_TRUE(runUntil([&] { return ready(); }, 5));
    std::set<std::pair<float, float>> now, before;
    for (auto& [c, home] : homes) {
        before.insert({home.x, home.y});
        now.insert({local(*c).x, local(*c).y});
    }
    EXPECT_EQ(now, before) << "each home used once";
    EXPECT_EQ(ctrl().yanlisSay, 1);
}

// Five wrong sentences and no right one: the score is below zero, shown as "0", with no stars;
// 9 right of 10 with one penalty gives 80.
TEST_F(SentenceTest, PenaltiesAndTheTimeBarSetTheScore) {
    play(sentences({"a b", "c d"}));
    for (int i = 0; i < 5; ++i) buildWrong();
    EXPECT_EQ(ctrl().ucluYanlisSay, 1);
    ctrl().currentTime = 0.05f;
    ASSERT_TRUE(runUntil([&] { return ctrl().scoreboard->activeSelf(); }, 5));
    EXPECT_EQ(ctrl().score, -50);
    EXPECT_EQ(ctrl().scoreText->text(), "0");
    run(3);
    for (size_t i = 1; i < ctrl().stars->childCount(); ++i)
        EXPECT_NE(ctrl().stars->child(i)->getComponent<engine::Animator>()->currentState(),
                  "scoreStarsAnim");
    // Nothing moves after the end.
    GameObject* c = tray().child(0);
    const Vec2 at = local(*c);
    drag(*c, screenOf(rowObj()));
    EXPECT_EQ(local(*c), at);
    EXPECT_EQ(heceCumleController::scoreHesaplaQuiz(10, 9 - 1), 80);
}

}  // namespace
}  // namespace acttest
