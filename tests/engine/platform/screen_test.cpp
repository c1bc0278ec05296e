/*
 * Checks how an output size becomes the frame the game draws and the viewport that shows it. An
 * output taller than wide gets a frame with the sides swapped, scaled to fit between bars. The
 * size is static state shared by the whole test program, so the fixture sets it back after each
 * test.
 */
#include "engine/platform/screen.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class ScreenTest : public ::testing::Test {
  protected:
    void TearDown() override { Screen::setSize(1280, 720); }
};

TEST_F(ScreenTest, PortraitOutputsShowTheTurnedFrameLetterboxed) {
    struct Case {
        int w, h;
        int frameW, frameH;
        PixelRect viewport;
    };
    // For 800x1280 the frame is 1280x800. Fitted to a width of 800 its height is 800 * 800 / 1280
    // = 500, and each bar is (1280 - 500) / 2 = 390.
    const Case cases[] = {
        {1280, 720, 1280, 720, {0, 0, 1280, 720}},
        {1024, 768, 1024, 768, {0, 0, 1024, 768}},
        {2560, 1600, 2560, 1600, {0, 0, 2560, 1600}},
        {1000, 1000, 1000, 1000, {0, 0, 1000, 1000}},
        // A tablet held upright: the game as the device turned to landscape would show it.
        {800, 1280, 1280, 800, {0, 390, 800, 500}},
        {720, 1560, 1560, 720, {0, 614, 720, 332}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Screen::setSize(c.w, c.h);
        EXPECT_EQ(Screen::width(), c.frameW);
        EXPECT_EQ(Screen::height(), c.frameH);
        EXPECT_EQ(Screen::outputWidth(), c.w);
        EXPECT_EQ(Screen::outputHeight(), c.h);
        EXPECT_EQ(Screen::viewport(), c.viewport);
        // The comparison is strict: a square output is not turned.
        EXPECT_EQ(Screen::letterboxed(), c.h > c.w);
        // The viewport's corners are the frame's corners; the bars lie outside the frame.
        const PixelRect v = c.viewport;
        Vec2 tl = Screen::outputToFrame({float(v.x), float(v.y)});
        Vec2 br = Screen::outputToFrame({float(v.x + v.w), float(v.y + v.h)});
        EXPECT_NEAR(tl.x, 0, 1e-3);
        EXPECT_NEAR(tl.y, 0, 1e-3);
        EXPECT_NEAR(br.x, c.frameW, 1e-3);
        EXPECT_NEAR(br.y, c.frameH, 1e-3);
        if (Screen::letterboxed()) {
            // The point lies in the top bar, so its frame y is negative.
            EXPECT_LT(Screen::outputToFrame({10, 5}).y, 0);
        }
    }
}

TEST_F(ScreenTest, ADegenerateSizeStaysUsable) {
    // Zero and negative sides both become 1, which keeps the aspect's divisor from being zero.
    Screen::setSize(0, -5);
    EXPECT_EQ(Screen::width(), 1);
    EXPECT_EQ(Screen::height(), 1);
    EXPECT_GT(Screen::aspect(), 0);
}

}  // namespace
