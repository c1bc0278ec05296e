/*
 * Runs the loading screen and three small scene controllers. The loading controller takes a scene
 * name from the settings in start(), then its coroutine waits briefly, starts the background load
 * and copies the progress to the bar frame by frame. The others swap two canvases around a timed
 * overlay, open scenes by fixed name, or log the direction of a drag.
 */
#include "game/menu/small_menus.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings.h"
#include "engine/ui/slider.h"
#include "game/catalogue/settings_keys.h"

namespace game {

loadingManager* loadingManager::LInstance() {
    if (!instance) engine::log::error("UI instance is null");
    return instance;
}

void loadingManager::awake() {
    instance = this;
    if (auto* s = progressBar.get()) {
        s->setRange(0, 1);
        s->setValue(0);
    }
}

void loadingManager::onDestroy() {
    // Cleared only by its owner: if another controller's awake() has already taken the pointer,
    // this late destroy must leave it alone.
    if (instance == this) instance = nullptr;
}

void loadingManager::start() {
    engine::Screen::setOrientation(engine::ScreenOrientation::LandscapeLeft);
    auto& st = engine::Settings::instance();
    sceneName = st.has(settingsKey::SceneName) ? st.getString(settingsKey::SceneName)
                                               : std::string(settingsKey::SceneNameDefault);
    startCoroutine(loadSequence());
}

engine::Task loadingManager::loadSequence() {
    // A scene built in one step would replace this one on the next frame, a one-frame flash:
    // the loading screen stays up for a moment first.
    co_await engine::wait(kShortestShow);
    load_ = engine::SceneManager::loadAsync(sceneName);
    // An unknown scene fails here: the bar stays where it was and the pupil stays in this scene.
    if (!load_) co_return;
    for (;;) {
        co_await engine::endOfFrame();
        auto* s = progressBar.get();
        // The bar's own value ends the loop: a progress of 1.0 set in one pass is seen here in the
        // next. The handle is read again each time because the bar may go during a wait.
        if (!s || s->value() >= 0.99f) break;
        s->setValue(load_->progress());
        if (load_->failed()) break;
        co_await engine::nextFrame();
    }
}

void SceneDemo::start() {
    if (auto* g = menuCanvas.get()) g->show();
    if (auto* g = EtkinlikCanvas.get()) g->hide();
}

void SceneDemo::menu() {
    startCoroutine(sahneGecic(1));
}
void SceneDemo::etkinlik() {
    startCoroutine(sahneGecic(2));
}

engine::Task SceneDemo::sahneGecic(int location) {
    // Checked before the overlay is shown, so a bad location does not flash it.
    if (location != 1 && location != 2) co_return;
    if (auto* g = sahneGecisAnim.get()) g->show();
    // The swap comes 0.6 s after the overlay appears, and the overlay stays 0.6 s more, 1.2 s in
    // total.
    co_await engine::wait(0.6);
    if (location == 1) {
        if (auto* g = EtkinlikCanvas.get()) g->hide();
        if (auto* g = menuCanvas.get()) g->show();
    } else {
        if (auto* g = menuCanvas.get()) g->hide();
        if (auto* g = EtkinlikCanvas.get()) g->show();
    }
    co_await engine::wait(0.6);
    if (auto* g = sahneGecisAnim.get()) g->hide();
}

void menu::gameButton() {
    engine::SceneManager::load("kartgame");
}
void menu::anaMenu() {
    engine::SceneManager::load("menu");
}

void swipeMoveController::start() {
    eventCanvas = &gameObject();
}

void swipeMoveController::update() {
    // Kept in a member because press and release come in different frames. A press at 300 released
    // at 120 logs "left"; equal positions log nothing.
    if (engine::Input::getMouseButtonDown(0)) x1 = engine::Input::mousePosition().x;
    if (engine::Input::getMouseButtonUp(0)) {
        x2 = engine::Input::mousePosition().x;
        if (x2 < x1)
            engine::log::info("left");
        else if (x1 < x2)
            engine::log::info("right");
    }
}

void swipeMoveController::OnPanelSelected(int currentPage) {
    engine::log::info("panel" + std::to_string(currentPage));
}

}  // namespace game
