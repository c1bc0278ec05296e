#include <algorithm>

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/ui/grid_layout.h"
#include "game/activities/matching/controller.h"

namespace game::matching {

using engine::GameObject;

void eslestirDrag::awake() {
    engine::Scene& s = scene();
    control = s.find("control");
    canvas = s.find("Canvas");
    textParent = s.find("textParent");
    imgParent = s.find("imgParent");
}

eslestirController* eslestirDrag::controller() const {
    return control ? control->getComponent<eslestirController>() : nullptr;
}

void eslestirDrag::onBeginDrag(const engine::PointerEvent&) {
    // After the end the scoreboard owns the screen; the cards stay where they are.
    if (auto* c = controller(); c && c->oyunBitti) return;
    dragging_ = true;
    for (GameObject* grid : {textParent.get(), imgParent.get()})
        if (grid)
            if (auto* layout = grid->getComponent<engine::GridLayout>()) layout->setEnabled(false);
    // Under the canvas itself the card is drawn over both grids.
    if (canvas) gameObject().setParent(canvas.get(), true);
    shouldLerp = false;
}

void eslestirDrag::onDrag(const engine::PointerEvent& e) {
    if (!dragging_) return;
    const engine::Vec3 p = engine::Camera::main(scene()).screenToWorld(e.screenPosition, 0);
    transform().setPosition({p.x, p.y, p.z + 10});
}

void eslestirDrag::judge(engine::Collider& other) {
    GameObject& card = other.gameObject();
    if (card.layer == gameObject().layer) {
        // Word cards never judge each other.
        if (auto* world = engine::PhysicsWorld::find(scene()))
            if (auto* mine = gameObject().getComponent<engine::Collider>())
                world->ignoreCollision(*mine, other);
        ansright = 0;
        return;
    }
    const eslestirController* c = controller();
    if (card.name == gameObject().name && c && c->dogruCevap &&
        *c->dogruCevap == gameObject().name) {
        ansright = 1;
        col = &other;
    } else {
        ansright = -1;
    }
}

void eslestirDrag::onTriggerExit(engine::Collider&) {
    ansright = 0;
}

void eslestirDrag::backHome() {
    if (textParent) gameObject().setParent(textParent.get(), true);
    const engine::Vec3 p = transform().localPosition;
    bi = {p.x, p.y};
}

void eslestirDrag::onEndDrag(const engine::PointerEvent&) {
    if (!dragging_) return;
    dragging_ = false;
    eslestirController* c = controller();
    if (ansright == -1) {
        if (c && c->as_ && c->no) c->as_->playOneShot(c->no);  // an effect: at once
        backHome();
        if (c) c->yanlisCevap();
        startLerping();
        return;
    }
    if (ansright == 1 && col && col->gameObject().name == gameObject().name) {
        GameObject& picture = col->gameObject();
        if (GameObject* slot = picture.child(0)) {
            transform().setPosition(slot->transform().position());
            slot->hide();
        }
        if (c) c->confetiPatlat();
        setEnabled(false);
        if (c) {
            c->dragObje = &gameObject();
            c->konumObje = &picture;
        }
        if (textParent) gameObject().setParent(textParent.get(), true);
        if (c) c->cevapDogru();
        return;
    }
    backHome();
    startLerping();
}

}  // namespace game::matching
