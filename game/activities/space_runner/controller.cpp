/*
 * Runs an endless run in which the player collects the picture of an asked word while a battery
 * drains. update advances the clock, which sets the speed, the gauge and the countdown, while
 * coroutines add platforms and then fill them with items. The first picture item to arrive with no
 * word open chooses the word; later ones show the answer or another word until cevapVer gets a
 * match and soruSor opens the way for the next. A picture's object name carries its word, so
 * showPicture and cevapVer must agree on it. An empty battery and the last lost heart both lead to
 * endGame.
 */
#include "game/activities/space_runner/controller.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider2d.h"
#include "game/activities/space_runner/runner.h"
#include "game/activity/animation.h"
#include "game/activity/effects.h"
#include "game/activity/tutorial_controller.h"

namespace game::space_runner {

using engine::GameObject;

namespace {

ActivityTraits runnerTraits(const ActivityKind& kind) {
    ActivityTraits t = ActivityTraits::of(kind);
    t.playEffectScale = 0.5f;
    t.hasOyunBasladiMi = true;
    t.countdown = Countdown::None;
    t.touchOutsideCloses = true;
    t.scoreDisplay = ScoreDisplay::LabelZeroBelowOne;
    t.confettiScale = 1;
    t.starsScale = 1;
    t.setsSoruSayisi = false;  // the run has no question count: its score is the points
    return t;
}

// Plays `state` unless it already plays: a state asked for every frame must run on, not restart.
void keepPlaying(GameObject* obj, const char* state) {
    auto* an = obj ? obj->getComponent<engine::Animator>() : nullptr;
    if (an && !an->isInState(state)) an->play(state);
}

}  // namespace

// Gives null when the item has no child "resim" or that child has no image; showPicture then sets
// only the name, which is what the judging reads.
engine::Image* itemPicture(GameObject& item) {
    GameObject* picture = item.findChild("resim");
    return picture ? picture->getComponent<engine::Image>() : nullptr;
}

spacePlatformController::spacePlatformController(const ActivityKind& kind)
    : ActivityControllerOf<spacePlatformSoruClass>(runnerTraits(kind), soruList,
                                                   {.key = &soruClass::key,
                                                    .texts = {&soruClass::soru},
                                                    .pictures = {&soruClass::soruSprite},
                                                    .pictureFlag = &soruClass::isSprite,
                                                    .sound = &soruClass::soruSesi,
                                                    .soundFlag = &soruClass::isSound}) {}

void spacePlatformController::afterStart() {
    playerCan = 3;
    gameSpeed = 3;
    if (soruBg) soruBg->hide();
    if (questionSBtn) questionSBtn->hide();
    if (bataryaImg && !bataryaSprite.empty()) bataryaImg->setSprite(bataryaSprite[0]);
    if (puanText) puanText->setText("0");
}

// Keeps the full set aside before play starts to erase asked words from soruList; refillIfEmpty
// copies it back from soruListBackup. It appends, so a second call would double both lists.
void spacePlatformController::afterPrune() {
    for (const auto& q : soruList) {
        soruListBackup.push_back(q);
        soruListTmp.push_back(q);
    }
}

// ---- Rules that are numbers ----

float spacePlatformController::speedFor(float t) {
    if (t < 25) return 5;
    if (t < 50) return 6;
    if (t < 75) return 7;
    if (t < 100) return 8;
    if (t < 125) return 9;
    if (t < 150) return 10;
    return 11;
}

float spacePlatformController::chargeAfterPickup(float power) {
    return power <= 100 ? power + 25 : 100;
}

std::string spacePlatformController::countdownText(float power) {
    // nearbyint rounds halves to the even neighbour in the default mode (4.5 -> 4, 3.5 -> 4);
    // through int, so -0.4 reads "0" and not "-0".
    return std::to_string(static_cast<int>(std::nearbyint(power)));
}

// Each limit belongs to the lower level: 80 gives 1, not 0. At 10 and below the result is -1,
// which tells bataryaControl to leave the picture as it is.
int spacePlatformController::gaugeIndex(float p) {
    if (p > 80) return 0;
    if (p > 60) return 1;
    if (p > 40) return 2;
    if (p > 20) return 3;
    if (p > 10) return 4;
    return -1;
}

// ---- Every frame ----

bool spacePlatformController::clockRuns() {
    // Nothing drains while the tutorial still explains how to play.
    return oyunBasladiMi && !TutorialController::explainingIn(scene());
}

// Tests playing_ rather than oyunBasladiMi, so onPause stops the clock without changing this
// answer.
bool spacePlatformController::fieldMoves() {
    return playing_ && !TutorialController::explainingIn(scene());
}

void spacePlatformController::update() {
    if (clockRuns()) {
        const float dt = engine::Time::deltaTime();
        gameTime += dt;
        bataryaPower -= dt;
    }
    // Worked out from gameTime in every frame, so it replaces the starting 3 set in afterStart: at
    // time 0 it is already 5.
    gameSpeed = speedFor(gameTime);
    if (GameObject* label = geriSayimText ? &geriSayimText->gameObject() : nullptr) {
        if (bataryaPower <= 5) {
            label->show();
            keepPlaying(label, "geriSayimAnim");
            geriSayimText->setText(countdownText(bataryaPower));
        } else if (label->activeSelf()) {
            // Reached when a pickup lifts the charge back above 5 during the countdown; the
            // activeSelf test keeps this from running in every other frame.
            label->hide();
            geriSayimText->setText("");
        }
    }
    bataryaControl();
    ActivityController::update();
}

void spacePlatformController::bataryaControl() {
    const float p = bataryaPower;
    const int index = gaugeIndex(p);
    // The sign is tested before the cast, since -1 as a size_t would be a huge index. Comparing
    // the sprites first means a new one is set only on a change of level.
    if (index >= 0 && bataryaImg && static_cast<size_t>(index) < bataryaSprite.size() &&
        bataryaImg->sprite != bataryaSprite[static_cast<size_t>(index)])
        bataryaImg->setSprite(bataryaSprite[static_cast<size_t>(index)]);
    GameObject* gauge = bataryaImg ? &bataryaImg->gameObject() : nullptr;
    // The gauge pulses once on each way down a level (the flag alternates between the levels).
    if (index == 1 || index == 3 || index == 4) {
        if (!bataryaAnim) {
            playAnimation(gauge, "bataryaUp");
            bataryaAnim = true;
        }
    } else if (index == 2) {
        if (bataryaAnim) {
            playAnimation(gauge, "bataryaUp");
            bataryaAnim = false;
        }
    }
    // The charge can stay at or below zero for many frames, so the end is asked for only while the
    // game is not over.
    if (p <= 0 && !oyunBitti) endGame();
}

// ---- Play ----

void spacePlatformController::playButton() {
    startPlayPanels(true, false);
    // Set before the first platform is started; from now on onResume may start the clock again.
    playing_ = true;
    startCoroutine(platformAdd());
}

void spacePlatformController::onPause() {
    oyunBasladiMi = false;
}

void spacePlatformController::onResume() {
    // A menu opened before the play button must not start the clock.
    oyunBasladiMi = playing_;
}

// platformAdd makes one platform and does not loop, so each further platform takes another call.
void spacePlatformController::netxPlatform() {
    startCoroutine(platformAdd());
}

engine::Task spacePlatformController::platformAdd() {
    if (platformItems.empty() || !preFabPos) co_return;
    // No platform comes while the tutorial still explains the game.
    if (TutorialController::explainingIn(scene()))
        co_await engine::waitUntil([this] { return !TutorialController::explainingIn(scene()); });
    const size_t which =
        static_cast<size_t>(engine::Random::range(0, static_cast<int>(platformItems.size())));
    GameObject& platform = scene().instantiate(platformItems[which],
                                               preFabPos->transform().position(), 0, canvas.get());
    // Position and scale are set again once the platform hangs under the canvas, so it starts
    // exactly at preFabPos with a local scale of 1.
    platform.transform().setPosition(preFabPos->transform().position());
    platform.transform().localScale = {1, 1, 1};
    // The speed is copied at creation: a later rise of gameSpeed is not passed on from here to
    // platforms already made.
    if (auto* move = platform.getComponent<platformMove>()) move->speed = gameSpeed;
    scene().destroy(platform, kPlatformLifeSec);
    // The platform may be destroyed during the wait, so a handle is carried across it and tested,
    // not the reference.
    engine::Handle<GameObject> h(&platform);
    co_await engine::wait(kItemWaitSec);
    if (h) startCoroutine(itemAdd(h));
}

engine::Task spacePlatformController::itemAdd(engine::Handle<GameObject> obj) {
    // Two rounds, each placing at most one item. The platform is looked up again in each round
    // because it may have gone during the wait.
    for (int n = 0; n < 2; ++n) {
        GameObject* platform = obj.get();
        if (!platform || !preFabPos) co_return;
        const int r = engine::Random::range(0, 10);
        // Of the ten draws 0 to 9, one gives items[2], four (1 to 4) give items[1] and five (5 to
        // 9) give items[0].
        const engine::Template& tmpl = r == 0 ? items[2] : r <= 4 ? items[1] : items[0];
        if (!tmpl) continue;
        GameObject& item =
            scene().instantiate(tmpl, preFabPos->transform().position(), 0, canvas.get());
        if (auto* move = platform->getComponent<platformMove>()) {
            // Slots whose object is gone are dropped before the draw, and the chosen slot is
            // erased below, so the two items of a platform never share one.
            std::erase_if(move->itemPos, [](const auto& slot) { return !slot; });
            if (!move->itemPos.empty()) {
                const size_t s = static_cast<size_t>(
                    engine::Random::range(0, static_cast<int>(move->itemPos.size())));
                GameObject* slot = move->itemPos[s].get();
                item.setParent(slot, false);
                item.transform().localPosition = {0, 0, 0};
                item.transform().localScale = {1, 1, 1};
                move->itemPos.erase(move->itemPos.begin() + static_cast<std::ptrdiff_t>(s));
            }
        }
        engine::Handle<GameObject> ih(&item);
        co_await engine::wait(kItemWaitSec);
        GameObject* placed = ih.get();
        // The item may have been taken or destroyed during the wait. Items with another tag carry
        // no word and need nothing more.
        if (!placed || placed->tag != kPictureTag) continue;
        if (!soruSorulduMu) {
            askNewWord(*placed);
        } else if (soruDeleteTetik) {
            showPicture(*placed, dogruCevap, dogruCevapSprite);
            soruDeleteTetik = false;
        } else {
            // The asked word was erased from soruList, so this normally shows a different one.
            // After a refill the draw may hit the asked word again, and cevapVer then accepts it,
            // since it compares names.
            refillIfEmpty();
            if (soruList.empty()) continue;
            const auto& q = soruList[static_cast<size_t>(
                engine::Random::range(0, static_cast<int>(soruList.size())))];
            showPicture(*placed, q->soru.value_or(""), q->soruSprite);
        }
    }
}

void spacePlatformController::askNewWord(GameObject& item) {
    refillIfEmpty();
    if (soruList.empty()) return;
    soruSorulduMu = true;
    if (soruBg) soruBg->hide();
    rndSoru = engine::Random::range(0, static_cast<int>(soruList.size()));
    // Copied out of the list, because the entry is erased at the end of this method while its
    // values are still needed until then.
    const SoruPtr q = soruList[static_cast<size_t>(rndSoru)];
    dogruCevap = q->soru.value_or("");
    dogruCevapSprite = q->soruSprite;
    showPicture(item, dogruCevap, dogruCevapSprite);
    if (questionSBtn) questionSBtn->show();
    // Behind the scoreboard the platforms run on, but no new word is spoken over it.
    if (questionSource && !oyunBitti) {
        questionSource->setClip(q->soruSesi);
        questionSource->play();
    }
    oldSoruItem.reset();
    // The word leaves soruListTmp while it is being asked, and soruSor puts it back. The loop must
    // stop after the erase, which invalidates the iterator.
    for (auto it = soruListTmp.begin(); it != soruListTmp.end(); ++it)
        if ((*it)->soru.value_or("") == dogruCevap) {
            oldSoruItem = *it;
            soruListTmp.erase(it);
            break;
        }
    // Removes the word so that it is not asked again before the list has run empty. rndSoru is
    // still the right index, as nothing has changed soruList since the draw.
    soruList.erase(soruList.begin() + rndSoru);
}

void spacePlatformController::showPicture(GameObject& item, const std::string& name,
                                          const engine::SpritePtr& sprite) {
    item.name = name;
    if (auto* img = itemPicture(item)) img->setSprite(sprite);
}

void spacePlatformController::refillIfEmpty() {
    if (soruList.empty()) soruList = soruListBackup;
}

// ---- Answers ----

engine::GameObject* spacePlatformController::fxSpawn(const engine::Template& tmpl, engine::Vec3 at,
                                                     double lifeSec, float scale) {
    return game::spawnEffect(scene(), tmpl, at, canvas.get(), scale, lifeSec);
}

// The position is read first, as the effects need it after the picture is given up. A wrong
// picture costs a heart but leaves the word open, so the player can still find the right one.
void spacePlatformController::cevapVer(GameObject& other) {
    const engine::Vec3 at = other.transform().position();
    // Touched once: the picture goes at the end of the frame and must not judge twice.
    if (auto* box = other.getComponent<engine::BoxCollider2D>()) box->setEnabled(false);
    if (other.name == dogruCevap) {
        if (questionSBtn) questionSBtn->hide();
        fxSpawn(soruCorrectFx, at, 50.0, kReferenceUnit);
        scene().destroy(other);
        playerPuan += 10;
        if (puanText) puanText->setText(std::to_string(playerPuan));
        if (sfxAS) sfxAS->playOneShot(yes);
        if (soruBg) soruBg->hide();
        soruSor();
    } else {
        fxSpawn(soruWrongFx, at, 2.0, kReferenceUnit);
        scene().destroy(other);
        if (sfxAS) sfxAS->playOneShot(no);
        canAzalt();
    }
}

// Closes the current word without choosing the next: clearing soruSorulduMu makes itemAdd call
// askNewWord for the next picture item it places.
void spacePlatformController::soruSor() {
    soruSorulduMu = false;
    dogruCevap.clear();
    if (oldSoruItem) soruListTmp.push_back(oldSoruItem);
    oldSoruItem.reset();
    refillIfEmpty();
}

// Costs a heart like a wrong picture, but touches neither the score nor the open word.
void spacePlatformController::EnemyTemas(GameObject& other) {
    if (auto* box = other.getComponent<engine::BoxCollider2D>()) box->setEnabled(false);
    scene().destroy(other);
    if (sfxAS) sfxAS->playOneShot(no);
    canAzalt();
}

void spacePlatformController::canAzalt() {
    if (playerCan <= 0) return;
    --playerCan;
    // Hearts go in list order: 3 to 2 hides entry 0, 2 to 1 entry 1, and 1 to 0 entry 2. This
    // relies on the 3 set in afterStart.
    const size_t lost = static_cast<size_t>(2 - playerCan);
    if (lost < playerCanSprite.size())
        if (GameObject* heart = playerCanSprite[lost].get()) {
            heart->hide();
            game::spawnEffect(scene(), kalpExpFx, heart->transform().position(), nullptr,
                              std::nullopt, 2.0);
        }
    if (playerCan == 0) endGame();
}

void spacePlatformController::bataryaTemas() {
    bataryaPower = chargeAfterPickup(bataryaPower);
}

void spacePlatformController::playQuestionSound() {
    // Between a right answer and the next word the source still holds the old clip; the flag keeps
    // it from being repeated.
    if (questionSource && soruSorulduMu) questionSource->play();
}

// ---- End ----

void spacePlatformController::endGame() {
    if (ended_) return;  // the end is final: a second heart or an empty battery adds nothing
    // Set before the base call, so that a call coming back here during it returns at once.
    ended_ = true;
    ActivityController::endGame();
    if (questionSource) questionSource->stop();
    // The effect takes its position from the player, so it is spawned before the player is
    // destroyed.
    if (GameObject* p = player.get()) {
        fxSpawn(playerDeadFx, p->transform().position(), 5.0, kReferenceUnit);
        scene().destroy(*p);
    }
}

engine::Task spacePlatformController::beforeScoreboard() {
    // A moment to see the character go before the score comes up.
    co_await engine::wait(1.0);
}

}  // namespace game::space_runner
