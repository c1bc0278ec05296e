#include "game/activity/activity_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/activity/animation.h"
#include "game/activity/effects.h"
#include "game/activity/scene_pieces.h"
#include "game/activity/sounds.h"
#include "game/activity/time_holds.h"
#include "game/activity/tutorial_controller.h"
#include "game/catalogue/settings_keys.h"
#include "game/kit/palette.h"

namespace game {

using engine::GameObject;
using engine::Time;

namespace {

constexpr const char* kMusicOn = "sesAcik";
constexpr const char* kMusicOff = "sesKapat";

// A button shows its picture on a child named "icon" when it has one (a face with a lip around
// a picture), else on its own image.
engine::Image* buttonIcon(GameObject& button) {
    if (auto* icon = button.findChild("icon"))
        if (auto* img = icon->getComponent<engine::Image>()) return img;
    return button.getComponent<engine::Image>();
}

void showOnButton(GameObject* button, const engine::SpritePtr& sprite) {
    if (!button || !sprite) return;
    if (auto* img = buttonIcon(*button)) img->setSprite(sprite);
}

}  // namespace

int ActivityController::scoreHesaplaQuiz(int soruSayisi, int dogruCevapSayisi) {
    // Single precision on purpose: the scores children see (3 of 2 -> 67, 8 of 1 -> 12) come
    // from float arithmetic, and nearbyint rounds halves to even in the default mode.
    const float perQuestion = 100.0f / static_cast<float>(soruSayisi);
    const float raw = perQuestion * static_cast<float>(dogruCevapSayisi);
    return static_cast<int>(std::nearbyint(raw));
}

void ActivityController::start() {
    beforeStart();
    if (playbutton) playbutton->hide();
    if (traits_.setsOrientation)
        engine::Screen::setOrientation(engine::ScreenOrientation::LandscapeLeft);
    if (traits_.resetsTimeScale) Time::setTimeScale(1);
    if (traits_.takesScreenWidth) screenWidth = static_cast<float>(engine::Screen::width());
    if (traits_.appliesMusicSetting) sesOpenAndClose();
    jsonParse();
    if (traits_.hidesMenuCoverAtStart) setMenuCover(false);
    afterStart();
}

void ActivityController::update() {
    if (engine::Input::backPressed()) onBack();
    if (traits_.countdown != Countdown::None) sureBar();
    if (traits_.touchOutsideCloses) {
        for (const auto& touch : engine::Input::touches()) {
            if (!solMenuIsOpen) break;
            if (touch.position.x > screenWidth / 3) resume();
        }
    }
}

void ActivityController::checkPlayable() {
    if (playStarted_) return;  // a second tap while the start panel leaves must not deal again
    const size_t count = questionCount();
    if (traits_.logsCountBeforePlay) engine::log::info("count :" + std::to_string(count));
    if (static_cast<int>(count) >= traits_.minimumToPlay) {
        playStarted_ = true;
        playEntry();
    } else {
        retryGame();
    }
}

void ActivityController::startPlayPanels(bool playPanelAnim, bool gamePanelAnim) {
    if (playPanelAnim) playAnimation(playPanel.get(), traits_.playPanelState);
    if (gamePanelAnim) playAnimation(gamePanel.get(), traits_.gamePanelState);
    if (traits_.hasOyunBasladiMi) oyunBasladiMi = true;
}

void ActivityController::playButtonEffect() {
    if (!playbutton) return;
    if (traits_.playEffectTemplateScale)
        spawnEffect(confetiFX, playbutton->transform().position(), std::nullopt, 1.0);
    else if (traits_.playEffectScale)
        spawnEffect(confetiFX, playbutton->transform().position(), traits_.playEffectScale, 1.0);
}

GameObject* ActivityController::spawnEffect(const engine::Template& tmpl, engine::Vec3 pos,
                                            std::optional<float> scale, double lifeSec) {
    return game::spawnEffect(scene(), tmpl, pos, fxParent.get(), scale, lifeSec);
}

GameObject* ActivityController::spawnPanelEffect(const engine::Template& tmpl, engine::Vec3 pos,
                                                 std::optional<float> scale, double lifeSec) {
    GameObject* parent = panelFxParent ? panelFxParent.get() : fxParent.get();
    return game::spawnEffect(scene(), tmpl, pos, parent, scale, lifeSec);
}

GameObject* ActivityController::spawnEffectBeside(const engine::Template& tmpl, GameObject& beside,
                                                  float scale, double lifeSec) {
    GameObject* parent = beside.parent();
    GameObject* fx =
        game::spawnEffect(scene(), tmpl, beside.transform().position(), parent, scale, lifeSec);
    if (fx && parent) fx->setSiblingIndex(beside.siblingIndex() + 1);
    return fx;
}

void ActivityController::setMenuCover(bool shown) {
    if (!solMenu) return;
    if (GameObject* cover = solMenu->child(0)) cover->setActive(shown);
}

// ---- Side menu ----

void ActivityController::onBack() {
    // The back key closes what is open, else it pauses with the side menu; after the end there is
    // nothing to pause, so it goes home.
    for (auto* info : scene().findAll("infoPanel")) {
        GameObject* close = info->findChild("close");
        auto* b = close ? close->getComponent<engine::Button>() : nullptr;
        if (b) {
            b->onClick.invoke();  // as its own close button would, so its hold goes too
            return;
        }
    }
    if (solMenuIsOpen) {
        if (!oyunBitti) resume();
        return;
    }
    if (oyunBitti) {
        if (scoreboard && scoreboard->activeInHierarchy()) anaMenu();
        return;
    }
    if (solMenu) pause();
}

void ActivityController::pause() {
    beforePause();
    isPuause = true;
    solMenuIsOpen = true;
    setMenuCover(true);
    if (temeSesActive && temeAS) temeAS->pause();
    onPause();
    playAnimation(solMenu.get(), "solMenuOpen");
    if (openSequence_) stopCoroutine(openSequence_);
    openSequence_ = startCoroutine(buttonOpenAndClose(1));
}

void ActivityController::onApplicationPause(bool paused) {
    // In play: past the start panel (it hides itself once play begins) and not yet ended.
    const bool inPlay = !oyunBitti && (!playPanel || !playPanel->activeSelf());
    if (paused && inPlay && !isPuause && solMenu) pause();
}

engine::Task ActivityController::buttonOpenAndClose(int x) {
    auto switchButtons = [this](bool on) {
        if (!solMenu) return;
        const size_t n = solMenu->childCount();
        for (size_t i = 1; i + 1 < n; ++i) {
            GameObject* c = solMenu->child(i);
            auto* button = c->getComponent<engine::Button>();
            // A button in a holder (the music button) is the holder's only child.
            if (!button && c->childCount() == 1)
                button = c->child(0)->getComponent<engine::Button>();
            if (button) button->setEnabled(on);
        }
    };
    if (x == 1) {
        // A game already held (an information panel is open) lets no game time pass: the
        // buttons come at once, or the menu could never be closed.
        if (!TimeHolds::of(scene()).held()) co_await engine::wait(0.5);
        switchButtons(true);
        if (traits_.menuFreezesGame) TimeHolds::of(scene()).hold(this);
        openSequence_ = 0;
    } else {
        switchButtons(false);
    }
}

void ActivityController::resume() {
    beforeResume();
    if (!resumeAllowed()) return;
    if (traits_.menuFreezesGame) TimeHolds::of(scene()).release(this);
    // A close inside the first half second must not let the pending open freeze the game later.
    if (openSequence_) {
        stopCoroutine(openSequence_);
        openSequence_ = 0;
    }
    startCoroutine(buttonOpenAndClose(0));
    playAnimation(solMenu.get(), "solMenuExit");
    isPuause = false;
    solMenuIsOpen = false;
    setMenuCover(false);
    onResume();
    if (temeSesActive && temeAS &&
        engine::Settings::instance().getString(settingsKey::kq4Ses) == kMusicOn) {
        if (temeAS->player().isPaused())
            temeAS->unPause();
        else
            temeAS->play();
    }
}

// ---- Music ----

void ActivityController::sesOpenAndClose() {
    const std::string state = engine::Settings::instance().getString(settingsKey::kq4Ses);
    if (!state.empty() && sesKontrolButton) sesKontrolButton->name = state;
    if (state == kMusicOn) {
        showOnButton(sesKontrolButton.get(), acikSprite);
        if (temeAS) {
            temeAS->setLoop(true);
            temeAS->play();
        }
    } else if (state == kMusicOff) {
        showOnButton(sesKontrolButton.get(), kapaliSprite);
        if (temeAS) {
            temeAS->stop();
            temeAS->setLoop(false);
        }
    }
}

void ActivityController::muzikKapat() {
    if (!sesKontrolButton) return;
    std::string next;
    if (sesKontrolButton->name == kMusicOn) {
        showOnButton(sesKontrolButton.get(), kapaliSprite);
        if (temeAS) {
            temeAS->stop();
            temeAS->setLoop(false);
        }
        next = kMusicOff;
        temeSesActive = false;
    } else if (sesKontrolButton->name == kMusicOff) {
        showOnButton(sesKontrolButton.get(), acikSprite);
        if (temeAS) temeAS->setLoop(true);  // it starts again when the side menu closes
        next = kMusicOn;
        temeSesActive = true;
    } else {
        return;
    }
    sesKontrolButton->name = next;
    engine::Settings::instance().setString(settingsKey::kq4Ses, next);
}

// ---- Leaving ----

void ActivityController::anaMenu() {
    beforeLeave();
    Time::setTimeScale(1);
    setMenuCover(false);
    engine::SceneManager::load("menu");
}

void ActivityController::retryGame() {
    beforeLeave();
    Time::setTimeScale(1);
    setMenuCover(false);
    engine::SceneManager::load(traits_.sceneName);
}

// ---- Countdown ----

void ActivityController::sureBar() {
    if (oyunBitti || (traits_.hasOyunBasladiMi && !oyunBasladiMi)) return;
    if (traits_.countdownHoldsInMenu && solMenuIsOpen) return;
    // No time runs out while the tutorial still explains how to play.
    if (TutorialController::explainingIn(scene())) return;
    currentTime -= Time::deltaTime();
    if (timeBar) timeBar->SetTime(currentTime);
    if (currentTime <= 0 && !oyunBitti) {
        if (traits_.countdown == Countdown::PerActivity) {
            oyunBitti = true;
            oyunBasladiMi = true;
            timedOut_ = true;
            endGame();
        } else {
            onQuestionTimeUp();
        }
    }
}

// ---- End ----

void ActivityController::endGame() {
    // The end is final: a second call (a countdown and a last answer in the same frame) must not
    // score or burst again.
    if (endStarted_) return;
    endStarted_ = true;
    oyunBitti = true;
    // Nothing is left to pause: the side menu's resume could not bring the game back.
    if (auto* p = pauseButton.get()) p->hide();
    startCoroutine(endGameSequence());
}

engine::Task ActivityController::endGameSequence() {
    if (traits_.endInitialWaitSec > 0) co_await engine::wait(traits_.endInitialWaitSec);
    int s = computeScore();
    if (traits_.scoreDisplay == ScoreDisplay::NegativeToZero && s < 0) s = 0;
    if (traits_.scoreDisplay == ScoreDisplay::ClampScore) s = std::clamp(s, 0, 100);
    score = s;
    co_await beforeScoreboard();
    if (timedOut_ && scoreboard && scoreboard->parent()) {
        // The child learns why it ended before the score comes up.
        auto& note = makeLabel(scene(), "sureDoldu", scoreboard->parent(), {900, 160},
                               "Süre doldu!", 96, look::kError);
        note.gameObject().setSiblingIndex(scoreboard->siblingIndex());
        playOutcome("wrong");
        co_await engine::wait(1.5);
        note.gameObject().hide();
    }
    scoreboardShow();
    playOutcome("levelup");
    confettiBurst(confetiFxPos1);
    if (traits_.waitAfterBurstSec > 0) co_await engine::wait(traits_.waitAfterBurstSec);
    confettiBurst(confetiFxPos2);
    if (traits_.waitAfterBurstSec > 0) co_await engine::wait(traits_.waitAfterBurstSec);
    if (score > 0) startCoroutine(starsParticle());
}

void ActivityController::scoreboardShow() {
    int shown = score;
    if (traits_.scoreDisplay == ScoreDisplay::LabelZeroBelowOne && shown < 1) shown = 0;
    if (traits_.scoreDisplay == ScoreDisplay::LabelClamp) shown = std::clamp(shown, 0, 100);
    if (scoreText) scoreText->setText(std::to_string(shown));
    showGrade();
    if (scoreboard) {
        // The heading cheers by grade, so a low score is met with encouragement, not praise.
        for (auto* t : scoreboard->getComponentsInChildren<engine::Text>(true))
            if (t->gameObject().name == "scoreBaslik")
                t->setText(score > 79 ? "Harika!" : score > 49 ? "Tebrikler!" : "İyi deneme!");
        // Nothing of play shows over or beside the score: the HUD goes, the board dims.
        if (auto* h = hudLayer.get()) h->hide();
        if (auto* d = scoreboardDim.get()) d->show();
        scoreboard->show();
    }
}

void ActivityController::showGrade() {
    if (!scoreImage || scoreSprite.empty()) return;
    const size_t grade = score > 79 ? 0 : score > 49 ? 1 : 2;
    if (grade < scoreSprite.size()) scoreImage->setSprite(scoreSprite[grade]);
}

void ActivityController::confettiBurst(const engine::Handle<GameObject>& where) {
    const engine::Vec3 pos = where ? where->transform().position() : engine::Vec3{};
    spawnPanelEffect(confetiFX, pos, traits_.confettiScale, 3.0);
    if (confettiSound) confettiSound->play();
}

void ActivityController::playOutcome(const char* effect) {
    if (auto* s = outcomeSound.get()) s->playOneShot(sfx(effect));
}

engine::Task ActivityController::starsParticle() {
    if (!stars) co_return;
    const size_t n = stars->childCount();
    if (n < 2) co_return;
    if (score >= 80) {
        for (size_t i = 1; i < n; ++i) co_await starStep(i, i);
    } else if (score >= 50) {
        for (size_t i = 1; i + 1 < n; ++i) co_await starStep(i, i);
    } else {
        co_await starStep(1, 0);  // one star, its sparkle on the group's base
    }
}

engine::Task ActivityController::starStep(size_t index, size_t sparkleAt) {
    if (!stars) co_return;
    playAnimation(stars->child(index), "scoreStarsAnim");
    if (GameObject* at = stars->child(sparkleAt))
        spawnPanelEffect(starsFX, at->transform().position(), traits_.starsScale, 3.0);
    playOutcome("star");
    co_await engine::wait(1.0);
}

int ActivityController::pictureSidePixels() const {
    if (traits_.pictureSide <= 0) return 0;
    // The canvas fits 1920 x 1080 reference units into the frame whatever its shape.
    const float perUnit =
        std::min(float(engine::Screen::width()) / engine::Canvas::kReferenceWidth,
                 float(engine::Screen::height()) / engine::Canvas::kReferenceHeight);
    return std::max(1, int(std::ceil(traits_.pictureSide * perUnit - 1e-3f)));
}

}  // namespace game
