/*
 * Turns a press, drag and release into a shot, and settles what each ball's contacts lead to.
 * While the band is held, update derives the pouch position from the pointer and SetStips passes
 * it on to the strips, the ball and the preview; otherwise update puts the pouch back at rest each
 * frame. The release launches from the pouch position last stored, then empties ballRb and ballCol
 * until a timed ballCreate fills them again. A shot ball no longer depends on those handles: its
 * own flags decide which contact counts.
 */
#include "game/activities/slingshot/sling.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "game/activities/slingshot/controller.h"
#include "game/activity/effects.h"

namespace game::slingshot {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kRadToDeg = 57.2957795f;

// A vector no longer than 1e-6 gives zero instead of a division by almost nothing, so a caller can
// test the result's length to learn whether there is a direction at all.
Vec2 normalised(Vec2 v) {
    const float l = v.length();
    return l > 1e-6f ? v / l : Vec2{0, 0};
}

Vec3 worldOf(const engine::Handle<GameObject>& obj) {
    return obj ? obj->transform().position() : Vec3{};
}

}  // namespace

// ---- SlingShot ----

Vec3 SlingShot::centerPos() const {
    return worldOf(center);
}

// Scaled by the loaded ball's own gravity factor, so the preview bends as that ball will fly.
// Without a world it falls back to -9.81, without a ball to a factor of 1.
Vec2 SlingShot::gravity() const {
    const engine::PhysicsWorld* world = engine::PhysicsWorld::find(scene());
    const Vec2 g = world ? world->gravity() : Vec2{0, -9.81f};
    return g * (ballRb ? ballRb->gravityScale() : 1.0f);
}

void SlingShot::start() {
    as_ = gameObject().getComponent<engine::AudioSource>();
    for (size_t i = 0; i < lineRenderers.size(); ++i) {
        engine::LineRenderer* line = lineRenderers[i].get();
        if (!line) continue;
        line->setPositionCount(2);
        line->setPosition(0, worldOf(stripPositions[i]));
    }
    ballCreate();
    measurePull();
}

void SlingShot::measurePull() {
    // A short pull space gets a stronger sling, so a pupil can still reach the far target.
    const float d = centerPos().x - worldOf(sagDuvar).x;
    maxLenght = d;
    if (d < 1.5f)
        force = 7.5f;
    else if (d > 1.5f && d < 2.0f)
        force = 6.0f;
    // The cap comes after the choice of force, which needs the real distance: a marker 3 away
    // keeps the scene's force and gets a pull of 2.5.
    if (d > 2.5f) maxLenght = 2.5f;
}

void SlingShot::ballCreate() {
    if (!ballItem) return;
    GameObject& ball = scene().instantiate(ballItem, worldOf(idlePositions), 0, ballParent.get());
    ballRb = ball.getComponent<engine::Rigidbody2D>();
    ballCol = ball.getComponent<engine::Collider>();
    if (ballRb) ballRb->setKinematic(true);
    if (ballCol) ballCol->setEnabled(false);
    ResetStrips();
}

void SlingShot::ResetStrips() {
    currentPosition = worldOf(idlePositions);
    SetStips(currentPosition);
}

Vec3 SlingShot::ClampBoundary(Vec3 position) const {
    position.y = std::clamp(position.y, bottomBoundary, 1000.0f);
    return position;
}

void SlingShot::update() {
    if (!isMouseDown) {
        ResetStrips();
        return;
    }
    const Vec3 c = centerPos();
    const Vec3 pointer =
        engine::Camera::main(scene()).screenToWorld(engine::Input::mousePosition(), 10);
    Vec2 pull = (pointer - c).xy();
    // Shortens a long pull but keeps its direction: with a limit of 2.5, an offset of (-3, -4) has
    // length 5 and becomes (-1.5, -2). The floor on y is applied afterwards.
    if (pull.length() > maxLenght) pull = normalised(pull) * maxLenght;
    currentPosition = ClampBoundary({c.x + pull.x, c.y + pull.y, c.z});
    SetStips(currentPosition);
    if (ballCol) ballCol->setEnabled(true);
}

void SlingShot::SetStips(Vec3 position) {
    for (size_t i = 0; i < lineRenderers.size(); ++i)
        if (engine::LineRenderer* line = lineRenderers[i].get()) {
            if (line->positionCount() < 2) line->setPositionCount(2);
            line->setPosition(0, worldOf(stripPositions[i]));
            line->setPosition(1, position);
        }
    const Vec2 dir = (position - centerPos()).xy();
    if (ballRb) {
        GameObject& ball = ballRb->gameObject();
        const Vec2 n = normalised(dir);
        const Vec3 at = ball.transform().position();
        // The offset points away from the centre: with the pouch 2 to the left and an offset of
        // 0.1, the ball sits 2.1 to the left. It keeps its own z.
        ball.transform().setPosition(
            {position.x + n.x * ballPositionOffset, position.y + n.y * ballPositionOffset, at.z});
        // The ball's right side faces the way it will fly.
        if (n.length() > 0) ball.transform().localRotationZ = std::atan2(-n.y, -n.x) * kRadToDeg;
    }
    ShowTrajectory(dir.length());
}

Vec2 SlingShot::launchVelocity(Vec3 pouch) const {
    return (centerPos() - pouch).xy() * force;
}

Vec2 SlingShot::pathPoint(Vec2 start, Vec2 velocity, Vec2 gravity, float stepSec, int steps) {
    // The physics adds gravity to the velocity before it moves the body, step by step.
    const float n = static_cast<float>(steps);
    // After n steps gravity has been added 1 + 2 + ... + n = n(n + 1)/2 times. With steps of 0.5 s
    // and gravity -10, two steps drop the body by 2.5 + 5 = 7.5, and the formula gives 0.25 x 10 x
    // 3 = 7.5.
    return start + velocity * (stepSec * n) + gravity * (stepSec * stepSec * n * (n + 1) / 2);
}

void SlingShot::ShowTrajectory(float pullDistance) {
    engine::LineRenderer* line = trajectory.get();
    if (!line) return;
    // With no ball on the band there is nothing to aim.
    if (!ballRb) {
        SetTrajectoryActive(false);
        return;
    }
    const Vec3 from = ballRb->gameObject().transform().position();
    // The ball sits on the line from the centre through the pouch, so the way to the centre is
    // the launch direction and the pull's length its strength.
    const Vec2 toCenter = normalised((centerPos() - from).xy());
    // The pull is measured at the pouch, not at the ball, so the speed equals that of
    // launchVelocity; the ball's own distance would add ballPositionOffset to it.
    const Vec2 velocity = toCenter * (pullDistance * force);
    const Vec2 g = gravity();
    const float step = engine::Time::fixedDeltaTime();
    std::vector<Vec3> points;
    points.reserve(kTrajectoryPoints);
    for (int i = 0; i < kTrajectoryPoints; ++i) {
        // The 25 points cover steps 0 to 120, which is 2.4 s of flight at a step of 0.02 s.
        const Vec2 p = pathPoint(from.xy(), velocity, g, step, kStepsPerPoint * i);
        points.push_back({p.x, p.y, from.z});
    }
    line->setPositions(std::move(points));
    // The line's colours are read once, before the first fade overwrites them. Reading them again
    // on a later call would multiply one fade onto another until the line vanished.
    if (!previewColours_) {
        previewFrom_ = line->startColor;
        previewTo_ = line->endColor;
        previewColours_ = true;
    }
    // The band at rest shows no path; it grows clear as the pupil pulls.
    const float strength = std::clamp((pullDistance - 0.25f) / 0.75f, 0.0f, 1.0f);
    line->startColor = previewFrom_;
    line->startColor.a *= strength;
    line->endColor = previewTo_;
    line->endColor.a *= strength;
    SetTrajectoryActive(true);
}

void SlingShot::SetTrajectoryActive(bool active) {
    if (engine::LineRenderer* line = trajectory.get()) line->setEnabled(active);
}

void SlingShot::onPointerDown(const engine::PointerEvent&) {
    isShot = false;
    isMouseDown = true;
    if (as_ && pullSound) as_->playOneShot(pullSound);
}

void SlingShot::onPointerUp(const engine::PointerEvent&) {
    if (!isMouseDown) return;
    isShot = true;
    isMouseDown = false;
    if (as_ && shotSound) as_->playOneShot(shotSound);
    Shoot();
}

void SlingShot::Shoot() {
    SetTrajectoryActive(false);
    engine::Rigidbody2D* rb = ballRb.get();
    // Leaving here also skips the timer below, so a release on an empty band does not load an
    // extra ball.
    if (!rb) return;  // the next ball is not on the band yet
    rb->setKinematic(false);
    rb->setVelocity(launchVelocity(currentPosition));
    // A press and release in quick succession may not have armed the shape: a ball in flight
    // always has one, or it would never land.
    if (engine::Collider* col = ballCol.get()) col->setEnabled(true);
    if (auto* bc = rb->gameObject().getComponent<ballController>()) bc->released = true;
    // From here SetStips moves only the band. With the handles still set, the next update would
    // pull the flying ball back to the pouch.
    ballRb.reset();
    ballCol.reset();
    invoke([this] { ballCreate(); }, 1.0);
}

// ---- ballController ----

void ballController::start() {
    if (GameObject* c = scene().find("silingShotController")) controller = c;
    if (GameObject* s = scene().find("slingShot")) siling = s;
}

void ballController::onTriggerEnter(engine::Collider& other) {
    if (done_) return;
    GameObject& hit = other.gameObject();
    auto* ctrl = controller ? controller->getComponent<silingShotController>() : nullptr;
    if (hit.tag == "Item") {
        // A hit while no answer is awaited leaves done_ unset, so the same ball can still burst on
        // the ground.
        if (!ctrl || !ctrl->cevapBekleniyor) return;
        done_ = true;
        ctrl->cevapVer(hit.name, gameObject());
        return;
    }
    if (hit.tag == "Platform" && released) {
        done_ = true;
        const Vec3 at = transform().position();
        GameObject* layer = ctrl ? ctrl->fxParent.get() : nullptr;
        spawnEffect(scene(), poofFx, at, layer, 2 * kReferenceUnit, 2.0);
        if (auto* sling = siling ? siling->getComponent<SlingShot>() : nullptr)
            if (sling->as_ && poofSound) sling->as_->playOneShot(poofSound);
        scene().destroy(gameObject());
    }
}

}  // namespace game::slingshot
