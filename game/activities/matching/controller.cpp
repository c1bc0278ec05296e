/*
 * Runs the matching game as a chain of coroutines. itemEkle moves random questions from _soruList
 * to _soruListTMP and creates their cards, wordsAnimPlay opens the cards, and next picks a
 * question and speaks it. A right drop comes in from eslestirDrag, which calls confetiPatlat and
 * then cevapDogru; cevapDogruItemAdd then leads back to next or, after a full board, to itemEkle.
 * The index rnd ties these steps together, so the praise must run before cevapDogru erases the
 * question it points at. Time can run out during the waits, so itemEkle and next test oyunBitti
 * before they go on.
 */
#include "game/activities/matching/controller.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/platform/settings.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/activity/animation.h"
#include "game/activity/mechanics.h"

namespace game::matching {

using engine::GameObject;

namespace {

ActivityTraits matchingTraits(const ActivityKind& kind) {
    ActivityTraits t = ActivityTraits::of(kind);
    t.setsOrientation = true;
    t.resetsTimeScale = true;
    t.takesScreenWidth = true;
    t.playEffectScale = engine::Vec3{35, 35, 1};
    t.hasOyunBasladiMi = true;
    t.countdown = Countdown::PerActivity;
    t.countdownHoldsInMenu = true;
    t.touchOutsideCloses = true;
    t.waitAfterBurstSec = 0.5;
    // The score can be computed from a negative count: three wrong drops and no right answer make
    // 0 - 1 = -1 in computeScore.
    t.scoreDisplay = ScoreDisplay::NegativeToZero;
    t.confettiScale = {40, 40, 1};
    t.starsScale = {35, 35, 1};
    return t;
}

constexpr size_t kBoardPairs = 4;

/// The Image a card or praise display shows its picture on: the child "resim", else its own.
engine::Image* pictureOf(GameObject* obj) {
    if (!obj) return nullptr;
    if (GameObject* r = obj->findChild("resim"))
        if (auto* img = r->getComponent<engine::Image>()) return img;
    return obj->getComponent<engine::Image>();
}

void play(engine::AudioSource* source, const std::shared_ptr<engine::AudioClip>& clip) {
    if (!source || !clip) return;
    source->setClip(clip);
    source->play();
}

}  // namespace

// The member pointers tell the shared base which fields of a question hold its key, texts,
// pictures and sound, so it can handle eslestirSorular without knowing its layout.
eslestirController::eslestirController(const ActivityKind& kind)
    : ActivityControllerOf<eslestirSorular>(
          matchingTraits(kind), _soruList,
          {.key = &sorular::key,
           .texts = {&sorular::soru, &sorular::cevap},
           .pictures = {&sorular::soruImage, &sorular::konumImage},
           .pictureFlag = &sorular::isSprite,
           .sound = &sorular::soruSesi,
           .soundFlag = &sorular::isSound}) {}

// Each penalty cancels one right answer. With 10 questions, 8 right answers and 4 wrong drops
// there is one penalty, so the score is worked out from 7 of 10.
int eslestirController::computeScore() {
    return scoreHesaplaQuiz(soruSayisi, dogruSayisi - ucluYanlisSay);
}

void eslestirController::afterStart() {
    engine::Input::setMultiTouchEnabled(false);
    // On a first visit the tutorial's lines say what to do; the instruction would talk over
    // them.
    if (engine::Settings::instance().getInt(traits_.tutorialKey) > 0) play(as_.get(), yonerge);
}

void eslestirController::update() {
    ActivityController::update();
}

void eslestirController::oyunBaslat() {
    // The time bar's clock starts with the first question, not here.
    playAnimation(gamePanel.get(), "gamePanel");
    playAnimation(playPanel.get(), "play");
    if (timeBar) timeBar->SetMaxTime(maxTime);
    startCoroutine(itemEkle());
}

// Both an empty list and a time-out can end the activity; the test keeps endGame from being called
// again here after the end.
void eslestirController::finish() {
    if (!oyunBitti) endGame();
}

// The grids are on while a board is dealt, to place its cards, and off during play, so that they
// do not pull shuffled or dragged cards back into order.
void eslestirController::setGrids(bool on) {
    for (GameObject* grid : {txtItemParent.get(), imgItemParent.get()})
        if (grid)
            if (auto* layout = grid->getComponent<engine::GridLayout>()) layout->setEnabled(on);
}

GameObject* eslestirController::deal(const sorular& q, bool wordCard) {
    const engine::Template& tmpl = wordCard ? txtItem : imgItem;
    GameObject* parent = wordCard ? txtItemParent.get() : imgItemParent.get();
    if (!tmpl || !parent) return nullptr;
    GameObject& card = scene().instantiate(tmpl, parent->transform().position(), 0, parent);
    card.transform().localScale = {1, 1, 1};
    if (wordCard) {
        // Child 1 is the label because buildWordCard creates the grip dot first; changing that
        // order would break this lookup.
        if (GameObject* label = card.child(1))
            if (auto* text = label->getComponent<engine::Text>())
                text->setText(q.cevap.value_or(""));
        if (auto* img = card.getComponent<engine::Image>()) img->preserveAspect = true;
    } else if (auto* img = pictureOf(&card)) {
        img->setSprite(q.soruImage);
    }
    // Both cards of a pair get the same name. eslestirDrag compares it with the other card's name
    // and with dogruCevap, so soru must be set on a dealt question.
    card.name = *q.soru;
    objList.emplace_back(&card);
    return &card;
}

engine::Task eslestirController::itemEkle() {
    co_await engine::wait(0.01);
    if (oyunBitti) co_return;
    if (_soruList.empty()) {
        finish();
        co_return;
    }
    const size_t n = std::min(kBoardPairs, _soruList.size());
    for (size_t i = 0; i < n; ++i) {
        const int index = engine::Random::range(0, static_cast<int>(_soruList.size()));
        // A copy of the shared pointer, not a reference: it keeps the question valid after the
        // erase below. Erasing also means that no list entry is dealt twice.
        auto q = _soruList[static_cast<size_t>(index)];
        deal(*q, true);
        deal(*q, false);
        _soruListTMP.push_back(q);
        _soruList.erase(_soruList.begin() + index);
    }
    // The grids place the new cards in the layout pass before the next frame.
    co_await engine::wait(0.001);
    // New cards are all created at their grid's own position, so shuffling has to wait until the
    // layout pass has spread them out.
    shuffle(txtItemParent.get());
    shuffle(imgItemParent.get());
    setGrids(false);
    // A card already open may be dragged before the whole board is: it must know its home.
    takeHomes();
    startCoroutine(wordsAnimPlay());
}

void eslestirController::shuffle(GameObject* grid) {
    if (grid) tradePlaces(grid->children());
}

engine::Task eslestirController::wordsAnimPlay() {
    while (!objList.empty()) {
        const int k = engine::Random::range(0, static_cast<int>(objList.size()));
        playAnimation(objList[static_cast<size_t>(k)].get(), "itemOpenAnim");
        // The index k stays valid across this wait because objList is only added to in itemEkle,
        // before this coroutine starts. Eight cards take about 0.8 s to open.
        co_await engine::wait(0.1);
        objList.erase(objList.begin() + k);
    }
    takeHomes();
    soruGetir();
}

void eslestirController::takeHomes() {
    if (!txtItemParent) return;
    for (GameObject* card : txtItemParent->children())
        // A card on its way home already knows it; where it is now is not its home.
        if (auto* drag = card->getComponent<eslestirDrag>(); drag && !drag->shouldLerp) {
            const engine::Vec3 p = card->transform().localPosition;
            drag->ba = {p.x, p.y};
        }
}

void eslestirController::soruGetir() {
    startCoroutine(next());
}

engine::Task eslestirController::next() {
    co_await engine::wait(1.0);
    if (dogru) dogru->hide();
    if (muhtesem) muhtesem->hide();
    // A time-out ends the activity while a question may still be on its way.
    if (oyunBitti) co_return;
    // A last board of fewer than four pairs ends here; a full board goes through the board change
    // in cevapDogruItemAdd instead.
    if (_soruListTMP.empty()) {
        finish();
        co_return;
    }
    rnd = engine::Random::range(0, static_cast<int>(_soruListTMP.size()));
    // Only the first question starts the clock, so the time spent dealing and opening the first
    // board is not counted.
    if (!sureBasladiMi) {
        oyunBasladiMi = true;
        sureBasladiMi = true;
    }
    const auto& q = _soruListTMP[static_cast<size_t>(rnd)];
    dogruCevap = q->soru;
    play(soruAS.get(), q->soruSesi);
}

void eslestirController::confetiPatlat() {
    for (const engine::Vec3& at : confetiPositions) spawnEffect(confeti, at, std::nullopt, 4.0);
    // rnd still points at the answered question here, as cevapDogru has not run yet. The range
    // test covers an empty or shortened list.
    if (rnd >= 0 && static_cast<size_t>(rnd) < _soruListTMP.size())
        if (auto* img = pictureOf(dogru.get()))
            img->setSprite(_soruListTMP[static_cast<size_t>(rnd)]->soruImage);
    if (dogru) {
        dogru->show();
        playAnimation(dogru.get(), "dogru");
    }
    if (!_dogruAnimSpriteList.empty())
        if (auto* img = pictureOf(muhtesem.get()))
            img->setSprite(_dogruAnimSpriteList[static_cast<size_t>(
                engine::Random::range(0, static_cast<int>(_dogruAnimSpriteList.size())))]);
    if (muhtesem) {
        muhtesem->show();
        playAnimation(muhtesem.get(), "muhtesem");
    }
    // An effect: heard at once, even while a voice speaks on the same source's channel.
    if (as_ && yes) as_->playOneShot(yes);
}

void eslestirController::cevapDogru() {
    if (rnd >= 0 && static_cast<size_t>(rnd) < _soruListTMP.size())
        _soruListTMP.erase(_soruListTMP.begin() + rnd);
    ++dogruSayisi;
    ++cevapSay;
    startCoroutine(cevapDogruItemAdd());
}

void eslestirController::yanlisCevap() {
    // Every third wrong drop becomes a penalty and the running count starts over: five wrong drops
    // leave yanlisSay at 2 and ucluYanlisSay at 1.
    countWrong(yanlisSay, ucluYanlisSay);
}

engine::Task eslestirController::cevapDogruItemAdd() {
    // The word is repeated only once as_ is quiet. A missing source counts as quiet, so the
    // coroutine cannot hang on it.
    co_await engine::waitUntil([this] { return !as_ || !as_->isPlaying(); });
    co_await engine::wait(0.5);
    if (soruAS) soruAS->play();
    co_await engine::waitUntil([this] { return !soruAS || !soruAS->isPlaying(); });
    co_await engine::wait(0.5);
    if (dogru) dogru->hide();
    if (muhtesem) muhtesem->hide();
    // With 10 questions the boards hold 4, 4 and 2 pairs. On the last one cevapSay stops at 2, so
    // this branch is taken, and next finds _soruListTMP empty and ends the activity.
    if (cevapSay != static_cast<int>(kBoardPairs)) {
        soruGetir();
        co_return;
    }
    cevapSay = 0;
    for (GameObject* grid : {txtItemParent.get(), imgItemParent.get()}) {
        if (!grid) continue;
        // The loop below pauses between cards and the grid's children may change meanwhile, so it
        // walks a copy of handles and skips those whose card is gone.
        std::vector<engine::Handle<GameObject>> cards(grid->children().begin(),
                                                      grid->children().end());
        for (const auto& card : cards) {
            if (!card) continue;
            playAnimation(card.get(), "itemCloseAnim");
            co_await engine::wait(0.1);
        }
    }
    co_await engine::wait(0.3);
    for (GameObject* grid : {txtItemParent.get(), imgItemParent.get()})
        if (grid)
            for (GameObject* card : grid->children()) scene().destroy(*card);
    co_await engine::wait(0.3);
    // itemEkle relies on the grids to place the new cards, so they must be on again before it
    // starts, and the old cards gone by then.
    setGrids(true);
    startCoroutine(itemEkle());
}

void eslestirController::sesTekrar() {
    if (isPuause || !soruAS) return;
    soruAS->play();
}

}  // namespace game::matching
