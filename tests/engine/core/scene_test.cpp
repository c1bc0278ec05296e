/*
 * Tests the scene layer at two levels. Some tests build a Scene directly and check lookups,
 * transforms, templates and destruction without running a frame. The others register builders with
 * SceneManager, load by name and step a FrameRunner, because start calls, delayed destruction,
 * scene switches, background builds and fixed steps happen as frames run. The last part checks
 * that the clock a new scene sees does not carry over the time spent in the old one.
 */
#include <gtest/gtest.h>

#include "engine/core/frame.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"

using namespace engine;

namespace {

// Appends "name:event" to a vector owned by the test. That vector must outlive the scene, since
// onDestroy writes to it as well.
struct Recorder : Component {
    std::vector<std::string>* log;
    explicit Recorder(std::vector<std::string>* l) : log(l) {}
    void awake() override { log->push_back(gameObject().name + ":awake"); }
    void onEnable() override { log->push_back(gameObject().name + ":enable"); }
    void start() override { log->push_back(gameObject().name + ":start"); }
    void onDisable() override { log->push_back(gameObject().name + ":disable"); }
    void onDestroy() override { log->push_back(gameObject().name + ":destroy"); }
};

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override { Time::resetAll(); }
    void TearDown() override { SceneManager::shutdown(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runner.run(1.0 / 60);
    }
    FrameRunner runner;
};

TEST_F(SceneTest, LookupByNameTagPathAndChildIndex) {
    Scene s("t");
    auto& root = s.createObject("Canvas");
    root.tag = "Canvas";
    auto& a = s.createObject("card", &root);
    auto& b = s.createObject("card", &root);
    auto& c = s.createObject("label", &b);
    a.tag = b.tag = "kart";
    EXPECT_EQ(s.find("card"), &a);
    // The first "card" has no "label" child, so a lookup that settled on the first name match
    // would return nothing.
    EXPECT_EQ(s.find("Canvas/card/label"), &c);  // tries every "card" on the way
    EXPECT_EQ(root.findChild("card"), &a);
    EXPECT_EQ(b.findChild("label"), &c);
    EXPECT_EQ(root.child(1), &b);
    EXPECT_EQ(root.child(2), nullptr);
    EXPECT_EQ(s.findAll("card").size(), 2u);
    EXPECT_EQ(s.findWithTag("Canvas"), &root);
    EXPECT_EQ(s.findAllWithTag("kart"), (std::vector<GameObject*>{&a, &b}));
    a.hide();
    EXPECT_EQ(s.find("card"), &b);  // inactive objects are not found by name
    EXPECT_EQ(s.find("Canvas/card/label"), &c);
    EXPECT_EQ(s.findAllWithTag("kart").size(), 1u);
    EXPECT_EQ(root.findChild("card"), &a);  // a child lookup still sees hidden parts
    // Moving b to the front reorders the children of Canvas, so child(0), which was a, is now b.
    b.setSiblingIndex(0);
    EXPECT_EQ(root.child(0), &b);
    EXPECT_EQ(b.siblingIndex(), 0);
}

TEST_F(SceneTest, WorldTransformsFollowTheHierarchy) {
    Scene s("t");
    auto& p = s.createObject("p");
    p.transform().localPosition = {10, 0, 0};
    p.transform().localScale = {2, 2, 1};
    p.transform().localRotationZ = 90;
    auto& ch = s.createObject("c", &p);
    ch.transform().localPosition = {1, 0, 5};
    // The parent applies scale, then rotation, then position: (1, 0, 5) scales to (2, 0, 5), turns
    // by 90 degrees to (0, 2, 5) and moves to (10, 2, 5).
    Vec3 w = ch.transform().position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    EXPECT_NEAR(w.z, 5, 1e-4);
    // The same steps in reverse: (10, 4) minus the parent's (10, 0) is (0, 4), turned back it is
    // (4, 0), and halved it is (2, 0).
    ch.transform().setPosition({10, 4, 0});
    EXPECT_NEAR(ch.transform().localPosition.x, 2, 1e-4);
    EXPECT_NEAR(ch.transform().localPosition.y, 0, 1e-4);
    // Re-parenting keeps the world position by default.
    ch.setParent(nullptr);
    EXPECT_NEAR(ch.transform().position().x, 10, 1e-4);
    EXPECT_NEAR(ch.transform().position().y, 4, 1e-4);
}

TEST_F(SceneTest, LifecycleOrderAndActivation) {
    std::vector<std::string> log;
    SceneManager::registerScene("life", [&](Scene& s) {
        auto& a = s.createObject("a");
        a.addComponent<Recorder>(&log);
        auto& hidden = s.createObject("h");
        // Deactivated before the component is added, so the Recorder gets no awake until the
        // object is first shown.
        hidden.setActive(false);
        hidden.addComponent<Recorder>(&log);
    });
    ASSERT_TRUE(SceneManager::loadImmediately("life"));
    EXPECT_EQ(log, (std::vector<std::string>{"a:awake", "a:enable"}));
    frames(1);
    EXPECT_EQ(log.back(), "a:start");
    log.clear();
    SceneManager::active()->find("a")->hide();
    // onDisable runs inside hide(), without waiting for a frame.
    EXPECT_EQ(log, (std::vector<std::string>{"a:disable"}));
    log.clear();
    // find() skips inactive objects, so the hidden one is reached by its position among the roots.
    auto* h = SceneManager::active()->roots()[1];
    h->show();
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"h:awake", "h:enable", "h:start"}));
    log.clear();
    // Shut down here rather than in TearDown, while the vector the recorders write to still
    // exists. The first object was already hidden, so it gets no second disable; the other is
    // disabled and then destroyed.
    SceneManager::shutdown();
    EXPECT_EQ(log, (std::vector<std::string>{"a:destroy", "h:disable", "h:destroy"}));
}

TEST_F(SceneTest, DelayedDestroyCountsGameTime) {
    SceneManager::registerScene("d", [](Scene& s) { s.createObject("fx"); });
    SceneManager::loadImmediately("d");
    Scene& s = *SceneManager::active();
    Handle<GameObject> fx = s.find("fx");
    s.destroy(*fx, 3.0);
    // Two of the three seconds pass here. The five frozen seconds add nothing, and 61 more frames
    // bring game time to just over three seconds.
    frames(60 * 2);
    ASSERT_TRUE(fx);
    Time::setTimeScale(0);  // frozen time never reaches the delay
    frames(60 * 5);
    EXPECT_TRUE(fx);
    Time::setTimeScale(1);
    frames(61);
    EXPECT_FALSE(fx);
    EXPECT_EQ(s.objectCount(), 0u);
}

TEST_F(SceneTest, InstantiateFromTemplateAtWorldPositionUnderParent) {
    Scene s("t");
    auto& parent = s.createObject("spawn");
    parent.transform().localPosition = {5, 5, 0};
    Template drone = [](Scene& sc) -> GameObject& {
        auto& body = sc.createObject("hedef1");
        sc.createObject("body", &body);
        return body;
    };
    // The position is given in world space: (6, 7) under a parent at (5, 5) becomes the local
    // position (1, 2).
    GameObject& d = s.instantiate(drone, {6, 7, 0}, 0, &parent);
    EXPECT_EQ(d.parent(), &parent);
    EXPECT_NEAR(d.transform().localPosition.x, 1, 1e-5);
    EXPECT_NEAR(d.transform().localPosition.y, 2, 1e-5);
    EXPECT_EQ(d.childCount(), 1u);
}

TEST_F(SceneTest, DestroyedObjectsDisappearFromLookupsAndHandles) {
    Scene s("t");
    auto& a = s.createObject("a");
    auto& b = s.createObject("b", &a);
    Handle<GameObject> hb = &b;
    // Destroying the parent takes the child with it. Handles and lookups treat both as gone right
    // away, while flushDestroyed is what empties the scene's own lists.
    s.destroy(a);
    EXPECT_FALSE(hb);  // at once, though the memory lives until the frame ends
    EXPECT_EQ(s.find("b"), nullptr);
    s.flushDestroyed();
    EXPECT_EQ(s.objectCount(), 0u);
    EXPECT_TRUE(s.roots().empty());
}

TEST_F(SceneTest, LoadSwitchesAtTheEndOfTheFrameAndUnknownNamesKeepTheScene) {
    static int survivor = 0;  // class-level state survives a switch
    SceneManager::registerScene("one", [](Scene& s) { s.createObject("first"); });
    SceneManager::registerScene("two", [](Scene& s) { s.createObject("second"); });
    SceneManager::loadImmediately("one");
    survivor = 7;
    // A true result means the switch is accepted, not done: the old scene stays active until the
    // frame ends. An unknown name returns false and requests nothing.
    EXPECT_TRUE(SceneManager::load("two"));
    EXPECT_EQ(SceneManager::activeName(), "one");
    frames(1);
    EXPECT_EQ(SceneManager::activeName(), "two");
    EXPECT_NE(SceneManager::active()->find("second"), nullptr);
    EXPECT_EQ(survivor, 7);
    EXPECT_FALSE(SceneManager::load("nope"));
    frames(1);
    EXPECT_EQ(SceneManager::activeName(), "two");
}

TEST_F(SceneTest, AsyncLoadReportsProgressAndSwitchesByItself) {
    SceneManager::registerScene("base", [](Scene& s) { s.createObject("x"); });
    SceneManager::registerScene(
        "big", std::vector<SceneBuilder>{
                   [](Scene& s) { s.createObject("p1"); }, [](Scene& s) { s.createObject("p2"); },
                   [](Scene& s) { s.createObject("p3"); }, [](Scene& s) { s.createObject("p4"); }});
    SceneManager::loadImmediately("base");
    auto op = SceneManager::loadAsync("big");
    ASSERT_TRUE(op);
    std::vector<float> seen;
    // One builder runs per frame, so progress rises by a quarter each time. The fourth frame also
    // makes the switch, which ends the loop after four readings; the bound of 10 stops a load that
    // never finishes.
    for (int i = 0; i < 10 && SceneManager::activeName() == "base"; ++i) {
        frames(1);
        seen.push_back(op->progress());
    }
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::activeName(), "big");
    EXPECT_EQ(SceneManager::active()->objectCount(), 4u);
    EXPECT_EQ(SceneManager::loadAsync("missing"), nullptr);
}

TEST_F(SceneTest, LongFramesRunAtMostFiveFixedSteps) {
    struct Counter : Component {
        int n = 0;
        void fixedUpdate() override { ++n; }
    };
    SceneManager::registerScene("f", [](Scene& s) { s.createObject("c").addComponent<Counter>(); });
    SceneManager::loadImmediately("f");
    auto* c = SceneManager::active()->find("c")->getComponent<Counter>();
    runner.run(0.0);  // start
    // One second would need 50 fixed steps, as the loop below shows with 100 frames of 0.01 s, but
    // a single frame is cut off at 5.
    runner.run(1.0);
    EXPECT_EQ(runner.lastFixedSteps(), 5);
    c->n = 0;
    for (int i = 0; i < 100; ++i) runner.run(0.01);
    // Exactly 50 also proves that the steps cut from the long frame are dropped, not caught up
    // later.
    EXPECT_EQ(c->n, 50);
    Time::setTimeScale(0);
    runner.run(1.0);
    EXPECT_EQ(runner.lastFixedSteps(), 0);
    Time::setTimeScale(1);
}

}  // namespace

namespace {

// Starts a one-second wait from awake, at the moment the scene is taking over. The results are
// static so that the test can read them without finding the component; firedAt stays at -1 until
// the wait ends.
struct WaitsFromAwake : Behaviour {
    static inline int awakened = 0;
    static inline double firedAt = -1;
    void awake() override {
        ++awakened;
        startCoroutine(run());
    }
    Task run() {
        co_await wait(1.0);
        firedAt = Time::time();
    }
};

class SwitchClockTest : public ::testing::Test {
  protected:
    void TearDown() override { SceneManager::shutdown(); }
    FrameRunner runner;
    void frames(int n) {
        for (int i = 0; i < n; ++i) runner.run(1.0 / 60);
    }
};

TEST_F(SwitchClockTest, AWaitStartedDuringTheBuildCountsFromTheNewScenesStart) {
    Time::resetAll();
    SceneManager::registerScene("old", [](Scene& s) { s.createObject("o"); });
    SceneManager::registerScene(
        "new", [](Scene& s) { s.createObject("w").addComponent<WaitsFromAwake>(); });
    SceneManager::registerScene(
        "newSteps", std::vector<SceneBuilder>{
                        [](Scene& s) { s.createObject("a"); },
                        [](Scene& s) { s.createObject("w").addComponent<WaitsFromAwake>(); }});
    // Both ways of loading must agree: the direct load builds the scene in one go, the async one
    // spreads its two builders over two frames.
    for (bool async : {false, true}) {
        WaitsFromAwake::awakened = 0;
        WaitsFromAwake::firedAt = -1;
        SceneManager::loadImmediately("old");
        frames(300);  // five seconds into the old scene
        if (async) {
            SceneManager::loadAsync("newSteps");
            frames(1);  // the first step, built in the background
            EXPECT_EQ(WaitsFromAwake::awakened, 0) << "a background build wakes nothing";
        } else {
            SceneManager::load("new");
        }
        // This frame ends with the switch in both cases; the async load builds its second step
        // first. The component is awakened once, as the scene becomes active.
        frames(1);
        ASSERT_EQ(SceneManager::activeName(), async ? "newSteps" : "new");
        EXPECT_EQ(WaitsFromAwake::awakened, 1);
        // 50 frames are about 0.83 s, too soon for the wait. Another 15 make about 1.08 s, so it
        // must have fired by then, and at time 1.0 of the new scene rather than near 6.
        frames(50);
        EXPECT_LT(WaitsFromAwake::firedAt, 0) << "fired early (async=" << async << ")";
        frames(15);
        EXPECT_NEAR(WaitsFromAwake::firedAt, 1.0, 0.02) << "async=" << async;
    }
}

}  // namespace
