#include <algorithm>

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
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
    // In the effects layer the card is drawn over both grids, yet under every panel (the side
    // menu, the scoreboard), so a card still gliding at the end never shows over the score.
    front = s.find("efektKatmani");
    if (!front) front = canvas;
}

eslestirController* eslestirDrag::controller() const {
    return control ? control->getComponent<eslestirController>() : nullptr;
}

bool eslestirDrag::canDrag() const {
    // After the end the scoreboard owns the screen; the cards stay where they are.
    const eslestirController* c = controller();
    return !c || !c->oyunBitti;
}

void eslestirDrag::onLift() {
    for (GameObject* grid : {textParent.get(), imgParent.get()})
        if (grid)
            if (auto* layout = grid->getComponent<engine::GridLayout>()) layout->setEnabled(false);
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

void eslestirDrag::onRelease() {
    eslestirController* c = controller();
    if (ansright == -1) {
        if (c && c->as_ && c->no) c->as_->playOneShot(c->no);  // an effect: at once
        if (c) c->yanlisCevap();
        glideHome(textParent.get());
        return;
    }
    if (ansright == 1 && col && col->gameObject().name == gameObject().name) {
        if (c && c->as_ && c->pop) c->as_->playOneShot(c->pop);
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
    if (c && c->as_ && c->whoosh) c->as_->playOneShot(c->whoosh);
    glideHome(textParent.get());
}

}  // namespace game::matching
