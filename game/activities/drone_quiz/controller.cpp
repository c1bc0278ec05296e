#include "game/activities/drone_quiz/controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/settings.h"
#include "engine/ui/bind.h"
#include "engine/ui/image.h"
#include "game/activities/drone_quiz/drone.h"
#include "game/activity/animation.h"
#include "game/activity/effects.h"
#include "game/activity/mechanics.h"
#include "game/activity/tutorial_controller.h"
#include "game/kit/palette.h"

namespace game::drone_quiz {

using engine::GameObject;

namespace {

// "Duyduğunuz kelimeyi işaretleyiniz." with a combining breve after the g and a combining
// cedilla after the s, as the recorded instruction writes it.
constexpr const char* kInstruction =
    "Duydug\xCC\x86unuz kelimeyi is\xCC\xA7"
    "aretleyiniz.";

// The right picture's tint: (0, 255, 0, 100) in 0-255 units.
const engine::Color kRightTint(0, 1, 0, 100.0f / 255.0f);

ActivityTraits droneTraits(const ActivityKind& kind) {
    ActivityTraits t = ActivityTraits::of(kind);
    t.takesScreenWidth = false;
    t.hidesMenuCoverAtStart = false;
    t.playEffectScale = 0.5f;
    t.hasOyunBasladiMi = false;
    t.countdown = Countdown::None;
    t.touchOutsideCloses = false;
    t.scoreDisplay = ScoreDisplay::ClampScore;
    t.confettiScale = 1;
    t.starsScale = 1;
    t.pictureSide = kPictureSide;
    return t;
}

targetMovement* movementOf(GameObject* drone) {
    return drone ? drone->getComponent<targetMovement>() : nullptr;
}
engine::Button* buttonOf(GameObject* drone) {
    return drone ? drone->getComponent<engine::Button>() : nullptr;
}

void stopLift(GameObject* drone) {
    if (auto* m = movementOf(drone)) m->isMove = false;
}

void noMoreTaps(GameObject* drone) {
    if (auto* b = buttonOf(drone)) b->setInteractable(false);
}

}  // namespace

namespace {

// The right drone's card turns green around its tinted picture, so it reads as right, not as a
// faded grey picture.
void showAsRight(GameObject& drone, engine::Image& picture) {
    picture.color = kRightTint;
    GameObject* holder = drone.child(2);
    GameObject* card = holder ? holder->child(0) : nullptr;
    if (auto* img = card ? card->getComponent<engine::Image>() : nullptr) {
        img->panel.fill = engine::Color::hex(0xC8F5D2);
        img->panel.outline = look::kSuccessLip;
    }
}

}  // namespace

engine::Image* dronePicture(GameObject& drone) {
    GameObject* holder = drone.child(2);
    GameObject* picture = holder ? holder->child(1) : nullptr;
    return picture ? picture->getComponent<engine::Image>() : nullptr;
}

gameManager::gameManager(const ActivityKind& kind)
    : ActivityControllerOf<droneSoruClass>(droneTraits(kind), soruList,
                                           {.key = &soruClass::key,
                                            .texts = {&soruClass::soru},
                                            .pictures = {&soruClass::Cevap},
                                            .pictureFlag = &soruClass::isSprite,
                                            .sound = &soruClass::soruSesi,
                                            .soundFlag = &soruClass::isSound}) {}

void gameManager::afterPrune() {
    nbrofqs = static_cast<int>(soruList.size());
}

void gameManager::start() {
    // A flag left set by a scene that closed within an escape's cool-down must not hold here.
    targetMovement::coolDonwn = false;
    firstQuestion = true;
    ActivityController::start();
}

void gameManager::afterStart() {
    yonergeAta();
}

void gameManager::yonergeAta() {
    if (engine::Settings::instance().getInt(traits_.tutorialKey) <= 0) return;
    if (yonergeAS) yonergeAS->setClip(yonergeSes);
    if (yonergeText) {
        yonergeText->setText(kInstruction);
        if (GameObject* bubble = yonergeText->gameObject().parent()) bubble->show();
    }
}

// ---- Play ----

void gameManager::baslat() {
    startPlayPanels(true, true);
    // From here effects are root objects (the play-button confetti was made under the canvas).
    fxParent = {};
    engine::Handle<GameObject> hud = playcanvas;
    invoke(
        [hud] {
            if (hud) hud->show();
        },
        0.2);

    otherSprites.clear();
    for (const auto& q : soruList) otherSprites.push_back({q->Cevap, true});
    if (soruList.size() < 3) {
        endGame();
        return;
    }
    startCoroutine(nextQuestion());
}

engine::Task gameManager::nextQuestion() {
    if (soruList.empty()) {
        if (!oyunBitti) {
            oyunBitti = true;
            endGame();
        }
        co_return;
    }
    if (oyunBittii) co_return;

    rnd = engine::Random::range(0, static_cast<int>(soruList.size()));
    dogruCevap = soruList[static_cast<size_t>(rnd)];
    co_await engine::wait(firstQuestion ? 1.0 : 7.0);
    // No drone flies (nor escapes with a heart) while the tutorial still explains the game.
    if (TutorialController::explainingIn(scene()))
        co_await engine::waitUntil([this] { return !TutorialController::explainingIn(scene()); });
    firstQuestion = false;
    // The end may have come meanwhile (the last heart lost by escapes of the drones still flying).
    if (oyunBitti || oyunBittii) co_return;

    cevaplanmadiSayac = 0;
    cevaplandiMi = false;
    dronlar.clear();
    ++soruNo;

    correctSprite = dogruCevap->Cevap;
    if (gs) {
        gs->setClip(dogruCevap->soruSesi);
        gs->play();
    }
    soruListTMP.push_back(dogruCevap);
    if (auto it = std::find(soruList.begin(), soruList.end(), dogruCevap); it != soruList.end())
        soruList.erase(it);

    clearOtherSprites();
    for (auto& item : otherSprites)
        if (item._sprite == correctSprite) {
            item.available = false;
            break;
        }
    tempOtherItems.clear();
    tempOtherItems.push_back(getItem());
    tempOtherItems.push_back(getItem());

    GameObject* d1 = launch(hedef1, spawnPoint1);
    GameObject* d2 = launch(hedef2, spawnPoint2);
    GameObject* d3 = launch(hedef3, spawnPoint3);

    const int layout = engine::Random::range(0, 3);
    const engine::SpritePtr& a = tempOtherItems[0]._sprite;
    const engine::SpritePtr& b = tempOtherItems[1]._sprite;
    const engine::SpritePtr pictures[3][3] = {
        {a, b, correctSprite}, {correctSprite, a, b}, {b, correctSprite, a}};
    GameObject* drones[3] = {d1, d2, d3};
    for (int i = 0; i < 3; ++i)
        if (drones[i])
            if (auto* img = dronePicture(*drones[i])) img->setSprite(pictures[layout][i]);

    clearOtherSprites();
}

GameObject* gameManager::launch(const engine::Template& tmpl,
                                const engine::Handle<GameObject>& spawn) {
    if (!tmpl) return nullptr;
    GameObject* canvas = canvasObject();
    GameObject& drone = scene().instantiate(tmpl, {}, 0, canvas);
    if (spawn) drone.transform().localPosition = spawn->transform().localPosition;
    if (auto* m = movementOf(&drone)) m->soruNo = soruNo;
    if (canvas && spawn && spawn->parent() == canvas) {
        // Drones fly in the spawn points' layer of the canvas: over the field, under the HUD.
        drone.setSiblingIndex(spawn->siblingIndex());
    }
    if (auto* button = buttonOf(&drone)) {
        engine::bindClick(*button, *this, drone, [](gameManager& c, GameObject& d) {
            if (auto* b = d.getComponent<engine::Button>()) c.clickItem(*b);
        });
    }
    dronlar.emplace_back(&drone);
    return &drone;
}

GameObject* gameManager::canvasObject() const {
    return scene().findWithTag("Canvas");
}

void gameManager::clearOtherSprites() {
    for (auto& item : otherSprites) item.available = true;
}

gameManager::otherItems gameManager::getItem() {
    const int n = static_cast<int>(otherSprites.size());
    // The pool's last entry is never drawn (the range stops one short of it). With fewer than
    // five pictures a draw only avoids the right picture; from five on it takes distinct ones.
    if (n < 2) return {};
    const int upper = n - 1;
    if (n < 5) {
        // A pool whose only drawable pictures are the right one would draw forever.
        bool any = false;
        for (int i = 0; i < upper; ++i)
            any = any || otherSprites[static_cast<size_t>(i)]._sprite != correctSprite;
        if (!any) return otherSprites.front();
        for (;;) {
            const otherItems& item =
                otherSprites[static_cast<size_t>(engine::Random::range(0, upper))];
            if (item._sprite != correctSprite) return item;
        }
    }
    bool any = false;
    for (int i = 0; i < upper; ++i) any = any || otherSprites[static_cast<size_t>(i)].available;
    if (!any) return otherSprites.front();
    for (;;) {
        otherItems& item = otherSprites[static_cast<size_t>(engine::Random::range(0, upper))];
        if (!item.available) continue;
        item.available = false;
        return item;
    }
}

// ---- Answers ----

void gameManager::clickItem(engine::Button& clickedBtn) {
    GameObject& drone = clickedBtn.gameObject();
    engine::Image* picture = dronePicture(drone);
    const bool right =
        picture && !soruListTMP.empty() && picture->sprite == soruListTMP.front()->Cevap;
    auto dropFromPlay = [this](GameObject& d) {
        std::erase_if(dronlar,
                      [&](const engine::Handle<GameObject>& h) { return h.get() == &d || !h; });
    };

    if (right) {
        clickedBtn.setEnabled(false);
        soruListTMP.erase(soruListTMP.begin());
        cevaplandiMi = true;
        ++dogruSayisi;
        engine::log::info("Dogru say\xC4\xB1s\xC4\xB1 :" + std::to_string(dogruSayisi));
        spawnEffect(confetiFX, drone.transform().position(), std::nullopt, 3.0);
        if (es) es->setClip(dogruClip);
        showAsRight(drone, *picture);
        clickedBtn.onClick.removeAll();
        scene().destroy(drone, 8.0);
        dropFromPlay(drone);
        startCoroutine(droneDusur());
        if (es) es->play();
        return;
    }

    if (es) es->setClip(yanlisClip);
    cevaplandiMi = true;
    // The bursts fly in the drones' layer of the canvas, just over the drone.
    spawnEffectBeside(wrongFX, drone, 2 * kReferenceUnit, 5.0);
    spawnEffectBeside(poofFX, drone, kReferenceUnit, 5.0);

    stopLift(&drone);
    noMoreTaps(&drone);
    {
        engine::Handle<engine::Button> handler(&clickedBtn);
        invoke(
            [handler] {
                if (engine::Button* b = handler.get()) b->gameObject().scene().destroy(*b);
            },
            5.0);
    }
    dropFromPlay(drone);

    for (const auto& other : dronlar) {
        GameObject* d = other.get();
        if (!d) continue;
        engine::Image* img = dronePicture(*d);
        noMoreTaps(d);
        if (img && img->sprite == correctSprite) {
            showAsRight(*d, *img);
        } else {
            stopLift(d);
        }
    }

    loseHeart();
    if (lifeCounter <= 0) {
        oyunBittii = true;
        endGame();
    }
    if (!soruListTMP.empty()) soruListTMP.erase(soruListTMP.begin());
    startCoroutine(nextQuestion());
    if (es) es->play();
}

void gameManager::loseHeart() {
    hearts.lose(scene());
}

void gameManager::cevaplanmadiDrone() {
    if (cevaplandiMi || cevaplanmadiSayac < 3 || cevaplanmadiSayac > 5) return;
    cevaplanmadiSayac = 0;
    loseHeart();
    engine::log::info("can" + std::to_string(lifeCounter));
    if (!soruListTMP.empty()) soruListTMP.erase(soruListTMP.begin());
    if (es) {
        es->setClip(yanlisClip);
        es->play();
    }
    if (lifeCounter == 2 || lifeCounter == 1)
        startCoroutine(droneDusur());
    else if (lifeCounter <= 0)
        oyunBittii = true;
}

engine::Task gameManager::droneDusur() {
    co_await engine::wait(0.1);
    for (const auto& h : dronlar) {
        GameObject* d = h.get();
        if (!d) continue;
        noMoreTaps(d);
        spawnEffectBeside(poofFX, *d, kReferenceUnit, 5.0);
        stopLift(d);
        scene().destroy(*d, 5.0);
    }
    co_await engine::wait(1.0);
    startCoroutine(nextQuestion());
}

void gameManager::playQuestionSound() {
    if (gs) gs->play();
}

// ---- End ----

void gameManager::update() {
    ActivityController::update();
    if (lifeCounter <= 0 && !oyunBitti) endGame();
}

int gameManager::computeScore() {
    // Play starts with at least three questions; the guard keeps a zero count from dividing.
    return scoreHesaplaQuiz(std::max(soruSayisi, 1), dogruSayisi);
}

void gameManager::endGame() {
    ActivityController::endGame();
    oyunBittii = true;
    // The stars start with the end when there is something to light; the picture goes with them.
    if (score > 0) setGrade();
}

void gameManager::setGrade() {
    if (!scoreImage || scoreSprites.size() < 3) return;
    const size_t grade = score >= 80 ? 2 : score < 50 ? 0 : 1;
    scoreImage->setSprite(scoreSprites[grade]);
}

}  // namespace game::drone_quiz
