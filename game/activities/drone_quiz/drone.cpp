#include "game/activities/drone_quiz/drone.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "game/activities/drone_quiz/controller.h"

namespace game::drone_quiz {

void targetMovement::start() {
    if (engine::GameObject* gm = scene().find("gameController")) _gm = gm;
}

void targetMovement::update() {
    auto* rb = gameObject().getComponent<engine::Rigidbody2D>();
    if (!rb) return;
    if (isMove) {
        // The lift carries the drone's weight, so it climbs at the lift speed itself; gravity
        // comes back once it is let go.
        if (rb->gravityScale() != 0) {
            heldGravity_ = rb->gravityScale();
            rb->setGravityScale(0);
        }
        rb->setVelocity({0, kLiftSpeed});
    } else if (heldGravity_ != 0) {
        rb->setGravityScale(heldGravity_);
        heldGravity_ = 0;
    }
}

gameManager* targetMovement::manager() const {
    return _gm ? _gm->getComponent<gameManager>() : nullptr;
}

void targetMovement::countEscape() {
    if (gameManager* gm = manager()) {
        ++gm->cevaplanmadiSayac;
        gm->cevaplanmadiDrone();
    }
}

void targetMovement::onTriggerEnter(engine::Collider& other) {
    // A drone left flying from an earlier question (its right drone after a wrong tap) is no
    // longer part of the game: it neither costs the current question nor holds its escapes.
    if (gameManager* gm = manager(); gm && gm->soruNo != soruNo) return;
    if (secilen) countEscape();
    if (other.gameObject().name != "tetikDelete" || coolDonwn) return;
    countEscape();
    coolDonwn = true;
    // The reset runs on the manager, which lives as long as the scene: a drone removed within
    // the two seconds must not leave the flag set for good.
    Behaviour* clock = manager();
    if (!clock) clock = this;
    clock->invoke([] { coolDonwn = false; }, kCoolDownSec);
}

void crosshair::update() {
    const engine::Camera& cam = engine::Camera::main(scene());
    engine::Transform& t = transform();
    const float depth = t.position().z - cam.gameObject().transform().position().z;
    const engine::Vec3 at = cam.screenToWorld(engine::Input::mousePosition(), depth);
    t.setPosition({at.x, at.y, t.position().z});
}

}  // namespace game::drone_quiz
