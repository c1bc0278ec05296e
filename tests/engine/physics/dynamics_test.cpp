#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "tests/engine/physics/physics_test_support.h"

using namespace engine;
using namespace engine::test;

namespace {

class DynamicsTest : public PhysicsSceneTest {};

// Continuous force: velocity change = force * step / mass, for that one step only. Impulse:
// velocity change = impulse / mass.
TEST_F(DynamicsTest, ForcesAndImpulsesChangeVelocityByMass) {
    struct Case {
        ForceMode mode;
        float mass;
        Vec2 push;
        Vec2 dv;
    } cases[] = {
        {ForceMode::Force, 2, {10, 0}, {0.1f, 0}},
        {ForceMode::Force, 0.5f, {0, 400}, {0, 16}},  // a jump force of 400
        {ForceMode::Impulse, 2, {4, -2}, {2, -1}},
    };
    for (const Case& c : cases) {
        auto& g = box("body", {0, 0});
        auto& rb = g.addComponent<Rigidbody2D>();
        rb.setGravityScale(0);
        rb.setMass(c.mass);
        rb.setVelocity({1, 1});
        rb.addForce(c.push, c.mode);
        steps(1);
        EXPECT_NEAR(rb.velocity().x, 1 + c.dv.x, 1e-4);
        EXPECT_NEAR(rb.velocity().y, 1 + c.dv.y, 1e-4);
        steps(1);  // the force does not carry into the next step
        EXPECT_NEAR(rb.velocity().x, 1 + c.dv.x, 1e-4);
        EXPECT_NEAR(rb.velocity().y, 1 + c.dv.y, 1e-4);
        scene->destroy(g);
        steps(1);
    }
}

TEST_F(DynamicsTest, FallingBodyLandsOnStaticFloorWithOneCollisionEnter) {
    auto& floor = box("floor", {0, 0}, {10, 1});
    auto& floorLog = floor.addComponent<ContactLog>();
    auto& crate = box("crate", {0, 3});
    crate.addComponent<Rigidbody2D>();
    auto& log = crate.addComponent<ContactLog>();
    steps(150);
    EXPECT_EQ(log.events, (std::vector<std::string>{"hit:floor"}));
    EXPECT_EQ(floorLog.events, (std::vector<std::string>{"hit:crate"}));
    // Resting on top: floor top 0.5 plus half the crate, within Box2D's contact slop.
    EXPECT_NEAR(crate.transform().position().y, 1.0f, 0.02f);
    EXPECT_NEAR(crate.getComponent<Rigidbody2D>()->velocity().y, 0.0f, 0.05f);

    // Moving the floor away by its transform lets the crate fall again, with an exit.
    floor.transform().localPosition = {0, -20, 0};
    steps(5);
    EXPECT_EQ(log.events.back(), "unhit:floor");
    EXPECT_LT(crate.transform().position().y, 1.0f);
}

// A shape with no friction slides on a floor that has the default; the default grips.
TEST_F(DynamicsTest, FrictionOfEitherShapeDecidesTheSlide) {
    box("floor", {0, 0}, {100, 1});
    float slid[2];
    for (int i = 0; i < 2; ++i) {
        auto& crate = box(i ? "slider" : "gripper", {0, 1.0f});
        auto& rb = crate.addComponent<Rigidbody2D>();
        if (i) crate.getComponent<BoxCollider2D>()->setFriction(0);
        steps(10);
        rb.setVelocity({3, 0});
        steps(25);
        slid[i] = rb.velocity().x;
        scene->destroy(crate);
        steps(1);
    }
    EXPECT_LT(slid[0], 2.0f) << "the default friction slows it";
    EXPECT_NEAR(slid[1], 3.0f, 1e-3) << "no friction, no loss";
}

// Kinematic bodies move by velocity, ignore gravity, and write their position back; switched to
// dynamic at run time they fall. Gravity scale and frozen rotation hold on dynamic bodies.
TEST_F(DynamicsTest, KinematicFlagAtRunTimeAndVelocityDrivenMotion) {
    auto& parent = scene->createObject("Canvas");
    parent.transform().localPosition = {5, 0, 0};
    parent.transform().localScale = {0.5f, 0.5f, 1};
    auto& drone = box("drone", {0, 0});
    drone.setParent(&parent, false);
    auto& rb = drone.addComponent<Rigidbody2D>();
    rb.setKinematic(true);
    rb.setVelocity({0, 1.5f});
    steps(50);  // one second
    EXPECT_NEAR(drone.transform().position().y, 1.5f, 1e-3);
    EXPECT_NEAR(drone.transform().position().x, 5.0f, 1e-5);
    EXPECT_NEAR(drone.transform().localPosition.y, 3.0f, 1e-3) << "local space of the parent";

    rb.setKinematic(false);
    rb.setVelocity({0, 0});
    steps(50);
    // Free fall for a second under -9.81 with Box2D's semi-implicit Euler.
    EXPECT_NEAR(drone.transform().position().y, 1.5f - 9.81f * 1.02f / 2, 0.05f);

    auto& floaty = box("floaty", {-5, 0});
    auto& frb = floaty.addComponent<Rigidbody2D>();
    frb.setGravityScale(0);
    frb.setFreezeRotation(true);
    frb.setAngularVelocity(90);
    frb.addForce({0, 0});
    steps(50);
    EXPECT_EQ(floaty.transform().position().y, 0.0f);
    EXPECT_EQ(floaty.transform().localRotationZ, 0.0f);

    frb.setFreezeRotation(false);
    frb.setAngularVelocity(90);
    steps(50);
    EXPECT_NEAR(floaty.transform().localRotationZ, 90.0f, 0.1f);
}

// A short simulation of stacked, rotated and bouncing shapes hashed by the bits of every
// position and angle: the same inputs give the same world, build after build.
TEST_F(DynamicsTest, SimulationIsDeterministicGoldenHash) {
    auto run = [&]() {
        TearDown();
        SetUp();
        box("floor", {0, -4}, {20, 1});
        auto& wall = box("wall", {6, 0}, {1, 10});
        wall.transform().localRotationZ = 10;
        std::vector<GameObject*> bodies;
        for (int i = 0; i < 12; ++i) {
            GameObject* g;
            if (i % 3 == 2) {
                g = &scene->createObject("ball" + std::to_string(i));
                g->transform().localPosition = {-3.0f + 0.7f * i, float(i % 4)};
                g->addComponent<CircleCollider2D>().radius = 0.3f + 0.05f * i;
            } else {
                g = &box("crate" + std::to_string(i), {-3.0f + 0.6f * i, 1.0f + i * 0.8f},
                         {0.5f + 0.1f * i, 0.6f});
                g->transform().localRotationZ = 7.0f * i;
            }
            auto& rb = g->addComponent<Rigidbody2D>();
            rb.setMass(0.5f + 0.25f * i);
            rb.setVelocity({float(i % 5) - 2, 0});
            bodies.push_back(g);
        }
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](float f) {
            uint32_t bits = std::bit_cast<uint32_t>(f);
            for (int k = 0; k < 4; ++k) {
                h ^= (bits >> (8 * k)) & 0xFF;
                h *= 1099511628211ull;
            }
        };
        for (int s = 0; s < 150; ++s) {
            if (s == 40) bodies[3]->getComponent<Rigidbody2D>()->addForce({0, 300});
            steps(1);
        }
        for (GameObject* g : bodies) {
            mix(g->transform().position().x);
            mix(g->transform().position().y);
            mix(g->transform().localRotationZ);
        }
        return h;
    };
    uint64_t first = run();
    EXPECT_EQ(run(), first);
    EXPECT_EQ(first, 0x7bea1f0443e29055ull) << std::hex << first;
}

}  // namespace
