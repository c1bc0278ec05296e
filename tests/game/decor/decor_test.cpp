// The decorative behaviours in a real scene: fitted backgrounds, a scrolling texture, spinning
// props, and a press on a world object relayed through the normal input path.
#include "game/decor/decor.h"

#include "engine/anim/tiled_texture_renderer.h"
#include "engine/physics/box_collider2d.h"
#include "tests/game/activity/activity_fixture.h"

namespace acttest {
namespace {

using game::decor::BacgroundController;
using game::decor::BackgroundSlider;
using game::decor::ClickHandler;
using game::decor::RotateAnim;

class DecorTest : public ActivityTest {
  protected:
    /// Opens a scene with a camera of half-height 5 and whatever `build` adds.
    void open(std::function<void(Scene&)> build) {
        // The tests share one scene name, so they rely on a new registration taking the place of
        // the old one.
        SceneManager::registerScene("decorTest", [build](Scene& s) {
            auto& cam = s.createObject("Main Camera");
            cam.transform().localPosition = {0, 0, -10};
            cam.addComponent<Camera>().orthographicSize = 5;
            build(s);
        });
        SceneManager::loadImmediately("decorTest");
        // Components have started and moving ones have taken one step when open() returns, so
        // tests read their baseline values after it.
        frame();
    }
};

TEST_F(DecorTest, BackgroundCoversTheViewAtEveryScreenShape) {
    // `sx` is the width of the view in world units: a half-height of 5 gives a height of 10, times
    // the aspect ratio. For 1024x768 that is 10 * 4/3 = 13.333.
    struct Case {
        int w, h;
        float sx;
    } cases[] = {{1920, 1080, 17.777f}, {1024, 768, 13.333f}, {1280, 720, 17.777f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Set before the scene opens, because the background reads the screen shape when it
        // starts.
        Screen::setSize(c.w, c.h);
        open([](Scene& s) { s.createObject("bg").addComponent<BacgroundController>(); });
        const Vec3 scale = scene().find("bg")->transform().localScale;
        EXPECT_NEAR(scale.x, c.sx, 0.01f);
        EXPECT_FLOAT_EQ(scale.y, 10);
        EXPECT_FLOAT_EQ(scale.z, 5);
        // The fit is taken once: a later resize leaves it alone.
        Screen::setSize(800, 800);
        frames(2);
        EXPECT_NEAR(scene().find("bg")->transform().localScale.x, c.sx, 0.01f);
    }
}

TEST_F(DecorTest, SliderScrollsOneTextureWidthInTenSecondsFromItsStartOffset) {
    open([](Scene& s) {
        auto& o = s.createObject("sky");
        o.addComponent<TiledTextureRenderer>().textureOffset = {0.25f, 0.5f};
        // 0.1 texture widths a second over the 10 s run below make exactly one width.
        o.addComponent<BackgroundSlider>().speed = 0.1f;
    });
    auto* tiles = scene().find("sky")->getComponent<TiledTextureRenderer>();
    const float startX = tiles->textureOffset.x;  // one frame has run already
    run(10);
    EXPECT_NEAR(tiles->textureOffset.x - startX, 1.0f, 0.002f);
    // Only x scrolls; the y offset of 0.5 has to stay as it was set.
    EXPECT_FLOAT_EQ(tiles->textureOffset.y, 0.5f);
    // Frozen time freezes the scroll.
    Time::setTimeScale(0);
    frames(30);
    EXPECT_NEAR(tiles->textureOffset.x - startX, 1.0f, 0.002f);
}

TEST_F(DecorTest, SliderWithoutARepeatingRendererDoesNothing) {
    open([](Scene& s) { s.createObject("bare").addComponent<BackgroundSlider>().speed = 1; });
    frames(10);
    auto* slider = scene().find("bare")->getComponent<BackgroundSlider>();
    EXPECT_EQ(slider->material, nullptr);
    // At speed 1, ten frames would have moved the offset by about 0.17, so zero shows that nothing
    // advanced without a renderer.
    EXPECT_FLOAT_EQ(slider->offset.x, 0);
}

TEST_F(DecorTest, PropsTurnAtTheirRates) {
    open([](Scene& s) {
        s.createObject("slow").addComponent<RotateAnim>();
        s.createObject("fast").addComponent<RotateAnim>().speed = 90;
        s.createObject("propeller").addComponent<game::decor::rotate>();
    });
    auto turnedZ = [&](const char* n) { return scene().find(n)->transform().localRotationZ; };
    const float slow0 = turnedZ("slow"), fast0 = turnedZ("fast");
    const float prop0 = scene().find("propeller")->transform().localRotationY;
    frames(30);  // half a second
    // The default speed is one degree a second: half a second gives 0.5, and at speed 90 the same
    // time gives 45.
    EXPECT_NEAR(turnedZ("slow") - slow0, 0.5f, 1e-3f);
    EXPECT_NEAR(turnedZ("fast") - fast0, 45.0f, 1e-2f);
    // 2500 degrees in a second, seen modulo whole turns: 1250 in half a second is 170 past 3.
    const float prop = scene().find("propeller")->transform().localRotationY;
    // Both angles lie between 0 and 360, so their difference can be negative. fmod keeps the sign
    // of its operand, and the added 720 lifts it above zero without changing the result.
    EXPECT_NEAR(std::fmod(prop - prop0 + 720.0f, 360.0f), 170.0f, 0.1f);
    EXPECT_GE(prop, 0);
    EXPECT_LT(prop, 360);
}

TEST_F(DecorTest, PressOnAWorldObjectLogsDownAndUpAndRunsItsActions) {
    int downs = 0, ups = 0;
    open([&](Scene& s) {
        // Tests that a press on a handler without actions still logs and does not call an empty
        // function. The two objects stand six units apart with colliders one unit wide, so a press
        // can hit only one of them.
        auto& bare = s.createObject("bare");  // no actions set
        bare.transform().localPosition = {-3, 0, 0};
        bare.addComponent<BoxCollider2D>().size = {1, 1};
        bare.addComponent<ClickHandler>();
        auto& wired = s.createObject("wired");
        wired.transform().localPosition = {3, 0, 0};
        wired.addComponent<BoxCollider2D>().size = {1, 1};
        auto& h = wired.addComponent<ClickHandler>();
        h.downEvent = [&] { ++downs; };
        h.upEvent = [&] { ++ups; };
    });
    log::startCapture();
    // Press and release go in separate frames, so "Down" can be checked before "Up" has had a
    // chance to appear.
    frame([&] { Input::injectPointer(1, TouchPhase::Began, screenOf(*scene().find("bare"))); });
    EXPECT_TRUE(log::captured("Down"));
    EXPECT_FALSE(log::captured("Up"));
    frame([&] { Input::injectPointer(1, TouchPhase::Ended, screenOf(*scene().find("bare"))); });
    EXPECT_TRUE(log::captured("Up"));
    log::stopCapture();

    frame([&] { Input::injectPointer(1, TouchPhase::Began, screenOf(*scene().find("wired"))); });
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 0);
    frame([&] { Input::injectPointer(1, TouchPhase::Ended, screenOf(*scene().find("wired"))); });
    EXPECT_EQ(ups, 1);
    // A press elsewhere reaches neither.
    tapAt({640, 100});
    EXPECT_EQ(downs, 1);
}

}  // namespace
}  // namespace acttest
