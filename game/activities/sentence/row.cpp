/*
 * Collects dropped words, judges the sentence when the last one lands and plays out the result.
 * Each drop goes through cevapVer to textHesapla, which starts controlMetin once the count is
 * complete. A right sentence is removed from the controller's list and the next one requested; a
 * wrong one sends its cards home for another try. _konumList must match the cards on the row in
 * drop order, and judging_ and sendingBack_ keep the take-back button and new drops out meanwhile.
 */
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/rect_transform.h"
#include "game/activities/sentence/controller.h"
#include "game/activity/effects.h"
#include "game/activity/mechanics.h"

namespace game::sentence {

using engine::GameObject;

namespace {
// Size of a card leaving the row; heceCumleDrag::update gives it the tray size during the glide.
constexpr engine::Vec2 kWrongCard{300, 150};
}

heceCumleController* kelimeKonumController::ctrl() const {
    return controller ? controller->getComponent<heceCumleController>() : nullptr;
}

// Skips cards already marked destroyed. The raw pointers hold only until the next wait; code that
// waits must copy them into handles.
std::vector<GameObject*> kelimeKonumController::cards() const {
    std::vector<GameObject*> out;
    for (GameObject* c : gameObject().children())
        if (!c->isDestroyed() && c->getComponent<heceCumleDrag>()) out.push_back(c);
    return out;
}

void kelimeKonumController::burst(const engine::Template& fx, GameObject& card) {
    const heceCumleController* c = ctrl();
    const engine::Vec3 at(engine::RectTransform::of(card).worldCenter());
    spawnEffect(scene(), fx, at, c ? c->fxParent.get() : nullptr, kReferenceUnit, 3.0);
}

void kelimeKonumController::setReturnClickable(bool on) {
    if (returnButton)
        if (auto* b = returnButton->getComponent<engine::Button>()) b->setInteractable(on);
}

void kelimeKonumController::setRowGrid(bool on) {
    if (auto* grid = gameObject().getComponent<engine::GridLayout>()) grid->setEnabled(on);
}

// The drag calls this after storing the card's home but before moving the card onto the row. The
// wait in controlMetin is what lets the last card arrive before cards() is read.
void kelimeKonumController::cevapVer(const std::string& data) {
    ++cevapSayisi;
    if (heceCumleController* c = ctrl())
        if (rndSoruIndex >= 0 && static_cast<size_t>(rndSoruIndex) < c->_soruList.size())
            dogruCevap = c->_soruList[static_cast<size_t>(rndSoruIndex)]->dogruCevap;
    metin += data;
    textHesapla();
}

void kelimeKonumController::textHesapla() {
    if (cevapSayisi != kelimSayisi) return;
    const std::string cevap = withoutSpaces(metin);
    // Any accepted form that matches replaces `dogru` with the built text, so controlMetin needs
    // only one equality test.
    std::string dogru = withoutSpaces(dogruCevap.value_or(""));
    // A sentence with an alternative answer is right when it equals either form.
    for (const std::string& accepted : cokluDogruCevap)
        if (withoutSpaces(accepted) == cevap) dogru = cevap;
    // Cleared after `cevap` is taken, so that a second try starts with no words.
    metin.clear();
    engine::log::info("send :" + cevap + " correct: " + dogru);
    startCoroutine(controlMetin(cevap, dogru));
}

// The strings are taken by value because the coroutine outlives the locals of textHesapla.
engine::Task kelimeKonumController::controlMetin(std::string cevap, std::string dogru) {
    setReturnClickable(false);
    judging_ = true;
    if (cevap == dogru) {
        co_await engine::wait(1.0);
        co_await rightOutcome();
    } else {
        co_await engine::wait(2.0);
        co_await wrongOutcome();
    }
    judging_ = false;
}

engine::Task kelimeKonumController::rightOutcome() {
    heceCumleController* c = ctrl();
    for (GameObject* card : cards()) {
        burst(confettiFx, *card);
        scene().destroy(*card);
    }
    if (as_ && yes) {
        as_->setClip(yes);
        as_->play();
    }
    // The praise sound must end before the sentence is read; without a source the wait passes at
    // once.
    co_await engine::waitUntil([this] { return !as_ || !as_->isPlaying(); });
    co_await engine::wait(0.1);
    if (gs && ses) {
        gs->setClip(ses);
        gs->play();
    }
    if (dogruCevapText) dogruCevapText->setText(dogruCevap.value_or(""));
    // Fetched again after each wait, since the controller may be gone by then.
    c = ctrl();
    if (c && rndSoruIndex >= 0 && static_cast<size_t>(rndSoruIndex) < c->_soruList.size())
        c->_soruList.erase(c->_soruList.begin() + rndSoruIndex);
    co_await engine::wait(4.0);
    kelimSayisi = 0;
    cevapSayisi = 0;
    dogruSayisi = 0;
    if (dogruCevapText) dogruCevapText->setText(" ");
    cokluDogruCevap.clear();
    c = ctrl();
    if (c) {
        ++c->dogruSay;
        c->soruEkle();
    }
    setReturnClickable(true);
}

// kelimSayisi and the accepted answers stay as they are, so the same cards can be tried again.
engine::Task kelimeKonumController::wrongOutcome() {
    // The cards leave one by one: the others keep their places on the row meanwhile.
    sendingBack_ = true;
    setRowGrid(false);
    std::vector<engine::Handle<GameObject>> onRow;
    for (GameObject* card : cards()) {
        engine::RectTransform::of(*card).setSize(kWrongCard);
        if (auto* drag = card->getComponent<heceCumleDrag>()) drag->setLive(true);
        onRow.emplace_back(card);
    }
    for (const auto& card : onRow) {
        if (!card) continue;
        burst(wrongFx, *card);
        co_await engine::wait(0.01);
        // Checked again because the card may have been destroyed during the wait.
        if (card) cevaplarYanlis(*card);
    }
    if (as_ && no) {
        as_->setClip(no);
        as_->play();
    }
    cevapSayisi = 0;
    dogruSayisi = 0;
    // A sentence judged after the time ran out no longer counts: the score is being shown.
    if (heceCumleController* c = ctrl(); c && !c->oyunBitti)
        countWrong(c->yanlisSay, c->ucluYanlisSay);
    co_await engine::wait(0.11);
    // Anything still on the row goes back to the tray too.
    for (GameObject* card : cards())
        if (itemParent) card->setParent(itemParent.get(), true);
    // New drops are refused until sendingBack_ falls below; one taken earlier would lose its home
    // here.
    _konumList.clear();
    setRowGrid(true);
    sendingBack_ = false;
}

// The card is moved first so that its local position, the start of the glide, is in the tray's
// coordinates like `home`.
void kelimeKonumController::sendHome(GameObject& card, engine::Vec2 home) {
    if (itemParent) card.setParent(itemParent.get(), true);
    auto* drag = card.getComponent<heceCumleDrag>();
    if (!drag) return;
    const engine::Vec3 p = card.transform().localPosition;
    drag->ba = home;
    drag->bi = {p.x, p.y};
    drag->startLerping();
    drag->setLive(true);
}

void kelimeKonumController::cevaplarYanlis(GameObject& other, int index) {
    (void)index;
    if (_konumList.empty()) {
        // No home is left to share out: the card stays in the tray where it is.
        if (itemParent) other.setParent(itemParent.get(), true);
        return;
    }
    // Homes are drawn at random, so the cards return mixed: from three homes, a=1 takes the second
    // and leaves the first and third.
    const int a = engine::Random::range(0, static_cast<int>(_konumList.size()));
    sendHome(other, _konumList[static_cast<size_t>(a)]);
    _konumList.erase(_konumList.begin() + a);
    setReturnClickable(true);
}

void kelimeKonumController::yenileButton() {
    // A sentence being judged keeps its words; a wrong one's are already on their way home.
    if (judging_ || sendingBack_) return;
    // Taken before any card moves, since sendHome changes the row's children. Each drop appends
    // both a card and a home, so card i belongs to home i.
    const std::vector<GameObject*> onRow = cards();
    for (size_t i = 0; i < onRow.size(); ++i)
        if (i < _konumList.size()) sendHome(*onRow[i], _konumList[i]);
    for (GameObject* card : cards())
        if (itemParent) card->setParent(itemParent.get(), true);
    _konumList.clear();
    // Without this, the next words would be appended to the ones taken back.
    metin.clear();
    cevapSayisi = 0;
    dogruSayisi = 0;
}

}  // namespace game::sentence
