/*
 * Checks that screen taps are routed to the right scene object through its collider. The fixture
 * fixes the screen size so that world points map to known pixels, and tap plays a press and a
 * release through the input and event systems. Handlers on the tapped objects append to one shared
 * log, whose order is compared at the end.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/event_system.h"
#include "tests/engine/physics/physics_test_support.h"

using namespace engine;
using namespace engine::test;

namespace {

// Holds a borrowed pointer, so the vector must outlive the component; sharing one vector keeps the
// order of events across objects.
struct TapLog : Component {
    std::vector<std::string>* log;
    explicit TapLog(std::vector<std::string>* l) : log(l) {}
    bool wantsPointer() const override { return true; }
    void onPointerDown(const PointerEvent&) override {
        log->push_back("down:" + gameObject().name);
    }
    void onPointerClick(const PointerEvent&) override {
        log->push_back("click:" + gameObject().name);
    }
};

class TapTest : public PhysicsSceneTest {
  protected:
    void SetUp() override {
        Screen::setSize(1920, 1080);  // 108 px per world unit, origin at the centre
        Input::reset();
        PhysicsSceneTest::SetUp();
    }
    void TearDown() override {
        PhysicsSceneTest::TearDown();
        Input::reset();
        Screen::setSize(1280, 720);
    }
    // The parameter hides the fixture's world pointer inside this method. Pixel y grows downward,
    // hence the minus: {-3, 0.2} becomes {636, 518.4}.
    void tap(Vec2 world) {
        Vec2 px{960 + world.x * 108, 540 - world.y * 108};
        // Press and release go in separate frames, with the event system processing each one.
        for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
            FrameHooks hooks;
            hooks.input = [&](Scene& s) {
                Input::beginFrame();
                Input::injectPointer(0, phase, px);
                s.service<EventSystem>().process();
            };
            runner.run(1.0 / 60, hooks);
        }
    }
    std::vector<std::string> log;
};

// Taps on scene objects with colliders reach their handlers: the front-most taker wins, a
// collider whose chain takes nothing does not block what is behind it.
TEST_F(TapTest, TapsReachTheFrontMostColliderThatTakesThem) {
    // Lies under all the taps but has no TapLog, so the tap at x = -6 must log nothing.
    box("background", {0, 0}, {20, 10}, true);
    auto& door = scene->createObject("door");
    door.transform().localPosition = {2, 0, 0};
    door.addComponent<CircleCollider2D>().radius = 1;
    door.addComponent<TapLog>(&log);
    auto& sign = box("sign", {2.5f, 0}, {1, 1});
    sign.addComponent<SpriteRenderer>().sortingOrder = 5;
    sign.addComponent<TapLog>(&log);
    auto& handle = scene->createObject("handle");
    handle.transform().localPosition = {-3, 0, 0};
    handle.addComponent<TapLog>(&log);
    // The shape is on a child; the taker is up its parent chain.
    scene->createObject("knob", &handle).addComponent<BoxCollider2D>().size = Vec2{1, 1};

    // The door's circle spans x from 1 to 3 and the sign from 2 to 3, so 1.5 hits only the door
    // while 2.5 hits both.
    tap({1.5f, 0});
    tap({2.5f, 0});
    tap({-3, 0.2f});
    tap({-6, 0});
    // With the sign hidden, the same point must now reach the door behind it.
    sign.hide();
    tap({2.5f, 0});
    EXPECT_EQ(log,
              (std::vector<std::string>{"down:door", "click:door", "down:sign", "click:sign",
                                        "down:handle", "click:handle", "down:door", "click:door"}));
}

}  // namespace
