#pragma once
// The sling and its balls. `SlingShot` sits on the sling's touchable area: a press picks up the
// band, the pouch follows the pointer within `maxLenght` of the centre while the ball rides
// behind it and the aiming preview shows its path, and the release shoots the ball with
// (`center` - pouch) x `force`. A new ball is loaded 1 s after each shot. `ballController` on
// every ball reports its hits to the activity. Positions are world units. Game thread.
#include <array>
#include <memory>

#include "engine/anim/line_renderer.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody2d.h"

namespace game::slingshot {

class silingShotController;

class SlingShot : public engine::Behaviour {
  public:
    /// Points of the aiming preview.
    static constexpr int kTrajectoryPoints = 25;
    /// Physics steps between two preview points.
    static constexpr int kStepsPerPoint = 5;

    const char* typeName() const override { return "SlingShot"; }

    // ---- Scene values ----

    /// The two band strips, 2 points each: 0 at the fixed end, 1 at the pouch.
    std::array<engine::Handle<engine::LineRenderer>, 2> lineRenderers;
    /// The fixed ends of the two strips.
    std::array<engine::Handle<engine::GameObject>, 2> stripPositions;
    /// The sling's centre, the launch reference.
    engine::Handle<engine::GameObject> center;
    /// Where the pouch rests.
    engine::Handle<engine::GameObject> idlePositions;
    /// Lowest y the pouch may reach.
    float bottomBoundary = -2.6f;
    /// The aiming preview, kTrajectoryPoints points.
    engine::Handle<engine::LineRenderer> trajectory;
    /// The ball: a physics body, a circle shape and a ballController.
    engine::Template ballItem;
    /// Where balls are made in the tree (between the two strips, so the front one covers it).
    engine::Handle<engine::GameObject> ballParent;
    /// How far behind the pouch the ball sits.
    float ballPositionOffset = 0.1f;
    /// Launch factor: velocity = (centre - pouch) x force. Replaced at start when the pull space
    /// is short (see start()).
    float force = 7;
    /// A marker on the pulling side: its distance to the centre bounds the pull.
    engine::Handle<engine::GameObject> sagDuvar;
    /// Played at the release; `pullSound` when the band is picked up.
    std::shared_ptr<engine::AudioClip> shotSound, pullSound;

    // ---- State ----

    /// The pouch's current position.
    engine::Vec3 currentPosition;
    /// Longest pull, set at start from the distance to `sagDuvar` (2.5 at most).
    float maxLenght = 2.5f;
    /// The band is being pulled.
    bool isMouseDown = false;
    /// True from a release until the next press.
    bool isShot = false;
    /// The loaded ball's body and shape; null while no ball is loaded.
    engine::Handle<engine::Rigidbody2D> ballRb;
    engine::Handle<engine::Collider> ballCol;
    /// The sling's own player (taken at start).
    engine::Handle<engine::AudioSource> as_;

    // ---- Operations ----

    /// The pull space from the distance d between `center` and `sagDuvar`: `maxLenght` = d, at
    /// most 2.5; `force` 7.5 below 1.5, 6 between 1.5 and 2, else the scene's value.
    void measurePull();
    /// Loads a new ball: kinematic, its shape off, placed at the resting pouch.
    void ballCreate();
    /// Launches the loaded ball (nothing when none is loaded) and loads the next 1 s later.
    void Shoot();
    /// Puts the pouch back at rest.
    void ResetStrips();
    /// Moves the pouch (and the loaded ball behind it) to `position`, then refreshes the preview.
    void SetStips(engine::Vec3 position);
    /// `position` with y clamped to [bottomBoundary, 1000].
    engine::Vec3 ClampBoundary(engine::Vec3 position) const;
    /// Draws the preview of a shot from the loaded ball with a pull of `pullDistance`.
    void ShowTrajectory(float pullDistance);
    /// Switches the preview line on or off.
    void SetTrajectoryActive(bool active);

    /// The launch velocity a release at pouch `pouch` gives (world units per second).
    engine::Vec2 launchVelocity(engine::Vec3 pouch) const;
    /// Where a body launched from `start` at `velocity` is after `steps` physics steps under the
    /// world's gravity, as the physics steps it (velocity first, then position).
    static engine::Vec2 pathPoint(engine::Vec2 start, engine::Vec2 velocity, engine::Vec2 gravity,
                                  float stepSec, int steps);

    void start() override;
    void update() override;
    bool wantsPointer() const override { return true; }
    void onPointerDown(const engine::PointerEvent& e) override;
    void onPointerUp(const engine::PointerEvent& e) override;

  private:
    engine::Vec2 gravity() const;
    engine::Vec3 centerPos() const;
    // The preview's own colours, faded by the pull's strength.
    engine::Color previewFrom_, previewTo_;
    bool previewColours_ = false;
};

/// On every ball: its trigger contacts. A target ("Item") is judged by the activity; the ground
/// ("Platform") bursts a ball that has been shot.
class ballController : public engine::Behaviour {
  public:
    const char* typeName() const override { return "ballController"; }

    /// The activity (the object "silingShotController") and the sling ("slingShot"), found when
    /// the ball starts.
    engine::Handle<engine::GameObject> controller, siling;
    /// The burst of a ball that lands, and its sound.
    engine::Template poofFx;
    std::shared_ptr<engine::AudioClip> poofSound;
    /// Set when the sling lets this ball go. The ground bursts a ball once it was shot, never
    /// one still on the band; it asks the ball, not the sling, so a ball that lands while the
    /// next one is being pulled still bursts.
    bool released = false;

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;

  private:
    bool done_ = false;
};

}  // namespace game::slingshot
