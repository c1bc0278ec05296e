#include "engine/ui/safe_area.h"

#include "engine/ui/rect_transform.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using namespace engine;

class SafeAreaTest : public uitest::UiTest {
  protected:
    void TearDown() override {
        Screen::setSafeInsets({});
        UiTest::TearDown();
    }
};

// The HUD's corner buttons keep clear of a cut-out and follow it when the insets or the screen
// change; without insets the area is the whole canvas.
TEST_F(SafeAreaTest, CornerItemsKeepClearOfTheInsets) {
    GameObject& hud = createUiObject(*scene, "hud", &canvas->gameObject());
    hud.addComponent<SafeArea>();
    GameObject& pause = createUiObject(*scene, "pause", &hud, {100, 100});
    RectTransform::of(pause).place({0, 1}, {0, 1}, {20, -20}, {100, 100});
    GameObject& open = createUiObject(*scene, "open", &hud, {100, 100});
    RectTransform::of(open).place({1, 0}, {1, 0}, {-20, 20}, {100, 100});
    frame();
    auto topLeft = [](GameObject& g) {
        Vec2 c[4];
        RectTransform::of(g).worldCorners(c);
        return c[1];
    };
    auto bottomRight = [](GameObject& g) {
        Vec2 c[4];
        RectTransform::of(g).worldCorners(c);
        return c[3];
    };
    // 1920x1080, one reference unit a pixel: world = (px - 960, 540 - py) * 10 / 1080.
    const float u = 10.0f / 1080;
    EXPECT_NEAR(topLeft(pause).x, (-960 + 20) * u, 1e-4);
    EXPECT_NEAR(topLeft(pause).y, (540 - 20) * u, 1e-4);

    Screen::setSafeInsets({80, 30, 0, 48});  // a cut-out on the left, a bar at the bottom
    frame();
    frame();
    EXPECT_NEAR(topLeft(pause).x, (-960 + 80 + 20) * u, 1e-4);
    EXPECT_NEAR(topLeft(pause).y, (540 - 30 - 20) * u, 1e-4);
    EXPECT_NEAR(bottomRight(open).x, (960 - 20) * u, 1e-4);
    EXPECT_NEAR(bottomRight(open).y, (-540 + 48 + 20) * u, 1e-4);

    // Half the pixels on the same shape: the insets are pixels, so they weigh twice as much.
    Screen::setSize(960, 540);
    frame();
    frame();
    EXPECT_NEAR(topLeft(pause).x, (-960 + 160 + 20) * u, 1e-4);
    EXPECT_NEAR(bottomRight(open).y, (-540 + 96 + 20) * u, 1e-4);
}

}  // namespace
