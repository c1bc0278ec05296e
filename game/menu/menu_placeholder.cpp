#include "game/menu/menu_placeholder.h"

#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/catalogue/firebase_controller.h"

namespace game {

namespace {

void buildMenu(engine::Scene& s) {
    engine::Time::setTimeScale(1);
    auto& cam = s.createObject("Main Camera");
    cam.transform().localPosition = {0, 0, -10};
    cam.addComponent<engine::Camera>();
    auto& canvasObj = s.createObject("Canvas");
    canvasObj.tag = "Canvas";
    canvasObj.addComponent<engine::Canvas>();
    auto& bg = engine::createUiObject(s, "background", &canvasObj);
    engine::RectTransform::of(bg).setOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& sky = bg.addComponent<engine::Image>();
    sky.shape = engine::Image::Shape::Gradient;
    sky.panel.radius = 0;
    sky.raycastTarget = false;

    const auto& proje = firebaseController::proje;
    float y = 380;
    auto& title = engine::createUiObject(s, "projectName", &canvasObj, {1600, 110});
    title.transform().localPosition = {0, y, 0};
    title.addComponent<engine::Text>().setText(proje && proje->name ? *proje->name : "");
    title.getComponent<engine::Text>()->style.size = 72;
    if (!proje || !proje->units) return;
    for (const auto& unit : *proje->units) {
        y -= 110;
        // Named after the unit, as the real menu's unit buttons are.
        auto& row = engine::createUiObject(s, unit.name.value_or(""), &canvasObj, {1200, 90});
        row.transform().localPosition = {0, y, 0};
        auto& t = row.addComponent<engine::Text>();
        t.style.size = 54;
        t.setText(unit.name.value_or(""));
    }
}

}  // namespace

void registerPlaceholderMenu() {
    engine::SceneManager::registerScene("menu", buildMenu);
}

}  // namespace game
