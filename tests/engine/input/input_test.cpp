/*
 * Drives the shared input state with injected pointers, keys and axes, and with hand-built SDL
 * events, then checks what a game would read in that frame and the ones after. The fixture resets
 * time, window size and input before each test, and the tests step the frames themselves. An
 * injection made after a step belongs to that frame: its down and up edges can be read until the
 * next step. Later tests send the same actions through SDL events and check that they end up in
 * the same touches, keys and axes.
 */
#include "engine/input/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/platform/screen.h"

using namespace engine;

namespace {

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Time::resetAll();
        // The finger test scales its fractions by this size; the letterbox test sets its own.
        Screen::setSize(1280, 720);
        Input::reset();
    }
    // The state outlives the fixture object, so a key or finger still down at the end of a test is
    // cleared here.
    void TearDown() override { Input::reset(); }
    // Starts one frame of dt seconds, time before input. The default suits tests that only count
    // frames; the axis test passes its own steps because easing depends on them.
    void frame(double dt = 1.0 / 60) {
        Time::beginFrame(dt);
        Input::beginFrame();
    }
};

TEST_F(InputTest, TouchGoesThroughItsPhasesAndDrivesThePrimaryButton) {
    frame();
    Input::injectPointer(0, TouchPhase::Began, {100, 200});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(100, 200));

    frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
    EXPECT_FALSE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getMouseButton(0));
    Input::injectPointer(0, TouchPhase::Moved, {110, 190});
    // Moves within a frame add up: the delta runs from last frame's (100, 200) to (130, 180),
    // which is (30, -20), not just the last hop of (20, -10).
    Input::injectPointer(0, TouchPhase::Moved, {130, 180});
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(30, -20));
    EXPECT_EQ(Input::getTouch(0).pressPosition, Vec2(100, 200));

    frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(0, 0));
    // An ended touch stays in the list for the rest of its frame so that the release can be read;
    // the next step removes it.
    Input::injectPointer(0, TouchPhase::Ended, {130, 180});
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    EXPECT_FALSE(Input::getMouseButton(0));

    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::getMouseButtonUp(0));
}

TEST_F(InputTest, PressAndReleaseInOneFrameShowAsDownThenUpNextFrame) {
    frame();
    // Five events fall into one frame, but a touch shows one phase per frame, so they are played
    // out over four: Began at (20, 10) with the move folded in, Ended at (30, 10), then Began and
    // Ended for the second tap. The fifth frame has no touch.
    Input::injectPointer(3, TouchPhase::Began, {10, 10});
    Input::injectPointer(3, TouchPhase::Moved, {20, 10});
    Input::injectPointer(3, TouchPhase::Ended, {30, 10});
    Input::injectPointer(3, TouchPhase::Began, {50, 50});  // a second tap of the same pointer
    Input::injectPointer(3, TouchPhase::Ended, {50, 50});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).position, Vec2(20, 10));
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_FALSE(Input::getMouseButtonUp(0));

    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::getTouch(0).position, Vec2(30, 10));
    EXPECT_TRUE(Input::getMouseButtonUp(0));

    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).position, Vec2(50, 50));
    frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, MultiTouchOffCountsOnlyTheFirstTouchForItsWholeLife) {
    for (bool multi : {true, false}) {
        SCOPED_TRACE(multi);
        // Both passes run under one SetUp, and each leaves pointer 2 down at its end, so the
        // second has to clear what the first left.
        Input::reset();
        Input::setMultiTouchEnabled(multi);
        frame();
        Input::injectPointer(0, TouchPhase::Began, {100, 100});
        frame();
        Input::injectPointer(1, TouchPhase::Began, {900, 100});
        EXPECT_EQ(Input::touchCount(), multi ? 2 : 1);
        frame();
        Input::injectPointer(0, TouchPhase::Ended, {100, 100});
        frame();
        // The second finger is still down; without multi-touch it never counts.
        EXPECT_EQ(Input::touchCount(), multi ? 1 : 0);
        EXPECT_FALSE(Input::getMouseButton(0));  // button 0 followed the first finger only
        Input::injectPointer(1, TouchPhase::Ended, {900, 100});
        frame();
        // With all fingers up a new one counts in either mode and takes over button 0.
        Input::injectPointer(2, TouchPhase::Began, {500, 500});
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::getTouch(0).fingerId, 2);
        EXPECT_TRUE(Input::getMouseButtonDown(0));
    }
}

TEST_F(InputTest, HorizontalAxisEasesFromKeysAndInjectedValuesApplyAtOnce) {
    // Keys handled in a frame count for that frame's time (3 units per second).
    frame(0.1);
    Input::injectKey("Right", true);
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 1);
    // Raw jumps to 1 at once while the eased value gains 3 * 0.1 = 0.3 per frame. The later step
    // of 0.5 s would add 1.5 and stops at 1.
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.3f, 1e-4);
    frame(0.1);
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.6f, 1e-4);
    frame(0.5);
    EXPECT_EQ(Input::getAxis("Horizontal"), 1);
    // Holding A as well cancels; releasing Right then leaves A: a reversal snaps through 0.
    Input::injectKey("a", true);
    // Axis names match in either case, as key names do.
    EXPECT_EQ(Input::getAxisRaw("horizontal"), 0);
    frame(0.1);
    Input::injectKey("RIGHT", false);
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), -1);
    // A full step of 3 * 0.1 below zero: none of the frame's time goes into working off the
    // earlier rightward value.
    EXPECT_NEAR(Input::getAxis("Horizontal"), -0.3f, 1e-4);
    Input::injectKey("a", false);

    Input::injectAxis("Horizontal", 0.5f);
    EXPECT_EQ(Input::getAxis("Horizontal"), 0.5f);
    frame(1.0);
    frame(1.0);
    EXPECT_EQ(Input::getAxis("Horizontal"), 0.5f);  // held until changed
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 0.5f);
    // Injected values are held to the axis range, so 7 reads as 1.
    Input::injectAxis("Horizontal", 7);
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 1);
    Input::injectAxis("Horizontal", 0);
    frame(1.0);
    EXPECT_EQ(Input::getAxis("Horizontal"), 0);
    // An unknown axis reads as 0 and is not an error.
    EXPECT_EQ(Input::getAxis("NoSuchAxis"), 0);
}

TEST_F(InputTest, JumpIsHeldByAnyOfItsKeysAndGoesDownOnce) {
    frame();
    Input::injectKey("Space", true);
    EXPECT_TRUE(Input::getButtonDown("Jump"));
    EXPECT_TRUE(Input::getKeyDown("space"));
    frame();
    EXPECT_FALSE(Input::getButtonDown("Jump"));
    EXPECT_TRUE(Input::getButton("Jump"));
    Input::injectKey("W", true);  // a second key of the button: still one press
    EXPECT_FALSE(Input::getButtonDown("Jump"));
    // W still holds the button, so letting go of Space gives no up edge; that comes when the last
    // held key is released.
    Input::injectKey("Space", false);
    frame();
    EXPECT_TRUE(Input::getButton("Jump"));
    Input::injectKey("w", false);
    EXPECT_TRUE(Input::getButtonUp("Jump"));
    EXPECT_FALSE(Input::getButton("Jump"));
    frame();
    Input::injectKey("Up", true);
    Input::injectKey("Up", false);  // tapped inside one frame
    // The release waits for the next frame so that neither edge is lost, as with a quick touch.
    EXPECT_TRUE(Input::getButtonDown("Jump"));
    frame();
    EXPECT_TRUE(Input::getButtonUp("Jump"));
    EXPECT_TRUE(Input::getKeyUp("up"));
}

TEST_F(InputTest, EscapeIsTheBackAction) {
    frame();
    EXPECT_FALSE(Input::backPressed());
    Input::injectKey("Escape", true);
    EXPECT_TRUE(Input::backPressed());
    frame();
    // The back action is an edge: it lasts for the frame of the press although the key is still
    // held.
    EXPECT_FALSE(Input::backPressed());
    EXPECT_TRUE(Input::getKey("escape"));
}

TEST_F(InputTest, SdlFingersMouseAndKeysFeedTheSameState) {
    frame();
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = 42;
    // SDL gives finger positions as fractions of the window: 0.5 * 1280 = 640 and 0.25 * 720 =
    // 180.
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    Input::handleEvent(e);
    // SDL's mouse copy of the same touch must not add a second pointer.
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.which = SDL_TOUCH_MOUSEID;
    m.button.button = SDL_BUTTON_LEFT;
    Input::handleEvent(m);
    ASSERT_EQ(Input::touchCount(), 1);
    // SDL's finger id 42 is not passed on; pointers get small ids of their own, from 0 up.
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);
    EXPECT_EQ(Input::getTouch(0).position, Vec2(640, 180));

    frame();
    // The real mouse is a second pointer with the next free id.
    m.button.which = 0;
    m.button.x = 20;
    m.button.y = 30;
    Input::handleEvent(m);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(1).fingerId, 1);
    EXPECT_EQ(Input::getTouch(1).position, Vec2(20, 30));

    // The event is reused with its ids unchanged, so it names the finger that went down above.
    e.type = SDL_FINGERUP;
    Input::handleEvent(e);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);

    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_LEFT;
    Input::handleEvent(k);
    EXPECT_TRUE(Input::getKeyDown("Left"));
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), -1);
    frame();
    k.key.repeat = 1;  // auto-repeat is not a new press
    Input::handleEvent(k);
    EXPECT_FALSE(Input::getKeyDown("Left"));
    // The finger is gone after its release, but the mouse button was never let go, so one pointer
    // is left.
    EXPECT_EQ(Input::touchCount(), 1);
}

// In a portrait window the game is letterboxed: a touch on the shown frame lands where that
// point of the frame is, whatever the bars around it.
TEST_F(InputTest, TouchesInALetterboxedWindowLandOnTheFrame) {
    // The scale is 800 / 1280 = 0.625, so 800 rows of frame take 500 px, and the other 780 px are
    // split into two bars of 390.
    Screen::setSize(800, 1280);  // shows the 1280x800 frame at (0, 390), 800x500
    frame();
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = 1;
    e.tfinger.x = 0.25f;                  // 200 px across the window
    e.tfinger.y = (390 + 125) / 1280.0f;  // a quarter down the shown frame
    // Taking off the bar leaves (200, 125) in window pixels; divided by 0.625 that is (320, 200)
    // in the frame.
    Input::handleEvent(e);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_NEAR(Input::getTouch(0).position.x, 320, 1e-3);
    EXPECT_NEAR(Input::getTouch(0).position.y, 200, 1e-3);
    frame();
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.button = SDL_BUTTON_LEFT;
    // Mouse events carry window pixels, not fractions: (800, 890 - 390) / 0.625 = (1280, 800).
    m.button.x = 800;
    m.button.y = 890;  // the frame's bottom-right corner
    Input::handleEvent(m);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_NEAR(Input::getTouch(1).position.x, 1280, 1e-3);
    EXPECT_NEAR(Input::getTouch(1).position.y, 800, 1e-3);
}

}  // namespace
