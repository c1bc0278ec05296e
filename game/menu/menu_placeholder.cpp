/*
 * Builds a bare menu scene from the catalogue held at that moment: the project name as heading,
 * with the unit names as plain labels below it.
 */
#include "game/menu/menu_placeholder.h"

#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/catalogue/firebase_controller.h"
#include "game/kit/widgets.h"

namespace game {

namespace {

void buildMenu(engine::Scene& s) {
    engine::Time::setTimeScale(1);
    look::camera(s);
    auto& canvasObj = s.createObject("Canvas");
    canvasObj.tag = "Canvas";
    canvasObj.addComponent<engine::Canvas>();
    look::sky(s, canvasObj, "background");

    const auto& proje = firebaseController::proje;
    float y = 380;
    look::label(s, "projectName", &canvasObj, proje && proje->name ? *proje->name : "", {1600, 110},
                72, {0, y});
    if (!proje || !proje->units) return;
    for (const auto& unit : *proje->units) {
        // Stepping down before drawing puts the first unit at 380 - 110 = 270, clear of the
        // heading, and the second at 160.
        y -= 110;
        // Named after the unit, as the real menu's unit buttons are.
        const std::string name = unit.name.value_or("");
        look::label(s, name, &canvasObj, name, {1200, 90}, 54, {0, y});
    }
}

}  // namespace

void registerPlaceholderMenu() {
    engine::SceneManager::registerScene("menu", buildMenu);
}

}  // namespace game
