#pragma once
// The behaviours on the drone quiz's scene objects: the lift of each drone and its escapes
// through the trigger named "tetikDelete" above the field, and the aiming mark that follows the
// pointer. Game thread.
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game::drone_quiz {

class gameManager;

/// On every drone: lifts it while `isMove` (holding its gravity off meanwhile) and reports its
/// escapes to the game manager.
class targetMovement : public engine::Behaviour {
  public:
    const char* typeName() const override { return "targetMovement"; }

    /// Lifted upwards at kLiftSpeed; cleared when the drone is stopped or dropped.
    bool isMove = true;
    /// Template option: every trigger contact of the drone counts as an escape.
    bool secilen = false;
    /// Shared by all drones: an escape was counted less than kCoolDownSec of game time ago.
    static inline bool coolDonwn = false;
    /// The object named "gameController" (found when the drone comes into the scene).
    engine::Handle<engine::GameObject> _gm;
    /// The question the drone was launched for (gameManager::soruNo); it counts only against it.
    int soruNo = 0;

    /// World units per second, upwards.
    static constexpr float kLiftSpeed = 1.5f;
    static constexpr double kCoolDownSec = 2.0;

    void start() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;

  private:
    gameManager* manager() const;
    void countEscape();
    float heldGravity_ = 0;  // the body's gravity scale while the lift holds it at 0
};

/// The aiming mark: its x and y follow the pointer in world units each frame; z is kept.
class crosshair : public engine::Component {
  public:
    const char* typeName() const override { return "crosshair"; }
    void update() override;
};

}  // namespace game::drone_quiz
