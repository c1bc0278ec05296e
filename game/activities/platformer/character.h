#pragma once
// The behaviours on the platformer's scene objects: the physics character controller (ground and
// ceiling probes, smoothed walking, the jump), the player's input and contacts on top of it, the
// enemies' patrol, and the hold behaviour of the on-screen buttons. Physics units are world
// units (the view is 10 units tall); steps are the fixed 0.02 s. Game thread.
#include <functional>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/ui/listeners.h"

namespace game::platformer {

class marioGameController;

/// One step of a critically damped spring from `current` toward `target` (smoothing time
/// `smoothTimeSec`, step `dtSec`, no speed limit); `velocity` carries the spring's state between
/// steps. Never overshoots the target.
float smoothDamp(float current, float target, float& velocity, float smoothTimeSec, float dtSec);

/// Moves a side-view character's Rigidbody2D: walking with smoothed velocity, a jump while on
/// the ground or within the grace time after it, and a crouch forced under a ceiling.
class CharacterController2D : public engine::Behaviour {
  public:
    /// Ground probe radius, ceiling probe radius (world units), grace time after ground (s) and
    /// the factor from a step's move to the horizontal velocity.
    static constexpr float kGroundedRadius = 0.31f;
    static constexpr float kCeilingRadius = 0.2f;
    static constexpr float kGraceSec = 0.1f;
    static constexpr float kMoveToVelocity = 10.0f;

    const char* typeName() const override { return "CharacterController2D"; }

    /// Upward force of a jump, applied over one step (velocity change = force * step / mass).
    float m_JumpForce = 400;
    /// Factor on the move while crouching.
    float m_CrouchSpeed = 0.36f;
    /// Smoothing time of the horizontal velocity, seconds.
    float m_MovementSmoothing = 0.05f;
    /// Steering while airborne.
    bool m_AirControl = false;
    /// Layers that count as ground and as ceiling.
    engine::LayerMask m_WhatIsGround = 0;
    /// Centres of the ground probe (the feet) and the ceiling probe (the head).
    engine::Handle<engine::GameObject> m_GroundCheck, m_CeilingCheck;
    /// Switched off while crouching (none: nothing is switched).
    engine::Handle<engine::Collider> m_CrouchDisableCollider;

    bool m_Grounded = false;
    bool m_FacingRight = true;
    engine::Vec3 m_Velocity;
    bool m_wasCrouching = false;
    /// A jump is still allowed while this is above 0 (seconds).
    float groundRemember = 0.1f;

    /// Fired on landing, once per ground shape touched.
    engine::Listeners<> OnLandEvent;
    /// Fired with true when a crouch starts and false when it ends.
    engine::Listeners<bool> OnCrouchEvent;

    /// The body found on the same object at scene start.
    engine::Rigidbody2D* body() const { return m_Rigidbody2D.get(); }

    /// The ground probe of one physics step (run before the move of that step).
    void groundProbe(float dtSec);
    /// One step's move: `move` is the horizontal distance before the x10 factor.
    void Move(float move, bool crouch, bool jump);
    /// Turns the character round: the facing flag and the sign of its horizontal scale.
    void Flip();

    void awake() override;
    void fixedUpdate() override;

  private:
    engine::Handle<engine::Rigidbody2D> m_Rigidbody2D;
    bool probeRanThisStep_ = false;
};

/// The player's input (keyboard axis "Horizontal" and "Jump", the on-screen buttons) and the
/// contacts with pictures, enemies and the exit door.
class marioPlayerController : public engine::Behaviour {
  public:
    const char* typeName() const override { return "marioPlayerController"; }

    engine::Handle<CharacterController2D> _charecterController;
    float horizontalMove = 0;
    /// Speed of the on-screen buttons, and the factor on the keyboard axis.
    float playerSpeed = 20;
    float runSpeed = 20;
    bool isJump = false;
    engine::Handle<marioGameController> controller;
    engine::Handle<engine::AudioSource> jumpAS;
    engine::Handle<engine::GameObject> leftBtn, rightBtn, jumpBtn;
    /// Where an enemy sends the character back to on the first level.
    engine::Handle<engine::GameObject> returnPoint;
    engine::Template wrongFx;
    engine::Handle<engine::AudioSource> sfx;
    std::shared_ptr<engine::AudioClip> no;
    /// A picture may be judged: cleared by a touch, set again once the character has left it.
    bool kontrol = true;
    engine::Handle<engine::Animator> anim;
    bool isClick = false;
    bool moveLeft = false, moveRight = false;

    /// Shows or hides the three on-screen buttons.
    void btnOpen(bool control);
    void sagButtonDown();
    void sagButtonUp();
    void solButtonDown();
    void solButtonUp();
    /// The on-screen jump button: the jump sound and a jump request.
    void jumpButton();
    /// The on-screen direction buttons decide the move while one is held.
    void movePlayer();

    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

  private:
    void enemyHit(engine::GameObject& enemy);
    bool inPlay() const;
};

/// An enemy walking to and fro between two turning points at 1 unit per second.
class marioPlatforEnemyMove : public engine::Behaviour {
  public:
    const char* typeName() const override { return "marioPlatforEnemyMove"; }
    /// Left and right turning points (only x counts).
    engine::Handle<engine::GameObject> pos1, pos2;
    /// Units per second; its sign is the direction. Always starts at 1.
    float speed = 1;
    engine::Handle<engine::Animator> _anim;
    engine::Handle<marioGameController> marioGM;

    void fixedUpdate() override;
};

/// Calls `down` when a pointer presses its object and `up` when that pointer lets go (anywhere):
/// an on-screen button that is held rather than tapped. Each pointer is its own, so a thumb on
/// a direction and another on jump work together.
class HoldButton : public engine::Behaviour {
  public:
    const char* typeName() const override { return "HoldButton"; }
    std::function<void()> down, up;
    bool held() const { return pointers_ > 0; }

    bool wantsPointer() const override { return true; }
    void onPointerDown(const engine::PointerEvent&) override;
    void onPointerUp(const engine::PointerEvent&) override;
    void onDisable() override;

  private:
    int pointers_ = 0;
};

}  // namespace game::platformer
