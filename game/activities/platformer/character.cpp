/*
 * Turns input and contacts into the character's movement and walks the enemies back and forth.
 * marioPlayerController::update gathers the keyboard and the held buttons into horizontalMove and
 * isJump; its fixedUpdate hands both to CharacterController2D::Move, which smooths the body's
 * velocity and applies the jump. Move depends on m_Grounded and groundRemember, which groundProbe
 * refreshes, so the probe has to run before the move of the same step. Trigger contacts are passed
 * on to marioGameController. HoldButton merges several pointers on one object into a single press
 * and release.
 */
#include "game/activities/platformer/character.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "game/activities/platformer/controller.h"

namespace game::platformer {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

float smoothDamp(float current, float target, float& velocity, float smoothTimeSec, float dtSec) {
    // The floor keeps omega finite when the smoothing time is zero or negative.
    const float smoothTime = std::max(0.0001f, smoothTimeSec);
    const float omega = 2.0f / smoothTime;
    // With smoothing 0.05 s and a step of 0.02 s, omega is 40, x is 0.8 and decay is about 0.449.
    // From rest at 0 toward 4, the first step then returns about 0.77.
    const float x = omega * dtSec;
    // A close fit of exp(-x) that keeps the step stable for any step length.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dtSec;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the step reached or passed the target from either side. Snapping to it leaves
    // velocity at 0, so the next step starts from rest, and the dtSec test avoids dividing by
    // zero.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dtSec > 0 ? (out - target) / dtSec : 0;
    }
    return out;
}

// ---- CharacterController2D ----

void CharacterController2D::awake() {
    if (auto* rb = gameObject().getComponent<engine::Rigidbody2D>()) m_Rigidbody2D = rb;
}

void CharacterController2D::fixedUpdate() {
    groundProbe(engine::Time::fixedDeltaTime());
}

void CharacterController2D::groundProbe(float dtSec) {
    // Kept from the previous step so that only a change from air to ground fires OnLandEvent.
    const bool wasGrounded = m_Grounded;
    m_Grounded = false;
    // Runs down even when there is no world or probe point. After the last contact at 0.1 s, steps
    // of 0.02 s leave 0.08, 0.06 and so on, which gives a late jump about four more steps.
    groundRemember -= dtSec;
    auto* world = engine::PhysicsWorld::find(scene());
    if (!world || !m_GroundCheck) return;
    const Vec3 at = m_GroundCheck->transform().position();
    for (engine::Collider* c :
         world->overlapCircleAll({at.x, at.y}, kGroundedRadius, m_WhatIsGround, false)) {
        // The character's own colliders may lie on a ground layer and must not count as ground.
        if (&c->gameObject() == &gameObject()) continue;
        groundRemember = kGraceSec;
        m_Grounded = true;
        if (!wasGrounded) OnLandEvent.invoke();
    }
}

void CharacterController2D::Move(float move, bool crouch, bool jump) {
    engine::Rigidbody2D* rb = body();
    auto* world = engine::PhysicsWorld::find(scene());
    // Standing up is refused while something is overhead: a single foreign shape in the probe
    // turns the move into a crouch.
    if (!crouch && world && m_CeilingCheck) {
        const Vec3 at = m_CeilingCheck->transform().position();
        for (engine::Collider* c :
             world->overlapCircleAll({at.x, at.y}, kCeilingRadius, m_WhatIsGround, false)) {
            if (&c->gameObject() == &gameObject()) continue;
            crouch = true;
            break;
        }
    }
    // Airborne without air control, the crouch state, the velocity and the facing all stay as they
    // were.
    if (m_Grounded || m_AirControl) {
        if (crouch) {
            // m_wasCrouching makes OnCrouchEvent fire on the change only, not on every crouched
            // step.
            if (!m_wasCrouching) {
                m_wasCrouching = true;
                OnCrouchEvent.invoke(true);
            }
            move *= m_CrouchSpeed;
            if (m_CrouchDisableCollider) m_CrouchDisableCollider->setEnabled(false);
        } else {
            if (m_CrouchDisableCollider) m_CrouchDisableCollider->setEnabled(true);
            if (m_wasCrouching) {
                m_wasCrouching = false;
                OnCrouchEvent.invoke(false);
            }
        }
        if (rb) {
            const Vec2 v = rb->velocity();
            const float dt = engine::Time::fixedDeltaTime();
            const float vx =
                smoothDamp(v.x, move * kMoveToVelocity, m_Velocity.x, m_MovementSmoothing, dt);
            // Target and current are the same here, so while m_Velocity.y is 0 the vertical speed
            // passes through unchanged and gravity and jumps are not damped.
            const float vy = smoothDamp(v.y, v.y, m_Velocity.y, m_MovementSmoothing, dt);
            rb->setVelocity({vx, vy});
        }
        // A move of exactly 0 matches neither case, so a standing character keeps its last facing.
        if (move > 0 && !m_FacingRight)
            Flip();
        else if (move < 0 && m_FacingRight)
            Flip();
    }
    // The grace time lets a jump through shortly after walking off an edge. With the default force
    // of 400, a mass of 1 and a 0.02 s step, the body gains 8 units per second.
    if ((m_Grounded || groundRemember > 0) && jump) {
        m_Grounded = false;
        if (rb) rb->addForce({0, m_JumpForce}, engine::ForceMode::Force);
    }
}

void CharacterController2D::Flip() {
    m_FacingRight = !m_FacingRight;
    // Taken by reference so that the sign change reaches the transform itself.
    Vec3& s = transform().localScale;
    s.x = -s.x;
}

// ---- marioPlayerController ----

void marioPlayerController::start() {
    if (auto* a = gameObject().getComponent<engine::Animator>()) anim = a;
    btnOpen(true);
}

// Without a controller the character counts as not in play, so callers that get true may use
// controller without another null check.
bool marioPlayerController::inPlay() const {
    const marioGameController* c = controller.get();
    return c && c->inPlay();
}

void marioPlayerController::btnOpen(bool control) {
    for (auto* b : {leftBtn.get(), rightBtn.get(), jumpBtn.get()})
        if (b) b->setActive(control);
}

void marioPlayerController::sagButtonDown() {
    isClick = true;
    moveRight = true;
}
void marioPlayerController::sagButtonUp() {
    moveRight = false;
    // The other thumb may still hold the other way: it keeps walking.
    isClick = moveLeft;
}
void marioPlayerController::solButtonDown() {
    isClick = true;
    moveLeft = true;
}
void marioPlayerController::solButtonUp() {
    moveLeft = false;
    isClick = moveRight;
}

// Only records the request; Move decides in the next fixed step whether ground or grace time
// allows it.
void marioPlayerController::jumpButton() {
    if (!inPlay()) return;
    if (jumpAS) jumpAS->play();
    isJump = true;
}

void marioPlayerController::movePlayer() {
    engine::Animator* a = anim.get();
    auto flags = [a](bool left, bool right) {
        if (!a) return;
        a->setBool("moveLeft", left);
        a->setBool("moveRight", right);
    };
    // Left wins when both directions are held.
    if (moveLeft) {
        flags(true, false);
        horizontalMove = -playerSpeed;
    } else if (moveRight) {
        flags(false, true);
        horizontalMove = playerSpeed;
    } else {
        flags(false, false);
        horizontalMove = 0;
    }
}

void marioPlayerController::update() {
    engine::Animator* a = anim.get();
    // Before play and after the end the character stands still: nothing is there to collect,
    // and nothing may cost a heart.
    const bool playing = inPlay();
    // Written first, so that movePlayer below can replace the keyboard value while a button is
    // held.
    horizontalMove = playing ? engine::Input::getAxis("Horizontal") * runSpeed : 0;
    if (a) {
        a->setBool("moveRight", horizontalMove > 0);
        a->setBool("moveLeft", horizontalMove < 0);
    }
    if (playing && engine::Input::getButtonDown("Jump")) {
        CharacterController2D* cc = _charecterController.get();
        const bool canJump = cc && (cc->m_Grounded || cc->groundRemember > 0);
        // canJump decides only about the sound. The request is recorded either way, and Move makes
        // its own ground test.
        if (canJump && !controller->solMenuIsOpen && jumpAS) jumpAS->play();
        isJump = true;
    }
    if (isClick && playing) movePlayer();
    if (a) {
        CharacterController2D* cc = _charecterController.get();
        a->setBool("havada", cc && !cc->m_Grounded);
    }
}

void marioPlayerController::fixedUpdate() {
    // A speed of 20 over 0.02 s gives a move of 0.4, which kMoveToVelocity turns into 4 units per
    // second.
    if (CharacterController2D* cc = _charecterController.get())
        cc->Move(horizontalMove * engine::Time::fixedDeltaTime(), false, isJump);
    // Cleared after every fixed step, so one press gives at most one jump and a press made too
    // high in the air is not saved for the landing.
    isJump = false;
}

void marioPlayerController::onTriggerEnter(engine::Collider& other) {
    marioGameController* c = controller.get();
    if (!c || !inPlay()) return;
    GameObject& obj = other.gameObject();
    if (obj.tag == "marioSoruItem") {
        // One touch is judged once; kontrol stays false until a picture's trigger is left.
        if (kontrol) {
            kontrol = false;
            c->cevapVer(obj);
        }
    } else if (obj.tag == "Enemy") {
        enemyHit(obj);
    } else if (obj.tag == "MarioDoor") {
        if (c->isDoorOpen) {
            // Cleared before the coroutine starts, because nextLevel waits before switching and a
            // second contact in that time would advance another level.
            c->isDoorOpen = false;
            c->startCoroutine(c->nextLevel());
        }
    }
}

void marioPlayerController::onTriggerExit(engine::Collider& other) {
    if (other.gameObject().tag == "marioSoruItem" && !kontrol) kontrol = true;
}

// Needs a non-null controller, which onTriggerEnter has checked.
void marioPlayerController::enemyHit(GameObject& enemy) {
    marioGameController* c = controller.get();
    c->canAzalt();
    c->spawnWorldEffect(wrongFx, enemy.transform().position());
    GameObject* back = nullptr;
    // The first level returns the character to returnPoint, later levels to the entry point of the
    // current level controller.
    if (c->levelIndex == 0)
        back = returnPoint.get();
    else if (c->_levelController)
        back = c->_levelController->girisPos.get();
    // With no return point the second effect plays where the character stands, and it is not
    // moved.
    const Vec3 to = back ? back->transform().position() : transform().position();
    c->spawnWorldEffect(wrongFx, to);
    if (sfx && no) sfx->playOneShot(no);
    if (back) transform().setPosition({to.x, to.y, transform().position().z});
}

// ---- marioPlatforEnemyMove ----

void marioPlatforEnemyMove::fixedUpdate() {
    if (marioGM && marioGM->oyunBitti) return;
    const float x = transform().position().x;
    // Turning before stepping brings the enemy back inside. With pos1 at 0 and steps of 0.02, it
    // goes from 0.01 to -0.01, turns, and is at 0.01 again.
    if (pos1 && x <= pos1->transform().position().x) {
        if (_anim) _anim->setBool("moveLeft", false);
        speed = -speed;
    } else if (pos2 && x >= pos2->transform().position().x) {
        if (_anim) _anim->setBool("moveLeft", true);
        speed = -speed;
    }
    Vec3 p = transform().position();
    p.x += speed * engine::Time::fixedDeltaTime();
    transform().setPosition(p);
}

// ---- HoldButton ----

void HoldButton::onPointerDown(const engine::PointerEvent&) {
    // Only the first pointer reports a press; further ones just raise the count.
    if (pointers_++ == 0 && down) down();
}

void HoldButton::onPointerUp(const engine::PointerEvent&) {
    // The zero test ignores a release that arrives after onDisable has already reset the count.
    if (pointers_ > 0 && --pointers_ == 0 && up) up();
}

void HoldButton::onDisable() {
    // A hidden button cannot be let go of: release it, or the character walks on by itself.
    if (pointers_ > 0) {
        // Reset before the callback, so held() is already false inside up.
        pointers_ = 0;
        if (up) up();
    }
}

}  // namespace game::platformer
