/*
 * Runs the turns of a quiz with two targets. Starting play calls itemAdd, which makes the targets
 * and starts next; after a short wait next asks a random question, fills one target with it and
 * the other from a separate pool, and opens judging. A hit reaches cevapVer, which scores it or
 * takes a heart, clears the turn and calls itemAdd again, so the loop goes on until soruList is
 * empty or the hearts are gone. The flag cevapBekleniyor ties these steps together: next raises it
 * last and cevapVer lowers it first.
 */
#include "game/activities/slingshot/controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/ui/image.h"
#include "game/activity/animation.h"
#include "game/activity/effects.h"

namespace game::slingshot {

using engine::GameObject;

namespace {

// Starts from the kind's own traits, so whatever is not overridden here keeps the kind's value.
ActivityTraits slingTraits(const ActivityKind& kind) {
    ActivityTraits t = ActivityTraits::of(kind);
    t.playEffectScale = 0.5f;
    t.countdown = Countdown::None;
    t.touchOutsideCloses = true;
    t.scoreDisplay = ScoreDisplay::LabelZeroBelowOne;
    t.confettiScale = 1;
    t.starsScale = 1;
    return t;
}

}  // namespace

// Child indexes start at 0, so 1 is the second child; the order in which a target's children are
// made matters.
engine::Image* targetPicture(GameObject& target) {
    GameObject* holder = target.child(1);
    return holder ? holder->getComponent<engine::Image>() : nullptr;
}

// The base is constructed before soruList, so its constructor may bind the list but must not read
// it.
silingShotController::silingShotController(const ActivityKind& kind)
    : ActivityControllerOf<slingSoruClass>(slingTraits(kind), soruList,
                                           {.key = &soruClass::key,
                                            .texts = {&soruClass::soru},
                                            .pictures = {&soruClass::soruSprite},
                                            .pictureFlag = &soruClass::isSprite,
                                            .sound = &soruClass::soruSesi,
                                            .soundFlag = &soruClass::isSound}) {}

// The pool shares its question objects with soruList but is a list of its own, so taking a
// question out of it leaves soruList whole.
void silingShotController::afterPrune() {
    soruListTmp.clear();
    for (const auto& q : soruList) soruListTmp.push_back(q);
}

// Unlike afterPrune this makes new objects holding only picture, sound and text, so pool entries
// no longer compare equal to soruList's by pointer.
void silingShotController::offlineSoruTemp() {
    soruListTmp.clear();
    for (const auto& q : soruList) {
        auto copy = std::make_shared<soruClass>();
        copy->soruSprite = q->soruSprite;
        copy->soruSesi = q->soruSesi;
        copy->soru = q->soru;
        soruListTmp.push_back(std::move(copy));
    }
}

// ---- Turns ----

void silingShotController::playButton() {
    startPlayPanels(true, false);
    itemAdd();
}

void silingShotController::itemAdd() {
    objList.clear();
    if (item) {
        for (const engine::Vec3& at : itemParentPos) {
            GameObject& target = scene().instantiate(item, at, 0, itemParent.get());
            target.transform().localScale = {1, 1, 1};
            objList.emplace_back(&target);
            // objList shrinks as next fills targets; objListTmp keeps both so cevapVer can destroy
            // them.
            objListTmp.emplace_back(&target);
        }
    }
    startCoroutine(next());
}

// The name set here is the answer key that cevapVer compares with dogruCevap.
void silingShotController::fillTarget(GameObject& target, const soruClass& q) {
    target.name = q.soru.value_or("");
    if (engine::Image* img = targetPicture(target)) img->setSprite(q.soruSprite);
    playAnimation(&target, "itemOpenAnim");
}

engine::Task silingShotController::next() {
    co_await engine::wait(kAskDelaySec);
    if (soruList.empty()) {
        endGame();
        co_return;
    }
    rndSoru = engine::Random::range(0, static_cast<int>(soruList.size()));
    const SoruPtr asked = soruList[static_cast<size_t>(rndSoru)];
    dogruCevap = asked->soru;
    if (soruText) {
        soruText->setText(dogruCevap.value_or(""));
        if (GameObject* board = soruText->gameObject().parent()) board->show();
    }

    // Targets may have been destroyed during the wait, and the handles are dereferenced below.
    std::erase_if(objList, [](const engine::Handle<GameObject>& h) { return !h; });
    if (!objList.empty()) {
        const size_t b = static_cast<size_t>(engine::Random::range(0, int(objList.size())));
        fillTarget(*objList[b], *asked);
        // Leaves only the other target in the list, so the distractor cannot overwrite the right
        // picture.
        objList.erase(objList.begin() + static_cast<std::ptrdiff_t>(b));
    }
    oldItem = asked;
    // Matched by text because the pool may hold copies.
    if (auto it = std::find_if(soruListTmp.begin(), soruListTmp.end(),
                               [&](const SoruPtr& q) { return q->soru == asked->soru; });
        it != soruListTmp.end())
        soruListTmp.erase(it);

    // With a single question the pool is empty: the other target stays closed and is never
    // right.
    if (!objList.empty() && !soruListTmp.empty()) {
        const size_t b = static_cast<size_t>(engine::Random::range(0, int(objList.size())));
        const size_t c = static_cast<size_t>(engine::Random::range(0, int(soruListTmp.size())));
        fillTarget(*objList[b], *soruListTmp[c]);
    }

    if (soruAS) {
        soruAS->setClip(asked->soruSesi);
        soruAS->play();
    }
    // Behind the scoreboard the turn renews, but nothing is judged any more.
    cevapBekleniyor = !oyunBitti;
}

void silingShotController::soruTekrar() {
    if (soruAS && soruAS->clip() && cevapBekleniyor) soruAS->play();
}

// ---- Answers ----

void silingShotController::cevapVer(const std::string& data, GameObject& ball) {
    // One hit per turn is judged; a later one returns here and its ball is left alone.
    if (!cevapBekleniyor) return;
    cevapBekleniyor = false;
    const engine::Vec3 at = ball.transform().position();
    if (dogruCevap && data == *dogruCevap) {
        spawnEffect(correctFx, at, 1.3f * kReferenceUnit, kFxLifeSec);
        if (sfx) sfx->playOneShot(yes);
        ++dogruSay;
        engine::log::info("dogru " + std::to_string(dogruSay));
    } else {
        spawnEffect(wrongFx, at, 1.6f * kReferenceUnit, kFxLifeSec);
        if (sfx) sfx->playOneShot(no);
        loseHeart();
        if (lifeCounter <= 0) {
            oyunBitti = true;
            endGame();
        }
    }

    for (auto& h : objListTmp)
        if (GameObject* target = h.get()) scene().destroy(*target);
    objListTmp.clear();
    // The question leaves soruList after a right or a wrong answer, so it is not asked again.
    if (oldItem) {
        if (auto it = std::find(soruList.begin(), soruList.end(), oldItem); it != soruList.end())
            soruList.erase(it);
    }
    scene().destroy(ball);
    // Returns the question that next took out, before the new turn draws. With A, B and C, asking
    // A leaves B and C in the pool; afterwards the pool has three again while soruList has two.
    if (oldItem) soruListTmp.push_back(oldItem);
    itemAdd();
}

void silingShotController::loseHeart() {
    if (lifeCounter <= 0) return;
    --lifeCounter;
    // Chosen after the decrement: going from 3 to 2 hides h1, to 1 h2, to 0 h3.
    const engine::Handle<GameObject>* lost = lifeCounter == 2 ? &h1 : lifeCounter == 1 ? &h2 : &h3;
    engine::log::info("can" + std::to_string(lifeCounter));
    if (GameObject* heart = lost->get()) {
        heart->hide();
        game::spawnEffect(scene(), kalpExpFx, heart->transform().position(), nullptr, std::nullopt,
                          kFxLifeSec);
    }
}

int silingShotController::computeScore() {
    // Play needs one question; the guard keeps an empty list from dividing by zero.
    return scoreHesaplaQuiz(std::max(soruSayisi, 1), dogruSay);
}

}  // namespace game::slingshot
