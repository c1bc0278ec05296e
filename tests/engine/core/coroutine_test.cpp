/*
 * Exercises coroutines that belong to a Behaviour, stepping a FrameRunner at 1/60 s so that waits
 * can be counted in frames. Each test starts from a freshly loaded scene "c", starts tasks on the
 * Script component of "owner", runs frames and looks at what the tasks recorded. The cases cover
 * the two clocks, polling, nested tasks, and the ways a coroutine ends early: a destroyed or
 * hidden owner, a scene switch, an exception, or an explicit stop.
 */
#include <gtest/gtest.h>

#include "engine/core/frame.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"

using namespace engine;

namespace {

struct Script : Behaviour {
    std::vector<std::string> steps;
};

class CoroutineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Time::resetAll();
        SceneManager::registerScene(
            "c", [](Scene& s) { s.createObject("owner").addComponent<Script>(); });
        SceneManager::registerScene("other", [](Scene& s) { s.createObject("x"); });
        SceneManager::loadImmediately("c");
        // A raw pointer into the loaded scene: it dies with the owner or the scene, so a test that
        // reloads must look it up again.
        script = SceneManager::active()->find("owner")->getComponent<Script>();
    }
    void TearDown() override {
        // The time scale is static state, so a test that froze time would otherwise leave it
        // frozen.
        Time::setTimeScale(1);
        SceneManager::shutdown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runner.run(1.0 / 60);
    }
    Script* script = nullptr;
    FrameRunner runner;
};

Task steps(Script* s) {
    s->steps.push_back("begin");
    co_await wait(1.0);
    s->steps.push_back("after 1s");
    co_await waitRealtime(0.5);
    s->steps.push_back("after realtime");
    co_await nextFrame();
    s->steps.push_back("next frame");
}

TEST_F(CoroutineTest, WaitsCountGameTimeAndRunSynchronouslyToTheFirstWait) {
    script->startCoroutine(steps(script));
    EXPECT_EQ(script->steps, (std::vector<std::string>{"begin"}));
    // 59 frames are 59/60 s, just short of the 1 s wait; the 60th frame completes it. The 0.5 s
    // realtime wait that follows takes 30 frames.
    frames(59);
    EXPECT_EQ(script->steps.size(), 1u);
    frames(1);
    EXPECT_EQ(script->steps.back(), "after 1s");
    frames(30);
    EXPECT_EQ(script->steps.back(), "after realtime");
    frames(1);
    EXPECT_EQ(script->steps.back(), "next frame");
    EXPECT_EQ(script->runningCoroutines(), 0u);
}

TEST_F(CoroutineTest, TimeScaleZeroFreezesGameWaitsButNotRealtimeWaits) {
    int game = 0, real = 0;
    // The counter is passed as a parameter because a coroutine frame keeps its own copy of
    // parameters, while captures stay in the lambda object.
    auto g = [](int* n) -> Task {
        co_await wait(0.5);
        ++*n;
    };
    auto r = [](int* n) -> Task {
        co_await waitRealtime(0.5);
        ++*n;
    };
    script->startCoroutine(g(&game));
    script->startCoroutine(r(&real));
    Time::setTimeScale(0);
    // 120 frames are two real seconds, four times what the realtime wait needs, yet the game clock
    // has not moved.
    frames(120);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    Time::setTimeScale(1);
    frames(31);
    EXPECT_EQ(game, 1);
}

TEST_F(CoroutineTest, WaitUntilIsTestedOncePerLaterFrame) {
    int calls = 0;
    bool flag = false, done = false;
    auto t = [](int* calls, bool* flag, bool* done) -> Task {
        co_await waitUntil([=] {
            ++*calls;
            return *flag;
        });
        *done = true;
    };
    script->startCoroutine(t(&calls, &flag, &done));
    // Starting the coroutine does not test the condition; the first test comes with the next
    // frame, so three frames make three calls.
    EXPECT_EQ(calls, 0);
    frames(3);
    EXPECT_EQ(calls, 3);
    flag = true;
    frames(1);
    EXPECT_TRUE(done);
}

// Having isDone() is all a type needs to be awaited. The await has to watch the original object,
// since the test sets finished after the coroutine has begun waiting.
struct Pollable {
    bool finished = false;
    bool isDone() const { return finished; }
};

TEST_F(CoroutineTest, AwaitsAnythingWithIsDoneAndSubTasks) {
    Pollable req;
    std::vector<int> order;
    auto child = [](std::vector<int>* o) -> Task {
        o->push_back(2);
        co_await nextFrame();
        o->push_back(3);
    };
    auto parent = [child](std::vector<int>* o, Pollable* r) -> Task {
        o->push_back(1);
        co_await child(o);
        co_await *r;
        o->push_back(4);
    };
    script->startCoroutine(parent(&order, &req));
    // Enough frames for the child to finish and hand control back to the parent, which then stays
    // on the unfinished request, so 4 is missing.
    frames(3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    req.finished = true;
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(CoroutineTest, DestroyingTheOwnerOrSwitchingSceneDropsCoroutines) {
    // The frames hold a pointer to memory that dies with the owner: under ASan, a resume of a
    // stale coroutine would be caught.
    auto t = [](Script* s) -> Task {
        co_await wait(0.1);
        s->steps.push_back("ran");
    };
    script->startCoroutine(t(script));
    Handle<Script> h = script;
    SceneManager::active()->destroy(script->gameObject());
    frames(30);
    EXPECT_FALSE(h);
    EXPECT_EQ(SceneManager::active()->coroutines().count(), 0u);

    SceneManager::loadImmediately("c");
    script = SceneManager::active()->find("owner")->getComponent<Script>();
    script->startCoroutine(t(script));
    // The switch comes at the end of the first frame, before the 0.1 s wait is due; the remaining
    // frames would expose a coroutine that outlived its scene.
    SceneManager::load("other");
    frames(30);
    EXPECT_EQ(SceneManager::activeName(), "other");
}

TEST_F(CoroutineTest, HidingTheOwnerStopsCoroutinesButNotDelayedCalls) {
    int invoked = 0, ran = 0;
    auto t = [](int* n) -> Task {
        co_await wait(0.2);
        ++*n;
    };
    script->startCoroutine(t(&ran));
    script->invoke([&] { ++invoked; }, 0.2);
    script->gameObject().hide();
    // Half a second, well past both 0.2 s delays, so a coroutine that was merely late would show
    // up here.
    frames(30);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(invoked, 1);
}

TEST_F(CoroutineTest, AnExceptionIsLoggedWithTheOwnerAndStopsOnlyThatCoroutine) {
    int other = 0;
    auto bad = []() -> Task {
        co_await nextFrame();
        throw std::runtime_error("boom");
    };
    auto good = [](int* n) -> Task {
        for (int i = 0; i < 3; ++i) {
            co_await nextFrame();
            ++*n;
        }
    };
    log::setStderrEnabled(false);
    log::startCapture();
    script->startCoroutine(bad());
    script->startCoroutine(good(&other));
    // The bad task throws on the first frame. The good one needs three frames and must still get
    // them.
    frames(4);
    auto lines = log::stopCapture();
    log::setStderrEnabled(true);
    EXPECT_EQ(other, 3);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[error] coroutine of owner failed: boom"), std::string::npos);
}

TEST_F(CoroutineTest, StopFromInsideItselfAndFromOutside) {
    int after = 0;
    auto self = [](Script* s, int* n) -> Task {
        co_await nextFrame();
        // The coroutine stops itself while it is executing, so it runs on to its next co_await and
        // is not resumed after that.
        s->stopAllCoroutines();
        co_await nextFrame();
        ++*n;
    };
    script->startCoroutine(self(script, &after));
    frames(5);
    EXPECT_EQ(after, 0);
    auto id = script->startCoroutine(self(script, &after));
    script->stopCoroutine(id);
    frames(5);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(script->runningCoroutines(), 0u);
}

}  // namespace
