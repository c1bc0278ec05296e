/*
 * Keeps a list of particles, steps them in game time and draws them. onEnable() only sets a flag;
 * the next update() turns it into play(), which appends a burst, and simulate() then ages, moves
 * and removes particles. When the list runs empty after a burst, update() may destroy the object.
 * draw() changes no particle: it derives tint and size from age over lifetime, then issues a
 * texture draw per sprite or gathers the other shapes into one mesh.
 */
#include "engine/anim/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// The bounds may come in either order; equal ones return at once without a random draw.
float between(float a, float b) {
    return a == b ? a : Random::range(std::min(a, b), std::max(a, b));
}

constexpr float kPi = 3.14159265358979323846f;

}  // namespace

void ParticleSystem::play() {
    const ParticleSettings& s = settings;
    particles_.reserve(particles_.size() + size_t(std::max(0, s.count)));
    for (int i = 0; i < s.count; ++i) {
        Particle p;
        // Always the same number of draws per particle, whatever the shape, so one setting
        // change does not reshuffle every later random value of a seeded run.
        float e1 = Random::value(), e2 = Random::value();
        switch (s.emission) {
            case EmissionShape::Point:
                break;
            case EmissionShape::Circle: {
                // The square root spreads points evenly by area: e1 = 0.25 gives half the radius,
                // and that inner circle holds a quarter of the area.
                float r = s.emissionRadius * std::sqrt(e1), a = e2 * 2 * kPi;
                p.position = {r * std::cos(a), r * std::sin(a)};
                break;
            }
            case EmissionShape::Box:
                p.position = {(e1 - 0.5f) * s.emissionBox.x, (e2 - 0.5f) * s.emissionBox.y};
                break;
        }
        float dir = (s.directionDeg + (Random::value() - 0.5f) * s.spreadDeg) * kDegToRad;
        float speed = between(s.speedMin, s.speedMax);
        p.velocity = {std::cos(dir) * speed, std::sin(dir) * speed};
        p.rotationDeg = between(s.rotationMin, s.rotationMax);
        p.spinDeg = between(s.spinMin, s.spinMax);
        p.size = between(s.sizeMin, s.sizeMax);
        // The floor keeps the division by lifetime in draw() away from zero.
        p.lifetime = std::max(1e-3f, between(s.lifetimeMin, s.lifetimeMax));
        p.color = s.palette.empty() ? Color::white()
                                    : s.palette[size_t(Random::range(0, int(s.palette.size())))];
        particles_.push_back(p);
    }
    // With a count of 0 and nothing flying no burst starts, so update() does not destroy the
    // object.
    burstRunning_ = !particles_.empty();
    playPending_ = false;
}

// Leaves burstRunning_ as it is: after a stop in mid-burst the next update() still ends the burst,
// and destroys the object if destroyWhenDone is set.
void ParticleSystem::stop() {
    particles_.clear();
    playPending_ = false;
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    const ParticleSettings& s = settings;
    // Dividing keeps the factor above 0 however long the step, so drag never reverses a particle:
    // drag 2 over 0.5 s halves the velocity.
    float keep = s.drag > 0 ? 1.0f / (1.0f + s.drag * dt) : 1.0f;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += s.gravity * dt;
        p.velocity = p.velocity * keep;
        p.position += p.velocity * dt;
        p.rotationDeg += p.spinDeg * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
}

void ParticleSystem::onEnable() {
    if (playOnEnable) playPending_ = true;
}

void ParticleSystem::update() {
    // A new burst is also simulated in this same update, so its particles have already moved by
    // one frame when first drawn.
    if (playPending_) play();
    simulate(Time::deltaTime());
    if (burstRunning_ && particles_.empty()) {
        burstRunning_ = false;
        if (destroyWhenDone) scene().destroy(gameObject());
    }
}

void ParticleSystem::draw(RenderContext& ctx) {
    if (particles_.empty()) return;
    const ParticleSettings& s = settings;
    Affine2 local = transform().localToWorld();
    Affine2 m = ctx.toScreen(local);
    mesh_.clear();
    for (const Particle& p : particles_) {
        float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        Color tint = Color::lerp(s.startTint, s.endTint, life);
        Color c{p.color.r * tint.r, p.color.g * tint.g, p.color.b * tint.b, p.color.a * tint.a};
        if (c.a <= 0) continue;
        float size = p.size * (1 + (s.endSizeFactor - 1) * life);
        float r = p.rotationDeg * kDegToRad;
        // Size is folded into the sine and cosine, so the matrix below both turns and scales the
        // unit shape.
        float cs = std::cos(r) * size, sn = std::sin(r) * size;
        // Particle space (unit size, turned) to local, then to screen.
        Affine2 pa{cs, sn, -sn, cs, p.position.x, p.position.y};
        if (s.shape == ParticleShape::Sprite) {
            if (!s.sprite || !s.sprite->texture) continue;
            Vec2 sz = s.sprite->size();
            float k = std::max(sz.x, sz.y);
            // Scales the larger side to 1 and keeps the proportions: a 200 x 100 sprite becomes 1
            // x 0.5.
            Rect rc = k > 0 ? Rect::centered(0, 0, sz.x / k, sz.y / k) : Rect::centered(0, 0, 1, 1);
            // Takes the matrix to world space, while mesh vertices go through m and are already on
            // screen.
            ctx.drawTexture(*s.sprite->texture, &s.sprite->rect, local * pa, rc, c);
            continue;
        }
        Affine2 q = m * pa;
        switch (s.shape) {
            case ParticleShape::Rectangle: {
                float h = 0.5f * s.aspect;
                int a = mesh_.add(q.apply({-0.5f, -h}), c), b = mesh_.add(q.apply({0.5f, -h}), c);
                int d = mesh_.add(q.apply({0.5f, h}), c), e = mesh_.add(q.apply({-0.5f, h}), c);
                mesh_.quad(a, b, d, e);
                break;
            }
            case ParticleShape::Circle:
            case ParticleShape::Star: {
                bool star = s.shape == ParticleShape::Star;
                // A star has 10 rim vertices, 5 tips at radius 0.5 alternating with 5 notches at
                // 0.2; the first tip points up.
                int n = star ? 10 : 14;
                int center = mesh_.add(q.apply({0, 0}), c);
                int first = -1, prev = -1;
                for (int i = 0; i < n; ++i) {
                    float a = kPi / 2 + 2 * kPi * float(i) / float(n);
                    float rad = star && (i % 2) ? 0.2f : 0.5f;
                    int v = mesh_.add(q.apply({rad * std::cos(a), rad * std::sin(a)}), c);
                    if (prev >= 0) mesh_.triangle(center, prev, v);
                    if (first < 0) first = v;
                    prev = v;
                }
                // Closes the fan between the last rim vertex and the first.
                mesh_.triangle(center, prev, first);
                break;
            }
            case ParticleShape::Sprite:
                break;
        }
    }
    ctx.drawMesh(mesh_);
}

}  // namespace engine
