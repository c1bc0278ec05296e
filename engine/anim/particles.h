#pragma once
// Burst particle effects configured in code: confetti, sparkles, a poof, a right or wrong answer
// burst. Particles live in the object's local space, so the object's scale scales the whole
// effect (positions, speeds, sizes and gravity alike). They run in game time and draw their
// random values from engine::Random, so a seeded run repeats them exactly. Game thread only.
#include <vector>

#include "engine/render/render_context.h"
#include "engine/render/renderable.h"
#include "engine/render/sprite.h"

namespace engine {

/// What each particle looks like.
enum class ParticleShape {
    Rectangle,  ///< a size x (size * aspect) rectangle: confetti
    Circle,
    Star,   ///< a five-pointed star
    Sprite  ///< `sprite`, sized by its larger side
};

/// Where particles start, around the object's pivot.
enum class EmissionShape {
    Point,
    Circle,  ///< uniformly inside `emissionRadius`
    Box      ///< uniformly inside `emissionBox` (centred)
};

struct ParticleSettings {
    int count = 30;
    /// Life of each particle, seconds, uniform in [min, max].
    float lifetimeMin = 1, lifetimeMax = 1;
    /// Start speed in local units per second, uniform in [min, max].
    float speedMin = 2, speedMax = 4;
    /// Mean direction of travel (degrees, 0 = +x, 90 = up) and the full spread around it
    /// (360: every direction).
    float directionDeg = 90;
    float spreadDeg = 360;
    /// Acceleration in local units/s² (y up).
    Vec2 gravity{0, -4};
    /// Velocity lost per second (0: none), for fluttering confetti.
    float drag = 0;
    /// Start rotation and spin (degrees, degrees per second), uniform in [min, max].
    float rotationMin = 0, rotationMax = 360;
    float spinMin = -180, spinMax = 180;
    /// Size (local units) at birth, uniform in [min, max], and the factor it reaches at death.
    float sizeMin = 0.2f, sizeMax = 0.3f;
    float endSizeFactor = 1;
    /// Height / width of rectangles.
    float aspect = 0.5f;
    /// Each particle takes one of these colours (white if empty) ...
    std::vector<Color> palette;
    /// ... multiplied by this tint from birth to death (fade with endTint alpha 0).
    Color startTint = Color::white();
    Color endTint = Color(1, 1, 1, 0);
    ParticleShape shape = ParticleShape::Rectangle;
    SpritePtr sprite;
    EmissionShape emission = EmissionShape::Point;
    float emissionRadius = 0.5f;
    Vec2 emissionBox{1, 1};
};

class ParticleSystem : public Renderable {
  public:
    struct Particle {
        Vec2 position;  ///< local units
        Vec2 velocity;
        float rotationDeg = 0;
        float spinDeg = 0;
        float size = 0;
        Color color;
        float age = 0;
        float lifetime = 1;
    };

    ParticleSettings settings;
    /// Bursts at the first update after the object becomes active (as an effect created from a
    /// template does), so a builder can set `settings` after adding the component.
    bool playOnEnable = true;
    /// Destroys the object once a burst has ended.
    bool destroyWhenDone = false;

    const char* typeName() const override { return "ParticleSystem"; }

    /// Starts a burst of settings.count particles now (on top of any still flying).
    void play();
    /// Removes every particle at once.
    void stop();
    /// True while particles of a burst are alive.
    bool isPlaying() const { return !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }

    /// Moves the particles `dtSec` of game time on and drops the dead (update() does it with
    /// the frame's time).
    void simulate(float dtSec);

    void onEnable() override;
    void update() override;
    void draw(RenderContext& ctx) override;

  private:
    std::vector<Particle> particles_;
    bool burstRunning_ = false;
    bool playPending_ = false;
    Mesh mesh_;
};

}  // namespace engine
