#pragma once
// The behaviours on the runner's scene objects: the character that jumps on a tap and reports
// what it touches, the platforms that scroll left, and the end marker at the left that calls the
// next platform and notices a right picture going by. Game thread.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene.h"

namespace engine {
class Rigidbody2D;
class Animator;
}  // namespace engine

namespace game::space_runner {

class spacePlatformController;

/// On each platform: moves it left by `speed` world units per second along its own x axis.
class platformMove : public engine::Behaviour {
  public:
    const char* typeName() const override { return "platformMove"; }
    /// Taken from the controller's gameSpeed when the platform is created.
    float speed = 0;
    /// Free slots where items can sit (a used slot is removed).
    std::vector<engine::Handle<engine::GameObject>> itemPos;
    /// The object named "gameController", found when the platform comes into the scene.
    engine::Handle<engine::GameObject> control;

    void awake() override;
    void update() override;
};

/// On the floor's craters and the star fields: moves its children left with the platforms and
/// wraps them round, so the ground and the sky run by.
class zeminKaydir : public engine::Component {
  public:
    const char* typeName() const override { return "zeminKaydir"; }
    /// Children leaving past -wrap come back at +wrap.
    float wrap = 2400;
    /// Share of the platforms' speed it moves at (1: the floor; less: far stars).
    float factor = 1;
    /// Moves before play and behind a tutorial too (the sky); else only with the platforms.
    bool always = false;
    void start() override;
    void update() override;

  private:
    engine::Handle<engine::GameObject> control_;
};

/// On the end marker at the left of the field.
class spacePlatformEndCollider : public engine::Behaviour {
  public:
    const char* typeName() const override { return "spacePlatformEndCollider"; }
    engine::Handle<spacePlatformController> _control;
    void onTriggerEnter(engine::Collider& other) override;
};

/// On the character.
class spacePlayerControl : public engine::Behaviour {
  public:
    const char* typeName() const override { return "spacePlayerControl"; }

    /// Upward speed a tap gives, world units per second.
    float jumpForce = 7.5f;
    bool isGrounded = false;
    /// The character is off the floor.
    bool isJump = false;
    float screenWidth = 0;
    engine::Handle<spacePlatformController> controller;
    /// Effects go under this object.
    engine::Handle<engine::GameObject> canvas;
    engine::Template bataryaFx, bombaFx, deadFx;
    /// The jet flame shown while jumping (its particles play on each jump).
    engine::Handle<engine::GameObject> jumpFx;
    engine::Template ustDuvarTemasFx, altDuvarTemasFx;
    std::shared_ptr<engine::AudioClip> jumpSFX, yerTemas, bataryaSFX;
    engine::Handle<engine::AudioSource> playerAS;
    /// Head and feet, where contact effects appear.
    engine::Handle<engine::GameObject> kafaPos, ayakPos;

    void start() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    /// The jump a tap makes.
    void jump();

  private:
    /// The press went to a button (play, pause, the word again ...): it is not a jump.
    bool pressOnButton();
    void effect(const engine::Template& tmpl, engine::Vec3 at);
    engine::Handle<engine::Rigidbody2D> _rb;
    engine::Handle<engine::Animator> animator;
};

}  // namespace game::space_runner
