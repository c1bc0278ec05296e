/*
 * Runs a platformer quiz over three levels: it deals the questions out as pictures, asks for one
 * word at a time and judges the picture the character touches. playButton opens the first level
 * and calls itemAdd, which fills levelSoruList and starts next. next sets rndSoru and dogruCevap
 * as a pair, and cevapVer relies on both to judge and remove a word. Once cevapSayisi reaches
 * levelSoruSayisi the door opens, and nextLevel swaps the level objects, resets the count and asks
 * again. Losing the last heart or clearing the third level ends the game.
 */
#include "game/activities/platformer/controller.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "game/activity/animation.h"
#include "game/activity/effects.h"

namespace game::platformer {

using engine::GameObject;

namespace {

// Starts from the traits of the given kind and overrides only the fields set here.
ActivityTraits platformerTraits(const ActivityKind& kind) {
    ActivityTraits t = ActivityTraits::of(kind);
    t.playEffectScale = 0.5f;
    t.hasOyunBasladiMi = true;
    t.countdown = Countdown::PerActivity;
    t.touchOutsideCloses = true;
    t.scoreDisplay = ScoreDisplay::LabelZeroBelowOne;
    t.confettiScale = 1;
    t.starsScale = 1;
    return t;
}

constexpr double kEffectLifeSec = 2.0;

// Walks the tree depth first, skipping destroyed children. It does not look inside a picture it
// has found, so nested parts of an item are not collected.
void collectItems(GameObject& obj, std::vector<GameObject*>& out) {
    for (size_t i = 0; i < obj.childCount(); ++i) {
        GameObject* c = obj.child(i);
        if (!c || c->isDestroyed()) continue;
        if (c->tag == "marioSoruItem")
            out.push_back(c);
        else
            collectItems(*c, out);
    }
}

}  // namespace

// The member pointers tell the base class where a soruClass keeps its key, text, picture and
// sound.
marioGameController::marioGameController(const ActivityKind& kind)
    : ActivityControllerOf<marioSoruClass>(platformerTraits(kind), soruList,
                                           {.key = &soruClass::key,
                                            .texts = {&soruClass::soru},
                                            .pictures = {&soruClass::soruSprite},
                                            .pictureFlag = &soruClass::isSprite,
                                            .sound = &soruClass::soruSesi,
                                            .soundFlag = &soruClass::isSound}) {}

void marioGameController::afterStart() {
    // canAzalt derives the heart's index from this starting value, so it has to match the three
    // hearts.
    playerCan = 3;
    if (UIButton) UIButton->hide();
    if (levelGecisAnim) levelGecisAnim->hide();
    // Lets one thumb hold a direction while another presses jump.
    engine::Input::setMultiTouchEnabled(true);
    if (timeBar) timeBar->SetMaxTime(maxTime);
}

void marioGameController::afterPrune() {
    // The size test makes this a cut only; a shorter list is never padded with empty entries.
    if (soruList.size() > kMaxQuestions) soruList.resize(kMaxQuestions);
}

// Works as a pair with onResume around one saved value, so pauses do not nest.
void marioGameController::onPause() {
    runningBeforePause_ = oyunBasladiMi;
    oyunBasladiMi = false;
}

void marioGameController::onResume() {
    // A pause before play must not start the countdown on the start panel.
    oyunBasladiMi = runningBeforePause_;
}

void marioGameController::playButton() {
    startPlayPanels(true, false);
    if (UIButton) UIButton->show();
    if (!levelList.empty() && levelList[0]) {
        levelList[0]->setActive(true);
        // The level controller supplies the door and entry point, so it has to follow the level
        // that is shown.
        if (auto* lc = levelList[0]->getComponent<marioGameLevelController>())
            _levelController = lc;
    }
    itemAdd();
}

// Returns null when the index has no dealt level; callers have to test for it.
marioGameController::levelSoruClass* marioGameController::currentLevel() {
    if (levelIndex < 0 || static_cast<size_t>(levelIndex) >= levelSoruList.size()) return nullptr;
    return &levelSoruList[static_cast<size_t>(levelIndex)];
}

// Moves up to count random questions from soruList to the given level and spawns their pictures.
// Each question and each spawn point is used at most once, because both are erased once drawn.
void marioGameController::placeOnLevel(int level, size_t count) {
    if (static_cast<size_t>(level) >= spawnList.size() ||
        static_cast<size_t>(level) >= levelSoruList.size())
        return;
    spawnClass& spawns = spawnList[static_cast<size_t>(level)];
    levelSoruClass& dealt = levelSoruList[static_cast<size_t>(level)];
    for (size_t i = 0; i < count && !soruList.empty(); ++i) {
        if (spawns.spawnPos.empty()) {
            engine::log::warning("platformer: level " + std::to_string(level) +
                                 " has no spawn point left");
            // Questions not yet dealt stay in soruList, where a later level can still pick them
            // up.
            return;
        }
        const int a = engine::Random::range(0, static_cast<int>(spawns.spawnPos.size()));
        const int b = engine::Random::range(0, static_cast<int>(soruList.size()));
        if (GameObject* pos = spawns.spawnPos[static_cast<size_t>(a)].get())
            itemSpawn(*pos, *soruList[static_cast<size_t>(b)]);
        // Copied to the level before the erase, which would make index b refer to another
        // question.
        dealt.levelSoru.push_back(soruList[static_cast<size_t>(b)]);
        soruList.erase(soruList.begin() + b);
        spawns.spawnPos.erase(spawns.spawnPos.begin() + a);
    }
}

void marioGameController::itemAdd() {
    const double n = static_cast<double>(soruList.size());
    // Rounded down, with the remainder going to the third level: 10 questions are dealt as 3, 3
    // and 4.
    const auto x = static_cast<size_t>(std::floor(n / 3.0));
    placeOnLevel(0, x);
    placeOnLevel(1, x);
    // The size is read after the first two deals, so it covers whatever they left.
    placeOnLevel(2, soruList.size());
    // Recorded now because levelSoru shrinks with every correct answer, while the door needs the
    // number dealt at the start.
    if (levelSoruClass* level = currentLevel())
        levelSoruSayisi = static_cast<int>(level->levelSoru.size());
    startCoroutine(next());
}

void marioGameController::itemSpawn(GameObject& pos, const soruClass& data) {
    if (!soruItem) return;
    GameObject& item = scene().instantiate(soruItem, pos.transform().position(), 0, &pos);
    // The object's name carries the word; cevapVer compares it with dogruCevap to judge a touch.
    item.name = data.soru.value_or("");
    engine::Image* img = nullptr;
    if (GameObject* pic = item.findChild("kart/resim")) img = pic->getComponent<engine::Image>();
    // Templates without an image at that path show the picture on the item itself.
    if (!img) img = item.getComponent<engine::Image>();
    if (img) img->setSprite(data.soruSprite);
}

engine::Task marioGameController::next() {
    co_await engine::wait(1.0);
    if (cevapSayisi < soruSayisi) {
        // Looked up after the wait, so the question comes from the level that is current by then.
        // An empty level asks nothing.
        levelSoruClass* level = currentLevel();
        if (!level || level->levelSoru.empty()) co_return;
        // Kept as a member because cevapVer uses the same index to remove the word once it is
        // answered.
        rndSoru = engine::Random::range(0, static_cast<int>(level->levelSoru.size()));
        const soruClass& q = *level->levelSoru[static_cast<size_t>(rndSoru)];
        dogruCevap = q.soru;
        if (soruText) soruText->setText(q.soru.value_or(""));
        if (soruAS && q.soruSesi) {
            soruAS->setClip(q.soruSesi);
            soruAS->play();
        }
    } else {
        endGame();
    }
}

void marioGameController::soruTekrar() {
    // Nothing is asked on a cleared level, even though the last word's sound is still loaded.
    if (!inPlay() || !soruAS || !soruAS->clip() || !soruText || soruText->text().empty()) return;
    soruAS->play();
}

void marioGameController::spawnWorldEffect(const engine::Template& tmpl, engine::Vec3 pos) {
    spawnEffect(tmpl, pos, kReferenceUnit, kEffectLifeSec);
}

// Judges a touched picture by its name. A match removes the picture and its word and counts toward
// the door; a miss costs a heart and leaves the picture in place.
void marioGameController::cevapVer(GameObject& other) {
    // Read before the object may be destroyed below.
    const engine::Vec3 at = other.transform().position();
    if (dogruCevap && other.name == *dogruCevap) {
        if (sfx && yes) sfx->playOneShot(yes);
        spawnWorldEffect(correctFx, at);
        scene().destroy(other);
        ++cevapSayisi;
        ++dogruSayisi;
        // The index belongs to the word asked on this level; a word left over from the level
        // before has none here.
        if (levelSoruClass* level = currentLevel();
            level && rndSoru >= 0 && static_cast<size_t>(rndSoru) < level->levelSoru.size())
            level->levelSoru.erase(level->levelSoru.begin() + rndSoru);
        cevapDogruMu = true;
    } else {
        spawnWorldEffect(wrongFx, at);
        playAnimation(&other, "yanlis");
        if (sfx && no) sfx->playOneShot(no);
        canAzalt();
        const bool first = yanlisSay == 0;
        ++yanlisSay;
        if (first) {
            yanlisSay = 0;
            ++ucYanlisSay;
        }
    }
    // With three words dealt, the third correct answer brings cevapSayisi to 3 and opens the door
    // instead of asking again.
    if (cevapSayisi == levelSoruSayisi) {
        if (openDoorFx && _levelController && _levelController->cikisDoor) {
            doorFxAdded = &scene().instantiate(
                openDoorFx, _levelController->cikisDoor->transform().position(), 0, fxParent.get());
        }
        isDoorOpen = true;
        if (sfx && doorSound && levelIndex < 2) sfx->playOneShot(doorSound);
        // The empty text also keeps soruTekrar silent until the next question.
        if (soruText) soruText->setText("");
        // The third level has no successor, so the door is closed again at once and the game ends.
        if (levelIndex == 2) {
            if (doorFxAdded) scene().destroy(*doorFxAdded);
            isDoorOpen = false;
            endGame();
        }
    } else if (cevapDogruMu) {
        cevapDogruMu = false;
        // Asks again only after a correct answer; after a miss the same word normally stays in
        // force.
        startCoroutine(next());
    }
}

void marioGameController::canAzalt() {
    --playerCan;
    // Keeps the index below within 0 to 2 and stops further hits from ending the game a second
    // time.
    if (playerCan < 0 || playerCan > 2) return;
    // Hearts go in list order: playerCan 2 hides index 0, 1 hides index 1, and 0 hides index 2 and
    // ends the game.
    GameObject* heart = playerCanSprite[static_cast<size_t>(2 - playerCan)].get();
    if (heart) {
        heart->hide();
        game::spawnEffect(scene(), kalpExpFx, heart->transform().position(), nullptr, std::nullopt,
                          kEffectLifeSec);
    }
    if (playerCan == 0) endGame();
}

void marioGameController::sonrakiLevelYukle() {
    // Cleared first, as at the door, so a contact during the transition cannot start a second
    // level change.
    isDoorOpen = false;
    startCoroutine(nextLevel());
}

// Shows the transition, waits half a second, then swaps the levels and moves the player. On the
// last level it returns without doing anything.
engine::Task marioGameController::nextLevel() {
    if (levelIndex + 1 >= kLevelCount) co_return;
    if (levelGecisAnim) {
        levelGecisAnim->show();
        playAnimation(levelGecisAnim.get(), "marioLevelGecis");
    }
    if (sfx && levelSound) sfx->playOneShot(levelSound);
    co_await engine::wait(0.5);
    if (doorFxAdded) scene().destroy(*doorFxAdded);
    // Still the old index here; the level being left has to be hidden before the increment.
    if (static_cast<size_t>(levelIndex) < levelList.size() && levelList[levelIndex])
        levelList[levelIndex]->setActive(false);
    // The count is per level, since cevapVer compares it with the number of words dealt to the
    // current one.
    cevapSayisi = 0;
    ++levelIndex;
    if (levelSoruClass* level = currentLevel())
        levelSoruSayisi = static_cast<int>(level->levelSoru.size());
    GameObject* levelObj =
        static_cast<size_t>(levelIndex) < levelList.size() ? levelList[levelIndex].get() : nullptr;
    if (levelObj) {
        // Has to be updated before the player is moved, or the player would land at the previous
        // level's entry.
        if (auto* lc = levelObj->getComponent<marioGameLevelController>()) _levelController = lc;
        levelObj->setActive(true);
    }
    if (player && _levelController && _levelController->girisPos) {
        const engine::Vec3 to = _levelController->girisPos->transform().position();
        // Only x and y come from the entry point; the player keeps its own depth.
        player->transform().setPosition({to.x, to.y, player->transform().position().z});
    }
    // next waits another second, so the first word of the new level comes about 1.5 s after the
    // change began.
    startCoroutine(next());
}

// Lists the pictures still present on the current level; the result is empty when that level has
// no object.
std::vector<GameObject*> marioGameController::levelItems() const {
    std::vector<GameObject*> out;
    if (static_cast<size_t>(levelIndex) < levelList.size() && levelList[levelIndex])
        collectItems(*levelList[levelIndex], out);
    return out;
}

}  // namespace game::platformer
