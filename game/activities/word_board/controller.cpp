/*
 * Deals up to nine picture cards from the question list, turns them between picture and word on a
 * tap, and reads the whole board aloud on request. The dealt cards and the questions share one
 * index, so a card's position in `kartlar` finds its word's sound in `kartList`. Taps and the
 * reading coroutine both speak through the one voice source, so a new word cuts off the one before
 * it. `dinlenen` marks a reading in progress and keeps a second one from starting.
 */
#include "game/activities/word_board/controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/bind.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/activity/animation.h"

namespace game::word_board {

using engine::GameObject;

namespace {

ActivityTraits boardTraits(const ActivityKind& kind) {
    ActivityTraits t = ActivityTraits::of(kind);
    // A word is said when the question has a sound; the board does not need one to play.
    t.usesSounds = true;
    t.countdown = Countdown::None;
    t.touchOutsideCloses = true;
    t.pictureSide = kPictureSide;
    return t;
}

}  // namespace

kelimeTahtasiController::kelimeTahtasiController(const ActivityKind& kind)
    : ActivityControllerOf<kelimeKart>(boardTraits(kind), kartList,
                                       {.key = &kelimeKart::key,
                                        .texts = {&kelimeKart::kelime},
                                        .pictures = {&kelimeKart::resim},
                                        .pictureFlag = &kelimeKart::isSprite,
                                        .sound = &kelimeKart::ses,
                                        .soundFlag = &kelimeKart::isSound}) {}

void kelimeTahtasiController::playEntry() {
    startPlayPanels(true, true);
    kartlariDiz();
}

// Does nothing once cards are dealt, so a repeated call cannot double the board.
void kelimeTahtasiController::kartlariDiz() {
    if (!kart || !kartParent || !kartlar.empty()) return;
    // Twelve questions give nine cards, four give four.
    const size_t n = std::min(kBoardSize, kartList.size());
    for (size_t i = 0; i < n; ++i) {
        const kelimeKart& k = *kartList[i];
        GameObject& card =
            scene().instantiate(kart, kartParent->transform().position(), 0, kartParent.get());
        card.transform().localScale = {1, 1, 1};
        card.name = k.kelime.value_or("");
        if (GameObject* face = card.child(0))
            if (GameObject* pic = face->child(0))
                if (auto* img = pic->getComponent<engine::Image>()) img->setSprite(k.resim);
        if (GameObject* back = card.child(1)) {
            if (GameObject* word = back->child(0))
                if (auto* text = word->getComponent<engine::Text>()) text->setText(card.name);
            back->hide();
        }
        light(&card, false);
        if (auto* tap = card.getComponent<engine::Button>())
            engine::bindClick(*tap, *this, card,
                              [](kelimeTahtasiController& c, GameObject& g) { c.kartTiklandi(g); });
        kartlar.emplace_back(&card);
    }
    // With no questions the board stays empty and "listen to all" cannot be pressed.
    if (hepsiniDinle) hepsiniDinle->setInteractable(!kartlar.empty());
}

// The word face's active state is the only record of which side is up; a card without that face
// counts as showing its picture.
bool kelimeTahtasiController::kelimeGorunuyor(const GameObject& card) {
    const GameObject* back = card.child(1);
    return back && back->activeSelf();
}

void kelimeTahtasiController::kartTiklandi(GameObject& card) {
    if (tikAS && tik) tikAS->playOneShot(tik);
    const bool toWord = !kelimeGorunuyor(card);
    if (GameObject* face = card.child(0)) face->setActive(!toWord);
    if (GameObject* back = card.child(1)) back->setActive(toWord);
    playAnimation(&card, "kartCevir");
    if (!toWord) return;
    for (size_t i = 0; i < kartlar.size(); ++i)
        if (kartlar[i].get() == &card) {
            // A tapped word is said at once, even while "listen to all" reads another.
            say(i);
            break;
        }
}

// A question without a sound returns before the stop, so a word already playing goes on.
void kelimeTahtasiController::say(size_t index) {
    if (index >= kartList.size() || !kelimeAS) return;
    const auto& clip = kartList[index]->ses;
    if (!clip) return;
    kelimeAS->stop();
    kelimeAS->setClip(clip);
    kelimeAS->play();
}

// Only switching on plays the glow; switching off just hides the ring.
void kelimeTahtasiController::light(GameObject* card, bool on) {
    if (!card) return;
    if (GameObject* ring = card->child(2)) ring->setActive(on);
    if (on) playAnimation(card, "kartParla");
}

void kelimeTahtasiController::hepsiniOku() {
    if (dinlenen >= 0 || kartlar.empty()) return;
    if (tikAS && tik) tikAS->playOneShot(tik);
    reading_ = startCoroutine(okuma());
}

engine::Task kelimeTahtasiController::okuma() {
    if (hepsiniDinle) hepsiniDinle->setInteractable(false);
    for (size_t i = 0; i < kartlar.size(); ++i) {
        GameObject* card = kartlar[i].get();
        if (!card) continue;
        dinlenen = static_cast<int>(i);
        light(card, true);
        engine::log::info("hepsini dinle " + card->name);
        say(i);
        // Worked out before the wait: temporaries inside a co_await do not live through it.
        double lit = kSilentCardSec;
        // A 0.1 s clip keeps its card lit for 0.3 s, a 0.8 s clip for 0.8 s, and a question
        // without one for 1.2 s.
        if (const auto& clip = kartList[i]->ses) lit = std::max(clip->length(), 0.3);
        co_await engine::wait(lit);
        // The handle is read again because the card may have been destroyed during the wait.
        if ((card = kartlar[i].get())) light(card, false);
        co_await engine::wait(kGapSec);
    }
    // Lets `hepsiniOku` start again; until here its guard turns further calls away.
    dinlenen = -1;
    if (hepsiniDinle) hepsiniDinle->setInteractable(true);
}

// A word started by a tap while no reading runs is not stopped here.
void kelimeTahtasiController::onPause() {
    // The side menu freezes the reading's waits; the word already playing is stopped with it.
    if (kelimeAS && dinlenen >= 0) kelimeAS->stop();
}

}  // namespace game::word_board
