// The window backend draws straight into the window unless its frames must be read back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/screen.h"
#include "engine/render/render_context.h"
#include "engine/render/renderer.h"
#include "render_fixture.h"

using namespace engine;
using namespace rendertest;

namespace {

class WindowFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        Screen::setSize(320, 180);
        window = SDL_CreateWindow("window-frame-test", 0, 0, 320, 180, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        renderer = Renderer::createForWindow(window, false);
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override {
        renderer.reset();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        Screen::setSize(1280, 720);
    }
    // One frame: `clear` everywhere and a green square at (100, 50).
    void frame(Color clear) {
        renderer->beginFrame(clear);
        CameraView v;
        v.screenWidth = 320;
        v.screenHeight = 180;
        RenderContext ctx(*renderer, v);
        ctx.fillScreenRect({100, 50, 40, 40}, Color{0, 1, 0, 1});
        renderer->endFrame();
    }
    // What the window itself holds at (x, y), as 0xRRGGBB.
    uint32_t windowPixel(int x, int y) {
        Uint32 px = 0;
        SDL_Rect one{x, y, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(renderer->sdl(), &one, SDL_PIXELFORMAT_ARGB8888, &px, 4), 0)
            << SDL_GetError();
        return px & 0xFFFFFF;
    }
    SDL_Window* window = nullptr;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(WindowFrameTest, FramesAreKeptOnlyWhenAsked) {
    ASSERT_EQ(renderer->backend(), Renderer::Backend::Window);
    // Straight into the window: what it shows is the frame, but nothing is kept to read back.
    frame(Color{1, 0, 0, 1});
    EXPECT_FALSE(renderer->frameKept());
    EXPECT_EQ(renderer->readPixels(), nullptr);
    EXPECT_FALSE(renderer->screenshot(std::string(KELIME_BINARY_DIR) + "/window_frame_none.png"));
    if (renderer->drawsOnCpu()) {  // a GL window's buffer is undefined once presented
        EXPECT_EQ(windowPixel(10, 10), 0xFF0000u);
        EXPECT_EQ(windowPixel(110, 60), 0x00FF00u);
    }

    // Kept: the same frame reaches the window and can be read back.
    renderer->keepFrames(true);
    frame(Color{0, 0, 1, 1});
    EXPECT_TRUE(renderer->frameKept());
    {
        Snapshot s(*renderer);
        ASSERT_NE(s.s, nullptr);
        EXPECT_TRUE(near(s.at(10, 10), 0x0000FF, 0));
        EXPECT_TRUE(near(s.at(110, 60), 0x00FF00, 0));
        EXPECT_TRUE(near(s.at(99, 60), 0x0000FF, 0));
    }
    if (renderer->drawsOnCpu()) {
        EXPECT_EQ(windowPixel(10, 10), 0x0000FFu);
    }

    // A window that changes size while kept gets a frame of the new size.
    Screen::setSize(200, 100);
    frame(Color{1, 1, 0, 1});
    {
        Snapshot s(*renderer);
        ASSERT_NE(s.s, nullptr);
        EXPECT_EQ(s.s->w, 200);
        EXPECT_EQ(s.s->h, 100);
        EXPECT_TRUE(near(s.at(199, 99), 0xFFFF00, 0));
    }

    renderer->keepFrames(false);
    frame(Color{1, 0, 0, 1});
    EXPECT_FALSE(renderer->frameKept());
    EXPECT_EQ(renderer->readPixels(), nullptr);
}

TEST_F(WindowFrameTest, ALetterboxedOutputAlwaysGoesThroughAKeptFrame) {
    // Portrait: the landscape frame is scaled into a letterbox, so it is drawn apart first.
    Screen::setSize(180, 320);
    frame(Color{0, 0, 1, 1});
    EXPECT_TRUE(renderer->frameKept());
    Snapshot s(*renderer);
    ASSERT_NE(s.s, nullptr);
    EXPECT_EQ(s.s->w, 320);
    EXPECT_EQ(s.s->h, 180);
    EXPECT_TRUE(near(s.at(110, 60), 0x00FF00, 0));
}

}  // namespace
