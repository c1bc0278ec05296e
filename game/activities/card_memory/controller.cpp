/*
 * Runs a memory game in which a picture card and a word card with the same name form a pair. The
 * play entry deals the cards with their taps off, and a coroutine then shuffles, shows and covers
 * them before it turns the taps on. The second tap of a turn judges the pair and starts another
 * coroutine, which locks the table for a while and then covers or hides the turn's cards. The
 * per-frame update ends the game once the found pairs reach the number dealt.
 */
#include "game/activities/card_memory/controller.h"

#include "engine/core/random.h"
#include "engine/ui/bind.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/activity/animation.h"
#include "game/activity/effects.h"
#include "game/activity/mechanics.h"

namespace game::card_memory {

using engine::GameObject;

namespace {

ActivityTraits cardMemoryTraits(const ActivityKind& kind) {
    ActivityTraits t = ActivityTraits::of(kind);
    t.setsOrientation = false;
    t.takesScreenWidth = false;
    t.setsSoruSayisi = false;
    t.playEffectScale = 0.5f;
    t.logsCountBeforePlay = true;
    t.hasOyunBasladiMi = false;
    t.countdown = Countdown::None;
    t.touchOutsideCloses = false;
    t.scoreDisplay = ScoreDisplay::NegativeToZero;
    t.confettiScale = 1;
    t.starsScale = 1;
    // buildCard sizes the picture face with the same constant, so the two stay in step.
    t.pictureSide = kPictureSide;
    return t;
}

engine::Button* tapOf(GameObject* card) {
    return card ? card->getComponent<engine::Button>() : nullptr;
}

}  // namespace

// The base is constructed before _kartList, so its constructor must not read the list it is handed
// here. The member pointers tell it which fields of a question hold the key, text, picture and
// loaded flag.
controller::controller(const ActivityKind& kind)
    : ActivityControllerOf<cardMemoryKartlar>(cardMemoryTraits(kind), _kartList,
                                              {.key = &kartlar::key,
                                               .texts = {&kartlar::kartCevapText},
                                               .pictures = {&kartlar::KartImg},
                                               .pictureFlag = &kartlar::isSprite}) {}

// Penalties come off the found pairs before scoring: 4 pairs with 1 penalty score as 3 of 4, and 5
// penalties would pass on -1.
int controller::computeScore() {
    return scoreHesaplaQuiz(kartSayisi, dogruCevapSay - ucluYanlisSay);
}

void controller::beforeStart() {
    if (pauseBtn) pauseBtn->setInteractable(true);
    kartSayisi = 4;
}

void controller::update() {
    ActivityController::update();
    if (dogruCevapSay == kartSayisi && !oyunBitti) endGame();
}

void controller::playButton() {
    startPlayPanels(true, true);
    kartEkle();
}

GameObject* controller::deal(const kartlar& k, bool wordCard) {
    if (!item || !itemParent) return nullptr;
    GameObject& card =
        scene().instantiate(item, itemParent->transform().position(), 0, itemParent.get());
    card.transform().localScale = {1, 1, 1};
    if (GameObject* face = card.child(wordCard ? 1 : 0)) {
        face->show();
        if (GameObject* content = face->child(0)) {
            if (wordCard) {
                if (auto* text = content->getComponent<engine::Text>())
                    text->setText(*k.kartCevapText);
            } else if (auto* img = content->getComponent<engine::Image>()) {
                img->setSprite(k.KartImg);
            }
        }
    }
    // Both cards of a pair get the same name, which is all that clickItem compares. The text must
    // hold a value, as it is read unchecked.
    card.name = *k.kartCevapText;
    if (auto* tap = tapOf(&card)) {
        engine::bindClick(*tap, *this, card, [](controller& c, GameObject& g) { c.clickItem(g); });
        // Stays off through the preview; kapakOpenAnim switches the taps on once the faces are
        // covered.
        tap->setEnabled(false);
    }
    KartObj.emplace_back(&card);
    return &card;
}

void controller::kartEkle() {
    const size_t n = std::min(static_cast<size_t>(kartSayisi), _kartList.size());
    for (size_t i = 0; i < n; ++i) deal(*_kartList[i], false);
    for (size_t i = 0; i < n; ++i) deal(*_kartList[i], true);
    startCoroutine(kapakOpenAnim());
}

engine::Task controller::kapakOpenAnim() {
    co_await engine::wait(0.5);
    // An active grid could put the cards back in dealing order, so it goes off before tradePlaces
    // moves them.
    if (itemParent)
        if (auto* grid = itemParent->getComponent<engine::GridLayout>()) grid->setEnabled(false);
    std::vector<GameObject*> cards;
    for (const auto& c : KartObj) cards.push_back(c.get());
    tradePlaces(cards);
    playOnAllCards("itemKapakOpen");
    co_await engine::wait(5.0);
    playOnAllCards("itemKapakClose");
    setTaps(true);
    oyunBaladiIsOpen = true;
}

void controller::clickItem(GameObject& card) {
    ++secilenKartSay;
    if (secilenKartSay == 1) {
        dogruCevap = card.name;
        playAnimation(&card, "itemKapakOpen");
        playFlip();
        // Keeps the first card from being tapped again and matched with itself.
        if (auto* tap = tapOf(&card)) tap->setEnabled(false);
        secilenKartlar.emplace_back(&card);
        return;
    }
    // Further taps do nothing until secilenKartCevir sets the count back to 0.
    if (secilenKartSay != 2) return;
    secilenKartlar.emplace_back(&card);
    playAnimation(&card, "itemKapakOpen");
    playFlip();
    if (auto* tap = tapOf(&card)) tap->setEnabled(false);
    const bool pair = dogruCevap && card.name == *dogruCevap;
    if (pair) {
        ++dogruCevapSay;
        if (_as && yes) _as->playOneShot(yes);
    } else {
        if (_as && no) _as->playOneShot(no);
        countWrong(yanlisSay, ucluYanlisSay);
    }
    for (const auto& picked : secilenKartlar)
        if (GameObject* c = picked.get())
            spawnEffect(pair ? correctFX : wrongFX, c->transform().position(), kReferenceUnit, 5.0);
    startCoroutine(secilenKartCevir(engine::Handle<GameObject>(&card), pair));
}

engine::Task controller::secilenKartCevir(engine::Handle<GameObject> card, bool deger) {
    (void)card;
    // The count and the name are cleared before the wait, but secilenKartlar is kept to the end
    // because the loop below still needs the turn's cards.
    secilenKartSay = 0;
    dogruCevap.reset();
    setTaps(false);
    co_await engine::wait(3.0);
    if (!secilenKartlar.empty()) playFlip();
    for (const auto& picked : secilenKartlar) {
        GameObject* c = picked.get();
        if (!c) continue;
        playAnimation(c, "itemKapakClose");
        // A found card is hidden, not destroyed, so it stays in KartObj and setTaps still reaches
        // its button.
        if (deger) c->hide();
    }
    setTaps(true);
    secilenKartlar.clear();
}

void controller::info(GameObject& button) {
    if (!infoPanel) return;
    if (button.name == "open") infoPanel->show();
    if (button.name == "close") infoPanel->hide();
}

void controller::beforePause() {
    if (pauseBtn) pauseBtn->setInteractable(false);
}

void controller::onPause() {
    if (oyunBaladiIsOpen) return;
    // Covered while the menu is open, but the taps wait for the preview's own end: a resume
    // must not let pairs be found with every face showing.
    playOnAllCards("itemKapakClose");
}

void controller::beforeResume() {
    if (pauseBtn) pauseBtn->setInteractable(true);
}

void controller::onResume() {
    // After the preview onPause changed nothing, so nothing is undone here. During it the faces
    // come back, and kapakOpenAnim still covers them at its end.
    if (!oyunBaladiIsOpen) playOnAllCards("itemKapakOpen");
}

void controller::playFlip() {
    if (_as && flip) _as->playOneShot(flip);
}

void controller::setTaps(bool on) {
    for (const auto& c : KartObj)
        if (auto* tap = tapOf(c.get())) tap->setEnabled(on);
}

void controller::playOnAllCards(const char* state) {
    for (const auto& c : KartObj)
        if (c) playAnimation(c.get(), state);
}

}  // namespace game::card_memory
