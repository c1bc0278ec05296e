#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/canvas.h"
#include "tests/engine/physics/physics_test_support.h"

using namespace engine;
using namespace engine::test;

namespace {

enum class Kind { ColliderOnly, Static, Kinematic, Dynamic };
const char* kindName(Kind k) {
    switch (k) {
        case Kind::ColliderOnly:
            return "collider-only";
        case Kind::Static:
            return "static";
        case Kind::Kinematic:
            return "kinematic";
        case Kind::Dynamic:
            return "dynamic";
    }
    return "?";
}

class TriggerTest : public PhysicsSceneTest {};

// A trigger sweeps across a solid box: every pair of body kinds must report one enter, stays
// while they overlap and one exit, on both objects. Box2D alone reports nothing for the pairs
// without a dynamic body, so this is the case that matters.
TEST_F(TriggerTest, EnterStayExitForEveryBodyKindPair) {
    const Kind kinds[] = {Kind::ColliderOnly, Kind::Static, Kind::Kinematic, Kind::Dynamic};
    struct Lane {
        Kind a, b;
        GameObject* mover;
        ContactLog* moverLog;
        ContactLog* targetLog;
    };
    std::vector<Lane> lanes;
    auto addBody = [](GameObject& g, Kind k) -> Rigidbody2D* {
        if (k == Kind::ColliderOnly) return nullptr;
        auto& rb = g.addComponent<Rigidbody2D>();
        rb.setBodyType(k == Kind::Static      ? BodyType::Static
                       : k == Kind::Kinematic ? BodyType::Kinematic
                                              : BodyType::Dynamic);
        rb.setGravityScale(0);
        return &rb;
    };
    float y = 0;
    for (Kind a : kinds)
        for (Kind b : kinds) {
            std::string tag = std::to_string(lanes.size());
            auto& mover = box("mover" + tag, {-3, y}, {1, 1}, true);
            auto& target = box("target" + tag, {0, y}, {1, 1}, false);
            Rigidbody2D* rb = addBody(mover, a);
            addBody(target, b);
            // Velocity moves kinematic and dynamic bodies; the others are carried by hand.
            if (rb && a != Kind::Static) rb->setVelocity({5, 0});
            lanes.push_back({a, b, &mover, &mover.addComponent<ContactLog>(),
                             &target.addComponent<ContactLog>()});
            y += 10;
        }
    for (int i = 0; i < 60; ++i) {
        for (auto& l : lanes)
            if (l.a == Kind::ColliderOnly || l.a == Kind::Static)
                l.mover->transform().localPosition.x += 0.1f;
        steps(1);
    }
    for (size_t i = 0; i < lanes.size(); ++i) {
        const Lane& l = lanes[i];
        SCOPED_TRACE(std::string(kindName(l.a)) + " trigger vs " + kindName(l.b));
        std::string t = "target" + std::to_string(i), m = "mover" + std::to_string(i);
        EXPECT_NEAR(l.mover->transform().position().x, 3.0f, 0.01f);
        for (auto [log, other] : {std::pair{l.moverLog, t}, std::pair{l.targetLog, m}}) {
            ASSERT_GE(log->events.size(), 3u);
            EXPECT_EQ(log->events.front(), "enter:" + other);
            EXPECT_EQ(log->events.back(), "exit:" + other);
            EXPECT_EQ(log->count("enter:" + other), 1);
            EXPECT_EQ(log->count("exit:" + other), 1);
            // About 2 units of overlap at 0.1 per step.
            EXPECT_NEAR(log->count("stay:" + other), 19, 2);
        }
    }
}

// Two ways to switch a pair off: ignoring the two colliders, or the layer matrix. Both end an
// overlap in progress with one exit and keep the pair quiet, and a solid pair passes through.
TEST_F(TriggerTest, IgnoredPairsAndLayerMatrixSwitchContactOff) {
    for (bool byLayer : {false, true}) {
        SCOPED_TRACE(byLayer ? "layer matrix" : "ignoreCollision");
        TearDown();
        SetUp();
        auto& card = box("card", {0, 0}, {1, 1}, true);
        auto& other = box("other", {0.5f, 0}, {1, 1}, true);
        card.layer = 5;
        other.layer = 6;
        auto& log = card.addComponent<ContactLog>();
        auto& floor = box("floor", {20, 0}, {4, 1});
        auto& faller = box("faller", {20, 2});
        faller.addComponent<Rigidbody2D>();
        floor.layer = 7;
        faller.layer = 8;
        steps(2);
        ASSERT_EQ(log.count("enter:other"), 1);

        if (byLayer) {
            world->setLayerCollision(5, 6, false);
            world->setLayerCollision(7, 8, false);
        } else {
            world->ignoreCollision(*card.getComponent<Collider>(), *other.getComponent<Collider>());
            world->ignoreCollision(*floor.getComponent<Collider>(),
                                   *faller.getComponent<Collider>());
        }
        steps(1);
        EXPECT_EQ(log.events.back(), "exit:other");
        // An ignored pair stays ignored across hide and show.
        other.hide();
        other.show();
        size_t before = log.events.size();
        steps(60);
        EXPECT_EQ(log.events.size(), before);
        EXPECT_LT(faller.transform().position().y, -3.0f) << "fell through the floor";
        EXPECT_EQ(world->overlapCircleAll({0.5f, 0}, 0.1f).size(), 2u)
            << "queries still see both shapes";

        if (byLayer)
            world->setLayerCollision(5, 6, true);
        else
            world->ignoreCollision(*card.getComponent<Collider>(), *other.getComponent<Collider>(),
                                   false);
        steps(1);
        EXPECT_EQ(log.events.back(), "enter:other");
    }
}

// Destroying, hiding or switching off one side ends its overlaps with exit events to the other.
TEST_F(TriggerTest, RemovingOneSideEndsTheOverlapWithAnExit) {
    enum class How { Destroy, Hide, HideParent, DisableCollider, Unsimulate };
    for (How how :
         {How::Destroy, How::Hide, How::HideParent, How::DisableCollider, How::Unsimulate}) {
        SCOPED_TRACE(int(how));
        TearDown();
        SetUp();
        auto& parent = scene->createObject("parent");
        auto& drone = box("drone", {0, 0}, {1, 1}, true);
        drone.setParent(&parent);
        auto& rb = drone.addComponent<Rigidbody2D>();
        rb.setKinematic(true);
        auto& droneLog = drone.addComponent<ContactLog>();
        auto& escape = box("tetikDelete", {0.5f, 0}, {1, 1}, true);
        auto& log = escape.addComponent<ContactLog>();
        auto& floor = box("floor", {0, -0.9f}, {4, 1});  // a second overlap, with a solid shape
        floor.addComponent<Rigidbody2D>().setKinematic(true);
        auto& floorLog = floor.addComponent<ContactLog>();
        steps(2);
        ASSERT_EQ(log.count("enter:drone"), 1);
        ASSERT_EQ(floorLog.count("enter:drone"), 1);

        switch (how) {
            case How::Destroy:
                scene->destroy(drone);
                break;
            case How::Hide:
                drone.hide();
                break;
            case How::HideParent:
                parent.hide();
                break;
            case How::DisableCollider:
                drone.getComponent<Collider>()->setEnabled(false);
                break;
            case How::Unsimulate:
                rb.setSimulated(false);
                break;
        }
        size_t droneEvents = droneLog.events.size();
        steps(3);
        EXPECT_EQ(log.count("exit:drone"), 1);
        auto exitAt = std::find(log.events.begin(), log.events.end(), "exit:drone");
        EXPECT_EQ(std::count(exitAt, log.events.end(), "stay:drone"), 0)
            << "no stay after the exit";
        EXPECT_EQ(floorLog.count("exit:drone"), 1);
        EXPECT_EQ(world->triggerPairCount(), 1u) << "only escape/floor is left";
        // A hidden object hears nothing more (a destroyed one is gone, log and all).
        if (how == How::Hide || how == How::HideParent) {
            EXPECT_EQ(droneLog.events.size(), droneEvents);
        }
    }
}

// UI cards: RectTransform-sized boxes under a Canvas, no rigidbodies at all. A dragged word card
// must meet a picture card's trigger.
TEST_F(TriggerTest, DraggedUiCardMeetsUiCardSizedByItsRect) {
    auto& canvas = createCanvas(*scene, "Canvas").gameObject();
    steps(1);  // the layout pass fits the canvas to the camera view
    ASSERT_NEAR(canvas.transform().localScale.x, 10.0f / 1080, 1e-7);
    auto& word = createUiObject(*scene, "apple", &canvas, {220, 120});
    word.addComponent<BoxCollider2D>().setTrigger(true);
    auto& log = word.addComponent<ContactLog>();
    auto& picture = createUiObject(*scene, "apple", &canvas, {220, 120});
    picture.transform().localPosition = {600, 0, 0};
    RectTransform::of(picture).pivot = {0, 0};  // the rect now extends right and up of the pivot
    picture.addComponent<BoxCollider2D>().setTrigger(true);
    steps(1);

    const float k = 10.0f / 1080;
    Rect b = picture.getComponent<Collider>()->bounds();
    EXPECT_NEAR(b.x, 600 * k, 1e-3);
    EXPECT_NEAR(b.y, 0, 1e-3);
    EXPECT_NEAR(b.w, 220 * k, 1e-3);
    EXPECT_NEAR(b.h, 120 * k, 1e-3);

    // Drag in steps of 50 reference units: the word card's right edge reaches the picture's
    // left edge (600) when its centre passes 490.
    std::vector<float> enteredAt;
    for (float x = 0; x <= 1000; x += 50) {
        word.transform().localPosition.x = x;
        steps(1);
        if (!log.events.empty() && log.events.back() == "enter:apple") enteredAt.push_back(x);
    }
    ASSERT_EQ(enteredAt.size(), 1u);
    EXPECT_EQ(enteredAt[0], 500);
    EXPECT_EQ(log.events.back(), "exit:apple");
    EXPECT_EQ(log.count("exit:apple"), 1);

    // A resized rect resizes the shape at the next step.
    RectTransform::of(picture).setSize({300, 150});
    steps(1);
    EXPECT_NEAR(picture.getComponent<Collider>()->bounds().w, 300 * k, 1e-3);
}

// Box2D pads polygons with a skin; shapes must still meet where they are drawn.
TEST_F(TriggerTest, BoxesMeetAtTheirDrawnEdges) {
    auto& a = box("a", {0, 0}, {1, 1}, true);
    auto& log = a.addComponent<ContactLog>();
    auto& b = box("b", {1.015f, 0}, {1, 1});
    steps(2);
    EXPECT_TRUE(log.events.empty()) << "a gap of 0.015 units is a gap";
    EXPECT_NEAR(a.getComponent<Collider>()->bounds().w, 1.0f, 1e-5);
    b.transform().localPosition.x = 0.995f;
    steps(1);
    EXPECT_EQ(log.events, std::vector<std::string>{"enter:b"});
}

TEST_F(TriggerTest, ShapesFollowScaleRotationAndOffset) {
    struct Case {
        Vec2 scale;
        float rotation;
        Vec2 offset;
        Rect expected;  // world bounds of a 2 x 1 box at the origin
    } cases[] = {
        {{1, 1}, 0, {0, 0}, {-1, -0.5f, 2, 1}},  {{2, 3}, 0, {0, 0}, {-2, -1.5f, 4, 3}},
        {{1, 1}, 90, {0, 0}, {-0.5f, -1, 1, 2}}, {{1, 1}, 0, {1, 2}, {0, 1.5f, 2, 1}},
        {{2, 1}, 90, {1, 0}, {-0.5f, 0, 1, 4}},  // offset is scaled and turned with the object
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale.x << "x" << c.scale.y << " rot " << c.rotation);
        auto& g = box("shape", {0, 0}, {2, 1});
        g.transform().localScale = {c.scale.x, c.scale.y, 1};
        g.transform().localRotationZ = c.rotation;
        g.getComponent<Collider>()->offset = c.offset;
        world->syncTransforms();
        Rect b = g.getComponent<Collider>()->bounds();
        EXPECT_NEAR(b.x, c.expected.x, 1e-4);
        EXPECT_NEAR(b.y, c.expected.y, 1e-4);
        EXPECT_NEAR(b.w, c.expected.w, 1e-4);
        EXPECT_NEAR(b.h, c.expected.h, 1e-4);
        scene->destroy(g);
        scene->flushDestroyed();
    }
    auto& ball = scene->createObject("ball");
    ball.transform().localScale = {1, 3, 1};
    ball.addComponent<CircleCollider2D>().radius = 0.5f;
    world->syncTransforms();
    EXPECT_NEAR(ball.getComponent<Collider>()->bounds().w, 3.0f, 1e-4) << "the larger scale wins";
}

TEST_F(TriggerTest, OverlapCircleAllFiltersByLayerMaskAndTriggers) {
    auto& ground = box("ground", {0, -1}, {4, 1});
    ground.layer = 3;
    auto& ledge = box("ledge", {1, -0.4f}, {1, 1});
    ledge.layer = 5;
    auto& item = box("item", {-1, 0}, {0.5f, 0.5f}, true);
    item.layer = 5;
    auto& far = box("far", {10, 0});
    far.layer = 3;
    box("other", {0, 0}).layer = 0;
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->gameObject().name);
        return out;
    };
    using V = std::vector<std::string>;
    const LayerMask ground3 = 1u << 3, five = 1u << 5;
    EXPECT_EQ(names(world->overlapCircleAll({0, 0}, 1.0f, ground3 | five)),
              (V{"ground", "ledge", "item"}));
    EXPECT_EQ(names(world->overlapCircleAll({0, 0}, 1.0f, ground3 | five, false)),
              (V{"ground", "ledge"}));
    EXPECT_EQ(names(world->overlapCircleAll({0, 0}, 1.0f, five)), (V{"ledge", "item"}));
    EXPECT_EQ(names(world->overlapCircleAll({0, 0.8f}, 0.31f, ground3)), V{});
    // The probe sees a move made this frame, before any step.
    far.transform().localPosition = {0, 0.8f, 0};
    EXPECT_EQ(names(world->overlapCircleAll({0, 0.8f}, 0.31f, ground3)), V{"far"});
    ledge.hide();
    EXPECT_EQ(names(world->overlapCircleAll({0, 0}, 1.0f, five)), V{"item"});
}

}  // namespace

namespace {

// A static body left alone is not read again step after step, yet follows at once when its
// parent moves it.
TEST_F(TriggerTest, StillStaticBodyFollowsAParentThatMoves) {
    auto& holder = scene->createObject("holder");
    auto& card = scene->createObject("card", &holder);
    card.addComponent<BoxCollider2D>().size = Vec2{1, 1};
    auto& probe = scene->createObject("probe");
    probe.transform().localPosition = {5, 0, 0};
    probe.addComponent<BoxCollider2D>().setTrigger(true);
    probe.addComponent<Rigidbody2D>().setKinematic(true);
    auto& log = probe.addComponent<ContactLog>();
    steps(100);
    EXPECT_TRUE(log.events.empty());
    holder.transform().localPosition.x = 5;
    steps(1);
    EXPECT_NEAR(card.getComponent<Collider>()->bounds().center().x, 5, 1e-4);
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.front(), "enter:card");
}

}  // namespace
