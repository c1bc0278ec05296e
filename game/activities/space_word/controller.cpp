#include "game/activities/space_word/controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/ui/bind.h"
#include "engine/ui/button.h"
#include "game/activities/space_word/character.h"
#include "game/activity/sounds.h"
#include "game/activity/tutorial_controller.h"

namespace game::space_word {

using engine::GameObject;

namespace {

ActivityTraits spaceWordTraits(const ActivityKind& kind) {
    ActivityTraits t = ActivityTraits::of(kind);
    t.usesPictures = false;
    // soruSayisi counts the answers given, not the questions prepared.
    t.setsSoruSayisi = false;
    t.playEffectScale = 0.5f;
    t.playPanelState = "playPanel";
    t.gamePanelState = "gamePanel";
    t.countdown = Countdown::PerQuestion;
    t.touchOutsideCloses = true;
    t.endInitialWaitSec = 0.2;
    t.waitAfterBurstSec = 0.5;
    t.scoreDisplay = ScoreDisplay::LabelClamp;
    t.confettiScale = 1;
    t.starsScale = 1;
    return t;
}

void playOn(engine::AudioSource* source, const std::shared_ptr<engine::AudioClip>& clip) {
    if (!source) return;
    source->setClip(clip);
    source->play();
}

}  // namespace

spaceWordController::spaceWordController(const ActivityKind& kind)
    : ActivityControllerOf<spaceWordSoruClass>(spaceWordTraits(kind), soruList,
                                               {.key = &soruClass::key,
                                                .texts = {&soruClass::soru, &soruClass::dogruCevap},
                                                .pictures = {},
                                                .pictureFlag = nullptr,
                                                .sound = &soruClass::soruSesi,
                                                .soundFlag = &soruClass::isSound}) {}

void spaceWordController::beforeStart() {
    can = 3;
    // A walk left running by a scene that closed some other way must not carry over.
    platform3charCont::cross = false;
}

void spaceWordController::afterPrune() {
    soruListTMP.clear();
    for (const auto& q : soruList) soruListTMP.push_back(q);
}

// ---- Asking ----

void spaceWordController::playButton() {
    startPlayPanels(true, true);
    if (timeBar) timeBar->SetMaxTime(maxTime);
    oyunBasladiMi = true;
    startCoroutine(next());
}

engine::Task spaceWordController::next() {
    if (!tmpList.empty()) {
        oyunBasladiMi = true;
        if (timeBar) timeBar->SetMaxTime(maxTime);
        currentTime = maxTime;
        for (const auto& q : tmpList) soruListTMP.push_back(std::make_shared<soruClass>(*q));
        tmpList.clear();
    }
    co_await engine::wait(1.0);
    // No word is asked while the tutorial still explains the game.
    if (TutorialController::explainingIn(scene()))
        co_await engine::waitUntil([this] { return !TutorialController::explainingIn(scene()); });
    if (oyunBitti) co_return;
    if (soruList.empty()) {
        endGame();
        co_return;
    }

    rndSoru = engine::Random::range(0, static_cast<int>(soruList.size()));
    const SoruPtr asked = soruList[static_cast<size_t>(rndSoru)];
    const bool rightFirst = engine::Random::range(0, 2) == 0;

    const auto pooled = std::find_if(soruListTMP.begin(), soruListTMP.end(), [&](const SoruPtr& q) {
        return q->dogruCevap == asked->dogruCevap;
    });
    if (pooled != soruListTMP.end()) soruListTMP.erase(pooled);
    tmpList.push_back(std::make_shared<soruClass>(*asked));
    dogruCevap = asked->dogruCevap.value_or("");
    if (auto* s = soruAS.get()) playOn(s, asked->soruSesi);
    soruList.erase(soruList.begin() + rndSoru);

    // The buttons of the last word were hidden when it was answered; they go now.
    if (GameObject* parent = itemParent.get())
        for (size_t i = parent->childCount(); i-- > 0;)
            if (GameObject* old = parent->child(i)) scene().destroy(*old);

    // Drawn after the asked word left the pool, so the distractor is never that entry (with a
    // single prepared word the pool is empty and the distractor shows no word).
    std::string distractor;
    if (!soruListTMP.empty()) {
        const int at = engine::Random::range(0, static_cast<int>(soruListTMP.size()));
        distractor = soruListTMP[static_cast<size_t>(at)]->dogruCevap.value_or("");
    }
    if (rightFirst) {
        makeButton(dogruCevap);
        makeButton(distractor);
    } else {
        makeButton(distractor);
        makeButton(dogruCevap);
    }
    asking_ = true;
}

GameObject* spaceWordController::makeButton(const std::string& word) {
    if (!item) return nullptr;
    GameObject* parent = itemParent.get();
    const engine::Vec3 at = parent ? parent->transform().position() : engine::Vec3{};
    GameObject& b = scene().instantiate(item, at, 0, parent);
    b.transform().localScale = {1, 1, 1};
    b.name = word;
    if (GameObject* label = b.child(0))
        if (auto* text = label->getComponent<engine::Text>()) text->setText(word);
    if (auto* button = b.getComponent<engine::Button>())
        engine::bindClick(*button, *this, b,
                          [](spaceWordController& c, GameObject& o) { c.cevapVer(o); });
    return &b;
}

void spaceWordController::sesTekrar() {
    if (auto* s = soruAS.get(); s && s->clip()) s->play();
}

void spaceWordController::offlineTempList() {
    for (const auto& q : soruList) soruListTMP.push_back(std::make_shared<soruClass>(*q));
}

// ---- Judging ----

void spaceWordController::cevapVer(GameObject& other) {
    // One answer per word: a second tap in the same moment, or a timeout beside a tap, finds
    // the word already judged.
    if (!asking_ || oyunBitti) return;
    const bool timeout = yanliscevap && &other == yanliscevap.get();
    if (!timeout && !other.activeInHierarchy()) return;
    asking_ = false;
    const engine::Vec3 at = other.transform().position();
    if (GameObject* parent = itemParent.get())
        for (size_t i = 0; i < parent->childCount(); ++i)
            if (GameObject* b = parent->child(i)) b->hide();

    // The timeout's stand-in never matches, whatever word a publisher writes.
    if (!timeout && other.name == dogruCevap) {
        ++soruSayisi;
        ++dogruSayisi;
        playOn(sfx.get(), yes);
        spawnEffect(correctFX, at, answerFxScale, 3.0);
        startCoroutine(next());
        return;
    }

    ++soruSayisi;
    playOn(sfx.get(), no);
    spawnEffect(wrongFX, at, answerFxScale, 3.0);
    const int before = can;
    --can;
    if (before == 3) {
        knockOutSupport(0);
    } else if (before == 2) {
        knockOutSupport(1);
        if (auto* b = bridgeAnim.get()) b->setTrigger("shake");
    } else {
        knockOutSupport(2);
        startCoroutine(collapse());
    }
    if (can > 0) startCoroutine(next());
}

void spaceWordController::knockOutSupport(size_t index) {
    if (index >= supportItems.size()) return;
    GameObject* support = supportItems[index].get();
    if (!support) return;
    GameObject* mark = support->child(0) ? support->child(0) : support;
    spawnEffect(poofFX, mark->transform().position(), poofFxScale, 3.0);
    if (auto* a = support->getComponent<engine::Animator>()) a->setTrigger("demolish");
    if (auto* s = bridgeAS.get()) s->playOneShot(game::sfx("pop"));
}

void spaceWordController::onQuestionTimeUp() {
    currentTime = maxTime;
    // Between two words (the 1 s pause) there is nothing to judge.
    if (!asking_ || !yanliscevap) return;
    oyunBasladiMi = false;
    cevapVer(*yanliscevap);
}

engine::Task spaceWordController::collapse() {
    if (auto* b = bridgeAnim.get()) b->setTrigger("demolish");
    playOn(sfx.get(), no);
    if (auto* s = bridgeAS.get()) s->playOneShot(game::sfx("whoosh"));
    co_await engine::wait(1.0);
    endGame();
}

// ---- End ----

int spaceWordController::computeScore() {
    return scoreHesaplaQuiz(std::max(soruSayisi, 1), dogruSayisi);
}

engine::Task spaceWordController::animTrigger() {
    co_await engine::wait(0.1);
    if (auto* a = anim.get()) a->setTrigger("Jump");
}

engine::Task spaceWordController::beforeScoreboard() {
    // No word is asked any more: the bar and the repeat button leave the view to the bridge.
    if (auto* bar = timeBar.get()) bar->gameObject().hide();
    if (GameObject* repeat = scene().find("sesTekrar")) repeat->hide();
    // Only a bridge still standing after every word, with something scored, is crossed.
    if (score <= 0 || can <= 0 || !oyunBasladiMi) co_return;
    startCoroutine(animTrigger());
    platform3charCont::cross = true;
    if (auto* s = bridgeAS.get()) s->playOneShot(game::sfx("jump"));
    co_await engine::wait(8.0);
    gameFinish = true;
    platform3charCont::cross = false;
    if (auto* a = anim.get()) a->setTrigger("Idle");
}

bool spaceWordController::resumeAllowed() const {
    return !(oyunBitti && gameFinish);
}

void spaceWordController::beforeLeave() {
    platform3charCont::cross = false;
}

}  // namespace game::space_word
