/*
 * Drives Animator through its states with fixed 0.1 s frames and checks the poses its clips write
 * to objects. Most tests build a scene object, add states and transitions, then alternate between
 * setting triggers or bools and running frames, so the expected times are counts of tenths. The
 * track test calls advance() directly instead, and the easing curves are checked on their own.
 * Time and the scene manager are global, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/frame.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"

using namespace engine;

namespace {

class AnimatorTest : public ::testing::Test {
  protected:
    // The registered builder does nothing, so each test starts with an empty active scene and adds
    // its own objects.
    void SetUp() override {
        Time::resetAll();
        SceneManager::registerScene("anim-test", [](Scene&) {});
        SceneManager::loadImmediately("anim-test");
        scene = SceneManager::active();
    }
    // The time scale is global and one test sets it to 0. Restoring it here works even when a test
    // stops early on a failure.
    void TearDown() override {
        Time::setTimeScale(1);
        SceneManager::shutdown();
    }
    /// Frames of 0.1 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) runner.run(0.1);
    }
    /// A card with the usual pop in, pop out and a walk driven by a bool.
    Animator& card(GameObject& g) {
        // State order matters: hidden is added first and so becomes the default. Close leaves only
        // from idle, which lets a test hold that trigger pending during the pop.
        auto& an = g.addComponent<Animator>();
        an.addState("hidden", AnimationClip().scale({{0, {0, 0, 1}}}));
        // The ease sits on the later key and shapes the way to it. The length of 0.45 s is no
        // multiple of the frame, so the clip ends inside the fifth frame after entry.
        an.addState("itemOpenAnim", AnimationClip(0.45f).scale(
                                        {{0, {0, 0, 1}}, {0.45f, {1, 1, 1}, Ease::OutBack}}));
        an.addState("idle", AnimationClip().scale({{0, {1, 1, 1}}}));
        an.addState("walk", AnimationClip(1.0f, true).rotationZ({{0, 0}, {1, 360}}));
        an.addState("itemCloseAnim",
                    AnimationClip(0.2f).scale({{0, {1, 1, 1}}, {0.2f, {0, 0, 1}}}));
        an.addTransition(Animator::kAnyState, "itemOpenAnim").trigger("open");
        an.addTransition("itemOpenAnim", "idle").afterClipEnds();
        an.addTransition("idle", "walk").when("moveRight", true);
        an.addTransition("walk", "idle").when("moveRight", false);
        an.addTransition("idle", "itemCloseAnim").trigger("close");
        return an;
    }
    Scene* scene = nullptr;
    FrameRunner runner;
};

TEST_F(AnimatorTest, TriggersAndBoolsMoveThroughTransitions) {
    auto& g = scene->createObject("card");
    auto& an = card(g);
    frames(1);
    EXPECT_EQ(an.currentState(), "hidden") << "the first state is the default";
    EXPECT_EQ(g.transform().localScale.x, 0.0f);

    an.setTrigger("open");
    // The frame that takes a transition leaves the new state at time 0. That is why three more
    // frames give exactly 0.3 s, not 0.4 s.
    frames(1);
    EXPECT_EQ(an.currentState(), "itemOpenAnim");
    EXPECT_FALSE(an.isTriggerSet("open")) << "a taken trigger is consumed";
    frames(3);  // 0.3 s into the pop: OutBack is above its target by now
    EXPECT_NEAR(an.normalizedTime(), 0.3f / 0.45f, 1e-4);
    EXPECT_GT(g.transform().localScale.x, 1.0f);

    // A trigger with no way out of the current state waits until one opens.
    an.setTrigger("close");
    // The pop is now at 0.4 s of 0.45 s, so its only way out, the end of the clip, is not open
    // yet.
    frames(1);
    EXPECT_EQ(an.currentState(), "itemOpenAnim");
    EXPECT_TRUE(an.isTriggerSet("close"));
    frames(1);  // clip ended: on to idle
    EXPECT_EQ(an.currentState(), "idle");
    EXPECT_EQ(g.transform().localScale.x, 1.0f);
    // The frame that entered idle did not also take the close transition, so the trigger needs
    // this extra frame.
    frames(1);  // and the waiting trigger fires
    EXPECT_EQ(an.currentState(), "itemCloseAnim");

    an.play("idle");
    an.setBool("moveRight", true);
    frames(1);
    EXPECT_EQ(an.currentState(), "walk");
    frames(15);  // a looping clip wraps: 1.5 s is half a turn
    EXPECT_NEAR(g.transform().localRotationZ, 180.0f, 1e-2);
    // Normalized time keeps counting across loops: it reads 1.5 while the pose uses the wrapped
    // 0.5, which is 180 of 360 degrees.
    EXPECT_NEAR(an.normalizedTime(), 1.5f, 1e-4);
    an.setBool("moveRight", false);
    frames(1);
    EXPECT_EQ(an.currentState(), "idle");

    // Any-state transitions do not restart the state they lead to.
    an.play("itemOpenAnim");
    frames(2);
    an.setTrigger("open");
    frames(1);
    // Two frames before the trigger and one after make 0.3 s. A restart would have put the time
    // back to 0.
    EXPECT_NEAR(an.stateTime(), 0.3f, 1e-4);
}

TEST_F(AnimatorTest, PlayRestartsAndTimeScaleZeroFreezesUnlessUnscaled) {
    auto& a = scene->createObject("scaled");
    auto& b = scene->createObject("unscaled");
    auto& an = card(a);
    auto& bn = card(b);
    bn.unscaledTime = true;
    an.play("itemOpenAnim");
    bn.play("itemOpenAnim");
    frames(2);
    EXPECT_NEAR(an.stateTime(), 0.2f, 1e-4);

    Time::setTimeScale(0);
    an.setTrigger("open");
    // Ten frames are a full unscaled second, well past the 0.45 s pop, so the second card has time
    // to end and move to idle.
    frames(10);
    EXPECT_NEAR(an.stateTime(), 0.2f, 1e-4) << "frozen";
    EXPECT_EQ(an.currentState(), "itemOpenAnim");
    EXPECT_TRUE(an.isTriggerSet("open")) << "no transitions while frozen";
    EXPECT_EQ(bn.currentState(), "idle") << "the unscaled one played on and ended";

    // play() restarts at once, pose included, even while frozen.
    a.transform().localScale = {5, 5, 1};
    an.play("itemOpenAnim");
    EXPECT_EQ(an.stateTime(), 0.0f);
    EXPECT_EQ(a.transform().localScale.x, 0.0f);
    Time::setTimeScale(1);
    frames(1);
    EXPECT_NEAR(an.stateTime(), 0.1f, 1e-4);
}

// A panel whose leaving clip hides it: shown again, it starts over in its default state instead
// of hiding itself at once with the old clip's last pose. A finished clip lets go of the object.
TEST_F(AnimatorTest, FinishedClipLetsGoAndAShownAgainAnimatorStartsOver) {
    auto& panel = scene->createObject("PlayPanel");
    auto& an = panel.addComponent<Animator>();
    // The default state has no clip and writes no pose, so whatever scale the panel has when shown
    // stays as it is.
    an.addState("playPanelIdle");
    an.addState("play", AnimationClip(0.3f)
                            .scale({{0, {1, 1, 1}}, {0.3f, {0, 0, 1}, Ease::In}})
                            .active({{0, true}, {0.3f, false}}));
    // No transition listens to this trigger, so it stays set until the animator starts over.
    an.setTrigger("stale");
    frames(1);
    an.play("play");
    // 0.4 s runs past the 0.3 s clip, whose last active key hides the panel the animator itself
    // sits on.
    frames(4);
    EXPECT_FALSE(panel.activeSelf());

    // The clip left the scale at 0 and the default state will not restore it, so it is set by
    // hand.
    panel.transform().localScale = {1, 1, 1};
    panel.show();
    frames(3);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(an.currentState(), "playPanelIdle");
    EXPECT_FALSE(an.isTriggerSet("stale"));
    EXPECT_EQ(panel.transform().localScale.x, 1.0f);

    an.addState("pop", AnimationClip(0.3f).scale({{0, {0, 0, 1}}, {0.3f, {1, 1, 1}}}));
    an.play("pop");
    frames(4);
    EXPECT_EQ(panel.transform().localScale.x, 1.0f);
    panel.transform().localScale = {2, 2, 1};
    frames(2);
    EXPECT_EQ(panel.transform().localScale.x, 2.0f) << "nothing keeps writing a finished pose";
    EXPECT_EQ(an.currentState(), "pop");
}

TEST_F(AnimatorTest, TracksReachChildrenColoursActiveFlagsAndSprites) {
    auto& g = scene->createObject("praise");
    // Track paths are relative to the animator's object: label is its child and label/star its
    // grandchild. Tracks without a path act on the object itself.
    auto& label = scene->createObject("label", &g);
    auto& img = label.addComponent<Image>();
    auto& star = scene->createObject("star", &label);
    star.hide();
    auto& sr = g.addComponent<SpriteRenderer>();
    auto s1 = std::make_shared<Sprite>();
    auto s2 = std::make_shared<Sprite>();
    auto& an = g.addComponent<Animator>();
    an.addState("dogru", AnimationClip(1)
                             .position({{0, {0, 0, 0}}, {1, {10, 20, 0}, Ease::InOut}})
                             .alpha({{0, 0}, {0.5f, 1}}, "label")
                             .color({{0, Color(1, 0, 0, 1)}, {1, Color(0, 0, 1, 1)}})
                             .active({{0, false}, {0.5f, true}}, "label/star")
                             .sprite({{0, s1}, {0.6f, s2}}));
    an.play("dogru");
    // No frame has run yet: play() itself wrote the pose for time 0.
    EXPECT_EQ(img.color.a, 0.0f);
    EXPECT_EQ(sr.sprite, s1);
    EXPECT_EQ(sr.color, Color(1, 0, 0, 1));
    an.advance(0.25f);
    EXPECT_NEAR(g.transform().localPosition.x, 1.25f, 1e-4);  // InOut at a quarter: 2 * 0.25²
    EXPECT_NEAR(img.color.a, 0.5f, 1e-4);
    EXPECT_FALSE(star.activeSelf());
    // Now at 0.75 s. InOut gives 1 - 2 * 0.25² = 0.875, so y is 17.5. Colour is linear, leaving a
    // quarter of the red, and the keys at 0.5 and 0.6 have both passed.
    an.advance(0.5f);
    EXPECT_NEAR(g.transform().localPosition.y, 20 * (1 - 2 * 0.25f * 0.25f), 1e-3);
    EXPECT_NEAR(sr.color.r, 0.25f, 1e-4);
    EXPECT_NEAR(sr.color.b, 0.75f, 1e-4);
    EXPECT_TRUE(star.activeSelf());
    EXPECT_EQ(sr.sprite, s2);
    an.advance(5);  // held at the end
    EXPECT_EQ(g.transform().localPosition, Vec3(10, 20, 0));
}

TEST(Ease, EndpointsAndShapes) {
    for (Ease e : {Ease::Linear, Ease::In, Ease::Out, Ease::InOut, Ease::OutBack}) {
        EXPECT_NEAR(applyEase(e, 0), 0.0f, 1e-6);
        EXPECT_NEAR(applyEase(e, 1), 1.0f, 1e-6);
    }
    EXPECT_LT(applyEase(Ease::In, 0.5f), 0.5f);
    EXPECT_GT(applyEase(Ease::Out, 0.5f), 0.5f);
    EXPECT_NEAR(applyEase(Ease::InOut, 0.5f), 0.5f, 1e-6);
    // OutBack passes its target before settling on it, which the pop test relies on when it
    // expects a scale above 1.
    EXPECT_GT(applyEase(Ease::OutBack, 0.8f), 1.0f);
    // Step holds the earlier value right up to the key instead of blending.
    EXPECT_EQ(applyEase(Ease::Step, 0.99f), 0.0f);
}

}  // namespace
