/*
 * Builds particle bursts as reusable templates and places them in a scene at a chosen scale. Each
 * named effect fills in its settings and hands them to burstTemplate(), whose result creates an
 * object when spawnEffect() instantiates it. Some effects are sized in world units and others in
 * canvas reference units, so the scale passed at spawning must suit the template.
 */
#include "game/activity/effects.h"

#include "engine/ui/canvas.h"
#include "game/kit/widgets.h"

namespace game {

engine::Template burstTemplate(std::string name, engine::ParticleSettings settings,
                               int sortingOrder) {
    // The template holds its own copies of the name and settings, so it can outlive the function
    // that built it and be instantiated repeatedly.
    return [name = std::move(name), settings = std::move(settings),
            sortingOrder](engine::Scene& scene) -> engine::GameObject& {
        auto& obj = scene.createObject(name);
        auto& ps = obj.addComponent<engine::ParticleSystem>();
        ps.settings = settings;
        ps.destroyWhenDone = true;
        ps.sortingLayer = 10;  // over the world; under a canvas the tree order decides
        ps.sortingOrder = sortingOrder;
        return obj;
    };
}

// The search starts at the parent itself and climbs to the root, so a canvas at any depth above
// the effect gives 100. A null parent skips the loop and gives 1.
float effectUnit(const engine::GameObject* parent) {
    for (const engine::GameObject* p = parent; p; p = p->parent())
        if (p->getComponent<engine::Canvas>()) return 100.0f;
    return 1.0f;
}

engine::GameObject* spawnEffect(engine::Scene& scene, const engine::Template& tmpl,
                                engine::Vec3 pos, engine::GameObject* parent,
                                std::optional<float> scale, double lifeSec) {
    if (!tmpl) return nullptr;
    engine::GameObject& fx = scene.instantiate(tmpl, pos, 0, parent);
    if (scale) {
        // A template in reference units passes 0.01: under a canvas that becomes 0.01 * 100 = 1
        // and its sizes stand, while as a root object a particle of 44 is 0.44 world units across.
        const float local = *scale * effectUnit(parent);
        fx.transform().localScale = {local, local, 1};
    }
    // This limit applies alongside destroyWhenDone, so lifeSec should cover the longest particle
    // life, 2.8 s for confetti, or the burst is cut short.
    scene.destroy(fx, lifeSec);
    return &fx;
}

engine::Template confettiTemplate() {
    engine::ParticleSettings s;
    s.count = 90;
    s.lifetimeMin = 1.8f;
    s.lifetimeMax = 2.8f;
    s.speedMin = 8.0f;
    s.speedMax = 13.0f;
    s.directionDeg = 90;
    s.spreadDeg = 70;
    s.gravity = {0, -6};
    s.drag = 0.9f;
    s.sizeMin = 0.16f;
    s.sizeMax = 0.26f;
    s.aspect = 0.55f;
    s.spinMin = -420;
    s.spinMax = 420;
    s.palette = {look::kPrimary, look::kSuccess, look::kAccent,
                 look::kStar,    look::kError,   engine::Color::hex(0x4FC3F7)};
    s.startTint = engine::Color::white();
    // The tint goes from opaque white to zero alpha, so the pieces keep their palette colours
    // while they fade out.
    s.endTint = engine::Color(1, 1, 1, 0);
    s.shape = engine::ParticleShape::Rectangle;
    s.emission = engine::EmissionShape::Circle;
    s.emissionRadius = 0.25f;
    return burstTemplate("confetiFX", s, 50);
}

engine::Template sparkleTemplate() {
    engine::ParticleSettings s;
    s.count = 14;
    s.lifetimeMin = 0.6f;
    s.lifetimeMax = 1.0f;
    s.speedMin = 1.2f;
    s.speedMax = 2.6f;
    s.spreadDeg = 360;
    // Without gravity and with strong drag the stars spread evenly, slow down and shrink to a
    // fifth of their size instead of falling.
    s.gravity = {0, 0};
    s.drag = 2.0f;
    s.sizeMin = 0.22f;
    s.sizeMax = 0.38f;
    s.endSizeFactor = 0.2f;
    s.palette = {look::kStar, engine::Color::hex(0xFFF3B0), engine::Color::white()};
    s.shape = engine::ParticleShape::Star;
    s.emission = engine::EmissionShape::Circle;
    s.emissionRadius = 0.3f;
    return burstTemplate("starsFX", s, 60);
}

// Sizes and speeds are in reference units, so spawn it with kReferenceUnit. The right answer gets
// more, larger and longer-lived stars that don't fall; the wrong one gets a few small circles
// pulled down by gravity.
engine::Template cardBurstTemplate(bool right) {
    // A found pair is a win: its stars are big, bright and long enough to be seen over the cards.
    engine::ParticleSettings s;
    s.count = right ? 34 : 12;
    s.lifetimeMin = right ? 0.8f : 0.5f;
    s.lifetimeMax = right ? 1.3f : 0.9f;
    s.speedMin = right ? 220 : 180;
    s.speedMax = right ? 460 : 360;
    s.spreadDeg = 360;
    s.gravity = {0, right ? 0.0f : -300.0f};
    s.drag = 2.5f;
    s.sizeMin = right ? 44 : 18;
    s.sizeMax = right ? 72 : 28;
    s.endSizeFactor = right ? 0.45f : 0.3f;
    s.spinMin = -180;
    s.spinMax = 180;
    if (right)
        // Saturated, so they stand out on the cream card faces as well as on the sky.
        s.palette = {look::kStar, look::kSuccess, engine::Color::hex(0xFF9F1C)};
    else
        s.palette = {look::kError, engine::Color::hex(0xFFB3B5)};
    s.shape = right ? engine::ParticleShape::Star : engine::ParticleShape::Circle;
    s.emission = engine::EmissionShape::Circle;
    s.emissionRadius = 60;
    // Outside a canvas, 70 draws the right burst over the other effects built here with their
    // usual orders, and 40 puts the wrong one beneath them.
    return burstTemplate(right ? "correctFX" : "wrongFX", s, right ? 70 : 40);
}

engine::Template dustTemplate(std::string name, const Dust& dust, int sortingOrder) {
    engine::ParticleSettings s;
    s.count = dust.count;
    s.lifetimeMin = 0.45f;
    s.lifetimeMax = 0.9f;
    s.speedMin = 85;
    s.speedMax = 235;
    s.spreadDeg = 360;
    s.gravity = {0, -160};
    s.drag = 2;
    // The default size 24 gives particles from 15.6 to 32.4 across.
    s.sizeMin = dust.size * 0.65f;
    s.sizeMax = dust.size * 1.35f;
    s.endSizeFactor = dust.endSize;
    s.palette = dust.palette;
    s.startTint = engine::Color(1, 1, 1, 0.95f);
    s.shape = engine::ParticleShape::Circle;
    s.emission = engine::EmissionShape::Circle;
    s.emissionRadius = dust.radius;
    return burstTemplate(std::move(name), s, sortingOrder);
}

// Sized for a root object: under a canvas at its own scale, a piece of 0.24 would be a quarter of
// a reference unit.
engine::Template heartBurstTemplate() {
    engine::ParticleSettings s;
    s.count = 16;
    s.lifetimeMin = 0.5f;
    s.lifetimeMax = 0.9f;
    s.speedMin = 1.5f;
    s.speedMax = 3.2f;
    s.gravity = {0, -5};
    s.drag = 1.5f;
    s.sizeMin = 0.14f;
    s.sizeMax = 0.24f;
    s.endSizeFactor = 0.4f;
    s.palette = {look::kError, engine::Color::hex(0xFF9AA2), look::kStar};
    s.shape = engine::ParticleShape::Star;
    s.emission = engine::EmissionShape::Circle;
    s.emissionRadius = 0.2f;
    return burstTemplate("kalpExpFx", s, 55);
}

}  // namespace game
