/*
 * Turns each question into a shuffled sentence and deals its words into the tray. makeItem splits
 * and mixes the words, and afterPrune cuts a long list to ten. playButton asks the first sentence
 * through soruEkle, which picks a random entry of _soruList and starts itemAdd to deal the cards
 * and hand the answers to the row. The row removes a sentence built right and calls soruEkle
 * again, so an emptied list is what ends the activity here. Coroutines resume after the time may
 * have run out, hence the repeated oyunBitti checks.
 */
#include "game/activities/sentence/controller.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/rect_transform.h"
#include "game/activity/animation.h"

namespace game::sentence {

using engine::GameObject;

namespace {

ActivityTraits sentenceTraits(const ActivityKind& kind) {
    ActivityTraits t = ActivityTraits::of(kind);
    t.setsOrientation = true;
    t.resetsTimeScale = true;
    t.takesScreenWidth = true;
    t.usesPictures = false;
    t.playEffectScale = 0.5f;
    t.hasOyunBasladiMi = true;
    t.countdown = Countdown::PerActivity;
    t.touchOutsideCloses = true;
    t.endInitialWaitSec = 0.2;
    t.waitAfterBurstSec = 0.5;
    t.scoreDisplay = ScoreDisplay::LabelZeroBelowOne;
    t.confettiScale = 1;
    t.starsScale = 1;
    return t;
}

constexpr size_t kMostSentences = 10;

// Strips whitespace at both ends and keeps it inside: " a  b\n" becomes "a  b". For a blank string
// b reaches e, so the result is empty.
std::string trimmed(const std::string& s) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    size_t b = 0, e = s.size();
    while (b < e && space(s[b])) ++b;
    while (e > b && space(s[e - 1])) --e;
    return s.substr(b, e - b);
}

/// Row cell size and, for short sentences, its column count, by the number of cards dealt.
struct RowCells {
    engine::Vec2 size;
    int columns;  // 0: keep what the word count gave
};
// Bounds are inclusive: 5 cards give 220x120 in 5 columns, 6 give 180x100, 11 give 120x70.
RowCells rowCellsFor(size_t n) {
    if (n <= 5) return {{220, 120}, 5};
    if (n <= 8) return {{180, 100}, 0};
    if (n <= 10) return {{150, 90}, 0};
    return {{120, 70}, 0};
}

}  // namespace

// Removes ' ' only; tabs and line breaks stay. The row joins its words without separators, so an
// answer has to pass through here before the two can be compared.
std::string withoutSpaces(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

heceCumleController::heceCumleController(const ActivityKind& kind)
    : ActivityControllerOf<heceCumleSoru>(sentenceTraits(kind), _soruList,
                                          {.key = &soruClass::key,
                                           .texts = {&soruClass::dogruCevap},
                                           .pictures = {},
                                           .pictureFlag = nullptr,
                                           .sound = &soruClass::cumleSesi,
                                           .soundFlag = &soruClass::isSound}) {}

// Each penalty cancels one right answer: 7 right with 2 penalties passes 5.
int heceCumleController::computeScore() {
    return scoreHesaplaQuiz(soruSayisi, dogruSay - ucluYanlisSay);
}

void heceCumleController::afterStart() {
    engine::Input::setMultiTouchEnabled(false);
}

kelimeKonumController* heceCumleController::row() const {
    return ItemKonum ? ItemKonum->getComponent<kelimeKonumController>() : nullptr;
}

// A question without text keeps an empty word list. The description becomes an alternative answer
// only if it contains the whole trimmed text, compared case-sensitively.
ActivityControllerOf<heceCumleSoru>::ItemPtr heceCumleController::makeItem(
    const questionsModel& question) {
    ItemPtr item = ActivityControllerOf<heceCumleSoru>::makeItem(question);
    if (!question.text) return item;
    const std::string text = trimmed(*question.text);
    stringListeKaristir(text, *item);
    if (question.description) {
        const std::string description = trimmed(*question.description);
        if (!description.empty() && description.find(text) != std::string::npos) {
            alternatifClass alternative;
            alternatifMetinReplace(*question.description, alternative, *item);
        }
    }
    return item;
}

// Draws words without replacement. For "a b c", drawing k=1 takes "b" with index "1"; k=1 again
// then takes "c" with "2", and "a" with "0" remains. An empty text still gives one empty word.
void heceCumleController::stringListeKaristir(const std::string& metin, soruClass& newItem) {
    charList.clear();
    size_t from = 0;
    for (;;) {
        const size_t space = metin.find(' ', from);
        // At the last word `space` is npos, so the count is larger than what remains and substr
        // stops at the end of the text.
        charList.push_back(metin.substr(from, space - from));
        if (space == std::string::npos) break;
        from = space + 1;
    }
    charListTMP = charList;
    // Original positions, kept parallel to charListTMP: both must lose the same element k at each
    // draw.
    std::vector<int> left(charList.size());
    for (size_t i = 0; i < left.size(); ++i) left[i] = static_cast<int>(i);
    newItem._kelimeler.clear();
    newItem._indexID.clear();
    while (!charListTMP.empty()) {
        const int k = engine::Random::range(0, static_cast<int>(charListTMP.size()));
        newItem._kelimeler.push_back(charListTMP[static_cast<size_t>(k)]);
        newItem._indexID.push_back(std::to_string(left[static_cast<size_t>(k)]));
        charListTMP.erase(charListTMP.begin() + k);
        left.erase(left.begin() + k);
    }
    // Counted from the list, empty words included, so it equals the number of cards dealt and of
    // drops the row waits for.
    newItem.kelimeSayisi = static_cast<int>(newItem._kelimeler.size());
    charList.clear();
    charListTMP.clear();
    charListTMP2.clear();
}

void heceCumleController::alternatifMetinReplace(const std::string& metin,
                                                 alternatifClass& newItemAlternatif,
                                                 soruClass& newItem) {
    newItemAlternatif.dogruCevap = metin;
    // Its word lists are carried as the sentence's are; the judging reads only the text.
    soruClass scratch;
    // This refills and clears the shared scratch lists, so it must not run while another sentence
    // is being split.
    stringListeKaristir(trimmed(metin), scratch);
    newItemAlternatif._kelimeler = std::move(scratch._kelimeler);
    newItemAlternatif._indexID = std::move(scratch._indexID);
    newItem.alternatif.push_back(std::move(newItemAlternatif));
}

void heceCumleController::afterPrune() {
    if (_soruList.size() > kMostSentences) pickFifteen();
}

// Gives every sentence a random key, sorts by key and keeps the lowest ten. `keyed` shares
// ownership, so clearing _soruList does not destroy the sentences.
void heceCumleController::pickFifteen() {
    std::vector<std::pair<int, std::shared_ptr<soruClass>>> keyed;
    keyed.reserve(_soruList.size());
    for (auto& s : _soruList) keyed.emplace_back(engine::Random::range(0, INT_MAX), s);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    _soruList.clear();
    for (size_t i = 0; i < keyed.size() && i < kMostSentences; ++i)
        _soruList.push_back(keyed[i].second);
}

void heceCumleController::playButton() {
    startPlayPanels(true, true);
    if (timeBar) timeBar->SetMaxTime(maxTime);
    soruEkle();
}

// The grid is on while cards are dealt, so that it places them, and off during play, so that it
// does not move cards being dragged or sent home.
void heceCumleController::setTrayGrid(bool on) {
    if (itemParent)
        if (auto* grid = itemParent->getComponent<engine::GridLayout>()) grid->setEnabled(on);
}

void heceCumleController::soruEkle() {
    // A time-out may end the activity while a right sentence is still being praised.
    if (oyunBitti) return;
    if (_soruList.empty()) {
        endGame();
        return;
    }
    // The row later erases by this index, so _soruList must keep its order until the sentence is
    // finished.
    rndSoru = engine::Random::range(0, static_cast<int>(_soruList.size()));
    setTrayGrid(true);
    startCoroutine(itemAdd(rndSoru));
}

engine::Task heceCumleController::itemAdd(int deger) {
    co_await engine::wait(0.2);
    if (oyunBitti || deger < 0 || static_cast<size_t>(deger) >= _soruList.size()) co_return;
    // Holding a shared pointer keeps the sentence alive across the waits below, whatever happens
    // to the list.
    const std::shared_ptr<soruClass> s = _soruList[static_cast<size_t>(deger)];
    GameObject* konum = ItemKonum.get();
    auto* rowGrid = konum ? konum->getComponent<engine::GridLayout>() : nullptr;
    if (rowGrid) {
        // Up to ten words stay on one line, one column each; longer sentences wrap. The max keeps
        // the column count at 1 for a sentence without words.
        if (s->kelimeSayisi <= 10) {
            rowGrid->constraint = engine::GridLayout::Constraint::FixedColumnCount;
            rowGrid->constraintCount = std::max(1, s->kelimeSayisi);
        } else {
            rowGrid->constraint = engine::GridLayout::Constraint::Flexible;
        }
    }

    GameObject* tray = itemParent.get();
    if (!tray || !Item) co_return;
    for (const std::string& word : s->_kelimeler) {
        GameObject& card = scene().instantiate(Item, tray->transform().position(), 0, tray);
        card.transform().localScale = {1, 1, 1};
        if (GameObject* label = card.child(0))
            if (auto* text = label->getComponent<engine::Text>()) text->setText(word);
        card.name = word;
        co_await engine::wait(0.2);
        if (oyunBitti) co_return;
    }
    co_await engine::wait(0.8);
    if (oyunBitti) co_return;

    // Cards become draggable before the row gets its data, but there is no wait in between, so no
    // drop can arrive with the previous sentence's answers still set.
    for (GameObject* card : tray->children())
        if (auto* drag = card->getComponent<heceCumleDrag>()) drag->setLive(true);

    const RowCells cells = rowCellsFor(tray->childCount());
    if (rowGrid) {
        rowGrid->cellSize = cells.size;
        // Replaces the word count set above: a sentence of 3 words goes from 3 columns to 5.
        if (cells.columns > 0) rowGrid->constraintCount = cells.columns;
    }

    if (kelimeKonumController* r = row()) {
        r->ses = s->cumleSesi;
        r->kelimSayisi = s->kelimeSayisi;
        r->cokluDogruCevap.clear();
        // The sentence's own answer comes first, then the alternatives; a missing answer becomes
        // an empty string.
        r->cokluDogruCevap.push_back(s->dogruCevap.value_or(""));
        for (const auto& a : s->alternatif) r->cokluDogruCevap.push_back(a.dogruCevap.value_or(""));
        r->rndSoruIndex = rndSoru;
        r->_konumList.clear();
    }

    co_await engine::wait(0.2);
    if (oyunBitti) co_return;
    // The grid has placed the cards by now; from here they keep their places.
    if (auto* grid = tray->getComponent<engine::GridLayout>()) grid->layoutIfNeeded();
    setTrayGrid(false);

    // A copy of handles, because the pupil may already drag cards out of the tray during the
    // waits, which changes its child list.
    std::vector<engine::Handle<GameObject>> dealt(tray->children().begin(), tray->children().end());
    for (const auto& card : dealt) {
        if (card) playAnimation(card.get(), "heceCumleGirisAnim");
        co_await engine::wait(0.1);
    }
    // Only a deal that finds sureBasladiMi still false sets the flags, after its cards have been
    // animated in.
    if (!sureBasladiMi) {
        oyunBasladiMi = true;
        sureBasladiMi = true;
    }
}

}  // namespace game::sentence
