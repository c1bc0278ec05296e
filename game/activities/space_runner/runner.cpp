/*
 * Turns frame updates and trigger contacts into movement, effects and calls on
 * spacePlatformController. Platforms move in world units at their own stored speed, while
 * zeminKaydir converts the controller's current speed into local units. The trigger handlers
 * recognise what they meet by object name or tag, so those strings must match the ones the scene
 * gives its objects. Judging a picture, taking a heart and recharging are left to cevapVer,
 * EnemyTemas and bataryaTemas. Without a controller the end marker and the character do nothing.
 */
#include "game/activities/space_runner/runner.h"

#include "engine/anim/animator.h"
#include "engine/anim/particles.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/platform/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "game/activities/space_runner/controller.h"
#include "game/activity/effects.h"

namespace game::space_runner {

using engine::GameObject;

// ---- Platforms ----

void platformMove::awake() {
    if (GameObject* gm = scene().find("gameController")) control = gm;
}

void platformMove::update() {
    engine::Transform& t = transform();
    engine::Vec3 p = t.position();
    // Uses the speed stored on this platform, so a later change of gameSpeed leaves platforms
    // already under way as they are.
    p.x -= speed * engine::Time::deltaTime();
    t.setPosition(p);
}

// ---- The floor ----

void zeminKaydir::start() {
    if (GameObject* gm = scene().find("gameController")) control_ = gm;
}

void zeminKaydir::update() {
    auto* c = control_ ? control_->getComponent<spacePlatformController>() : nullptr;
    if (!c || !(always || c->fieldMoves())) return;
    // Children are in the floor's local units; the platforms' speed is in world units.
    const float worldPerLocal = transform().lossyScale().x;
    // Guards the division below: a zero scale has no local equivalent, and a negative one would
    // reverse the drift.
    if (worldPerLocal <= 0) return;
    // With gameSpeed 3, a frame of 0.02 s, factor 1 and a scale of 0.01, the step is 3 * 0.02 /
    // 0.01 = 6 local units.
    const float dx = factor * c->gameSpeed * engine::Time::deltaTime() / worldPerLocal;
    for (size_t i = 0; i < gameObject().childCount(); ++i) {
        engine::Transform& t = gameObject().child(i)->transform();
        t.localPosition.x -= dx;
        // Adding the whole 2 * wrap, not setting the child to +wrap, keeps its overshoot and so
        // the gaps between children: with wrap 2400, -2405 becomes 2395.
        if (t.localPosition.x < -wrap) t.localPosition.x += 2 * wrap;
    }
}

// ---- The end marker ----

void spacePlatformEndCollider::onTriggerEnter(engine::Collider& other) {
    spacePlatformController* c = _control.get();
    if (!c) return;
    GameObject& o = other.gameObject();
    if (o.tag == spacePlatformController::kPlatformTag) {
        c->netxPlatform();
        // Once per platform: its box goes, so it calls no second platform.
        if (auto* box = o.getComponent<engine::BoxCollider2D>()) box->setEnabled(false);
    }
    if (c->soruSorulduMu && o.name == c->dogruCevap) {
        // The right picture went by uncaught: it can no longer be touched, the next comes back.
        c->soruDeleteTetik = true;
        if (auto* box = o.getComponent<engine::BoxCollider2D>()) box->setEnabled(false);
    }
}

// ---- The character ----

void spacePlayerControl::start() {
    _rb = gameObject().getComponent<engine::Rigidbody2D>();
    animator = gameObject().getComponent<engine::Animator>();
    isGrounded = true;
    screenWidth = static_cast<float>(engine::Screen::width());
}

bool spacePlayerControl::pressOnButton() {
    auto& events = scene().service<engine::EventSystem>();
    bool overUI = false;
    GameObject* taker = events.hitTest(engine::Input::mousePosition(), &overUI);
    if (!overUI) return false;
    // The hit object may be a picture or label inside a button, so the search climbs through its
    // parents.
    for (GameObject* o = taker; o; o = o->parent())
        if (o->getComponent<engine::Button>()) return true;
    return false;
}

void spacePlayerControl::update() {
    spacePlatformController* c = controller.get();
    if (!c) return;
    // The condition below does not test isJump, so a second tap in the air jumps again; the high
    // row of items depends on that.
    const bool tap = engine::Input::getMouseButtonDown(0) && !pressOnButton();
    // The keyboard's jump key does the same on a desktop.
    if ((tap || engine::Input::getButtonDown("Jump")) && isGrounded && c->oyunBasladiMi) jump();
    if (isJump && animator) {
        // Starts the clip once; calling play on each frame of the jump would keep restarting it.
        if (!animator->isInState("spacePlatformJumpAnim")) animator->play("spacePlatformJumpAnim");
    }
}

void spacePlayerControl::jump() {
    // Replaces the velocity and does not add to it, so a tap while falling gives the same upward
    // speed as one from the floor.
    if (auto* rb = _rb.get()) rb->setVelocity({0, jumpForce});
    if (animator) animator->setBool("isJump", true);
    if (GameObject* fx = jumpFx.get()) {
        fx->show();
        for (auto* p : fx->getComponentsInChildren<engine::ParticleSystem>(true)) p->play();
    }
    if (playerAS) playerAS->playOneShot(jumpSFX);
    isJump = true;
}

void spacePlayerControl::effect(const engine::Template& tmpl, engine::Vec3 at) {
    game::spawnEffect(scene(), tmpl, at, canvas.get(), kReferenceUnit, 2.0);
}

void spacePlayerControl::onTriggerEnter(engine::Collider& other) {
    spacePlatformController* c = controller.get();
    if (!c) return;
    engine::Handle<GameObject> o(&other.gameObject());
    if (o && o->name == spacePlatformController::kEnemyName) {
        // Copied first, because EnemyTemas removes the alien and the blast still needs its place.
        const engine::Vec3 at = o->transform().position();
        c->EnemyTemas(*o);
        effect(bombaFx, at);
    }
    if (o && o->name == spacePlatformController::kBatteryName) {
        effect(bataryaFx, o->transform().position());
        // Switched off before the removal so that one battery cannot be picked up twice.
        if (auto* box = o->getComponent<engine::BoxCollider2D>()) box->setEnabled(false);
        scene().destroy(*o);
        if (playerAS) playerAS->playOneShot(bataryaSFX);
        c->bataryaTemas();
    }
    if (o && o->tag == spacePlatformController::kPictureTag) c->cevapVer(*o);
    if (o && o->name == "zeminCollider") {
        if (GameObject* fx = jumpFx.get()) fx->hide();
        if (animator) animator->play("spacePlatformPlayerIdle");
        // Dust and the landing sound need a real landing; touching the floor strip without having
        // left it stays quiet.
        if (isJump) {
            effect(altDuvarTemasFx,
                   ayakPos ? ayakPos->transform().position() : transform().position());
            if (playerAS) playerAS->playOneShot(yerTemas);
            isJump = false;
        }
    }
    if (o && o->name == "ustConllider")
        effect(ustDuvarTemasFx, kafaPos ? kafaPos->transform().position() : transform().position());
}

void spacePlayerControl::onTriggerExit(engine::Collider& other) {
    // Covers leaving the floor by other means than jump(), so the next contact counts as a
    // landing.
    if (other.gameObject().name == "zeminCollider") isJump = true;
}

}  // namespace game::space_runner
