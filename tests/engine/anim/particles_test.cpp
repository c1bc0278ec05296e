/*
 * Checks that a particle burst spawns its full count, ages with game time, dies within its
 * lifetime range and repeats for the same seed. The first test runs real frames until the effect
 * destroys its own object. The second calls play() and simulate() directly and compares particle
 * values. Both share the confetti settings, whose lifetimes of 0.5 to 1.0 s fix the frame counts,
 * and both seed the global random generator before spawning.
 */
#include <gtest/gtest.h>

#include "engine/anim/particles.h"
#include "engine/core/frame.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"

using namespace engine;

namespace {

class ParticlesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Time::resetAll();
        SceneManager::registerScene("particles-test", [](Scene&) {});
        SceneManager::loadImmediately("particles-test");
        scene = SceneManager::active();
    }
    void TearDown() override {
        Time::setTimeScale(1);
        SceneManager::shutdown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runner.run(0.1);
    }
    ParticleSystem& confetti(GameObject& g) {
        auto& ps = g.addComponent<ParticleSystem>();
        ps.settings.count = 25;
        ps.settings.lifetimeMin = 0.5f;
        ps.settings.lifetimeMax = 1.0f;
        ps.settings.emission = EmissionShape::Box;
        ps.settings.emissionBox = {2, 1};
        ps.settings.palette = {Color::hex(0xFF8A3D), Color::hex(0x3CCB6B), Color::hex(0x8B5CF6)};
        return ps;
    }
    Scene* scene = nullptr;
    FrameRunner runner;
};

TEST_F(ParticlesTest, BurstSpawnsCountThenAllDieWithinLifetimeAndTheObjectGoes) {
    Random::seed(1);
    auto& g = scene->createObject("confeti");
    auto& ps = confetti(g);
    ps.destroyWhenDone = true;
    // The handle turns false once the object is destroyed, so it can still be tested when the
    // references g and ps no longer may be used.
    auto handle = g.handle();
    frames(1);  // the burst comes with the first update, after the builder set it up
    ASSERT_EQ(ps.particles().size(), 25u);
    EXPECT_TRUE(ps.isPlaying());

    Vec2 where = ps.particles()[0].position;
    Time::setTimeScale(0);
    frames(20);
    EXPECT_EQ(ps.particles().size(), 25u) << "frozen with game time";
    EXPECT_EQ(ps.particles()[0].position, where);
    // The particles were also aged in the frame that spawned them, so one frame gives 0.1 s and
    // the freeze added nothing.
    EXPECT_NEAR(ps.particles()[0].age, 0.1f, 1e-6);

    Time::setTimeScale(1);
    frames(3);  // 0.4 s: younger than the shortest life
    EXPECT_EQ(ps.particles().size(), 25u);
    frames(6);  // 1.0 s: only a particle of the longest life could be left
    // At 1.0 s the object may already be gone, and ps with it, so the particles are read only
    // while the handle holds.
    if (handle) {
        EXPECT_LE(ps.particles().size(), 1u);
    }
    frames(1);  // 1.1 s: every life is over, and the object was destroyed with the last
    EXPECT_FALSE(handle) << "destroyed when done";
}

TEST_F(ParticlesTest, SameSeedSameBurst) {
    auto run = [&](uint64_t seed) {
        // Reseeding inside each run makes a burst depend on its seed alone, not on numbers drawn
        // by the run before.
        Random::seed(seed);
        auto& g = scene->createObject("burst");
        auto& ps = confetti(g);
        ps.playOnEnable = false;
        ps.play();
        ps.simulate(0.3f);
        std::vector<float> out;
        for (auto& p : ps.particles()) {
            out.insert(out.end(), {p.position.x, p.position.y, p.rotationDeg, p.size, p.color.r});
            // The box is 2 wide, so x starts at -1 or more. Allowing 4 units per second for 0.3 s
            // puts the bound at -2.2.
            EXPECT_GE(p.position.x, -1.0f - 4 * 0.3f);  // inside the box plus the flight
        }
        scene->destroy(g);
        return out;
    };
    auto a = run(7);
    // Five values for each of 25 particles make 125, which also rules out two empty bursts
    // comparing equal.
    EXPECT_EQ(a.size(), 25u * 5);
    EXPECT_EQ(run(7), a);
    EXPECT_NE(run(8), a);
}

}  // namespace
