// Physics per frame in the drone-quiz shape of scene: three kinematic drones rising through an
// escape trigger, and 40 static UI triggers (cards sized by their RectTransforms under a canvas
// scale). Beside it, the anchor: a bare Box2D world with the same bodies stepped alone (which
// reports no kinematic/static sensor contacts at all, so the difference is the price of our
// own trigger search, the transform sync and the events).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include "engine/core/frame.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/ui/rect_transform.h"

using namespace engine;

namespace {

struct Drone : Component {
    int escapes = 0;
    void fixedUpdate() override {
        // Back to the bottom once past the top, so the run never ends.
        if (transform().position().y > 6) transform().localPosition.y = -6;
    }
    void onTriggerEnter(Collider& other) override {
        if (other.gameObject().name == "tetikDelete") ++escapes;
    }
};

void buildDroneScene(Scene& s) {
    auto& canvas = s.createObject("Canvas");
    canvas.tag = "Canvas";
    canvas.transform().localScale = {10.0f / 1080, 10.0f / 1080, 1};
    for (int i = 0; i < 40; ++i) {
        auto& card = createUiObject(s, "card" + std::to_string(i), &canvas, {150, 100});
        card.transform().localPosition = {-800.0f + 200 * (i % 8), -400.0f + 200 * (i / 8), 0};
        card.addComponent<BoxCollider2D>().setTrigger(true);
    }
    auto& escape = s.createObject("tetikDelete");
    escape.transform().localPosition = {0, 5, 0};
    escape.addComponent<BoxCollider2D>().size = Vec2{20, 1};
    escape.getComponent<BoxCollider2D>()->setTrigger(true);
    for (int i = 0; i < 3; ++i) {
        auto& d = s.createObject("drone" + std::to_string(i));
        d.transform().localPosition = {-4.0f + 4 * i, -6.0f + 2 * i, 0};
        auto& box = d.addComponent<BoxCollider2D>();
        box.size = Vec2{1.2f, 1};
        box.setTrigger(true);
        auto& rb = d.addComponent<Rigidbody2D>();
        rb.setKinematic(true);
        rb.setVelocity({0, 1.5f});
        d.addComponent<Drone>();
    }
}

void BM_PhysicsFrameDroneScene(benchmark::State& state) {
    Time::resetAll();
    SceneManager::registerScene("benchDrones", buildDroneScene);
    SceneManager::loadImmediately("benchDrones");
    FrameRunner runner;
    for (int i = 0; i < 60; ++i) runner.run(1.0 / 60);  // warm: bodies made, pairs found
    for (auto _ : state) runner.run(1.0 / 60);
    auto* world = PhysicsWorld::find(*SceneManager::active());
    state.counters["bodies"] = double(world->bodyCount());
    state.counters["steps/frame"] = double(world->stepCount()) / double(state.iterations() + 60);
    SceneManager::shutdown();
}
BENCHMARK(BM_PhysicsFrameDroneScene);

// One physics step alone (sync, Box2D, write-back, trigger search, events).
void BM_PhysicsStepDroneScene(benchmark::State& state) {
    Time::resetAll();
    SceneManager::registerScene("benchDronesStep", buildDroneScene);
    SceneManager::loadImmediately("benchDronesStep");
    Scene& s = *SceneManager::active();
    auto& world = s.service<PhysicsWorld>();
    for (auto _ : state) s.fixedUpdate(Time::fixedDeltaTime());
    state.counters["pairs"] = double(world.triggerPairCount());
    SceneManager::shutdown();
}
BENCHMARK(BM_PhysicsStepDroneScene);

void BM_Box2DBareStepSameBodies(benchmark::State& state) {
    b2World world(b2Vec2(0, -9.81f));
    world.SetAllowSleeping(false);
    auto add = [&](b2BodyType type, float x, float y, float hw, float hh) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, y);
        b2Body* b = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(hw, hh);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.isSensor = true;
        b->CreateFixture(&fd);
        return b;
    };
    const float k = 10.0f / 1080;
    for (int i = 0; i < 40; ++i)
        add(b2_staticBody, (-800.0f + 200 * (i % 8)) * k, (-400.0f + 200 * (i / 8)) * k, 75 * k,
            50 * k);
    add(b2_staticBody, 0, 5, 10, 0.5f);
    std::vector<b2Body*> drones;
    for (int i = 0; i < 3; ++i) {
        b2Body* d = add(b2_kinematicBody, -4.0f + 4 * i, -6.0f + 2 * i, 0.6f, 0.5f);
        d->SetLinearVelocity(b2Vec2(0, 1.5f));
        drones.push_back(d);
    }
    for (auto _ : state) {
        world.Step(0.02f, 8, 3);
        for (b2Body* d : drones)
            if (d->GetPosition().y > 6) d->SetTransform(b2Vec2(d->GetPosition().x, -6), 0);
    }
}
BENCHMARK(BM_Box2DBareStepSameBodies);

}  // namespace
