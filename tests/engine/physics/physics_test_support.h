/*
 * Gives physics tests a fresh scene, a way to advance it in fixed steps, and a log of contact
 * callbacks to compare against. SetUp loads an empty scene and fills the scene and world pointers
 * that box and the tests rely on. The frames run by steps are where callbacks append to a
 * ContactLog, in arrival order, so tests can check sequence as well as number.
 */
#pragma once
// A running scene stepped one physics step per frame, and a component that records what the
// physics world tells its object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/frame.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/ui/rect_transform.h"

namespace engine::test {

struct ContactLog : Component {
    std::vector<std::string> events;  // "enter:other", "stay:other", ...
    void onTriggerEnter(Collider& o) override { events.push_back("enter:" + o.gameObject().name); }
    void onTriggerStay(Collider& o) override { events.push_back("stay:" + o.gameObject().name); }
    void onTriggerExit(Collider& o) override { events.push_back("exit:" + o.gameObject().name); }
    void onCollisionEnter(Collider& o) override { events.push_back("hit:" + o.gameObject().name); }
    void onCollisionExit(Collider& o) override { events.push_back("unhit:" + o.gameObject().name); }
    // Matches the whole string: after enter:a, stay:a, stay:a, asking for stay:a gives 2, and a
    // string that was never logged gives 0.
    int count(const std::string& e) const {
        int n = 0;
        for (auto& x : events) n += x == e;
        return n;
    }
};

class PhysicsSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Time::resetAll();
        SceneManager::registerScene("physics-test", [](Scene&) {});
        SceneManager::loadImmediately("physics-test");
        scene = SceneManager::active();
        world = &scene->service<PhysicsWorld>();
    }
    // A test may call this and then SetUp to start over midway; scene and world keep their old
    // values in between, so use neither until SetUp has run.
    void TearDown() override {
        Time::setTimeScale(1);
        SceneManager::shutdown();
    }
    /// Frames of exactly one physics step each.
    void steps(int n) {
        for (int i = 0; i < n; ++i) runner.run(Time::fixedDeltaTime());
    }
    GameObject& box(const std::string& name, Vec2 pos, Vec2 size = {1, 1}, bool trigger = false) {
        auto& g = scene->createObject(name);
        g.transform().localPosition = pos;
        auto& c = g.addComponent<BoxCollider2D>();
        c.size = size;
        c.setTrigger(trigger);
        return g;
    }

    Scene* scene = nullptr;
    PhysicsWorld* world = nullptr;
    FrameRunner runner;
};

}  // namespace engine::test
