/*
 * Checks the camera's mapping between world and screen and how a scene's main camera is chosen.
 * The mapping depends on the static screen size, so each case sets that size before it builds a
 * scene, and the fixture restores it. Points are sent to the screen and back using the depth the
 * first call returned.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/platform/screen.h"

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
  protected:
    void TearDown() override { Screen::setSize(1280, 720); }
};

TEST_F(CameraTest, WorldAndScreenRoundTripAtCommonAspects) {
    struct Case {
        int w, h;
        float viewHeight;  // a screen narrower than 16:9 sees more height, never less width
    };
    // At 4:3 the height is 10 * 1.778 / 1.333 = 13.33, which keeps the width at 17.78. 2340x1080
    // is wider than 16:9, so its height stays 10 and its width grows.
    for (Case c : {Case{1920, 1080, 10}, Case{1280, 720, 10}, Case{2340, 1080, 10},
                   Case{1024, 768, 10 * (16.0f / 9) / (4.0f / 3)},
                   Case{2560, 1600, 10 * (16.0f / 9) / 1.6f}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Screen::setSize(c.w, c.h);
        Scene s("t");
        auto& g = s.createObject("Main Camera");
        // Standing at z = -10, the camera sees the plane z = 0 at depth 10, the distance used
        // below.
        g.transform().localPosition = {1.5f, -2, -10};
        auto& cam = g.addComponent<Camera>();
        // The camera centre is the screen centre; the view is 10 units tall, or taller.
        Vec3 centre = cam.worldToScreen({1.5f, -2, 0});
        EXPECT_NEAR(centre.x, c.w / 2.0f, 1e-3);
        EXPECT_NEAR(centre.y, c.h / 2.0f, 1e-3);
        EXPECT_NEAR(centre.z, 10, 1e-4);
        Vec3 topLeft = cam.screenToWorld({0, 0}, 10);
        EXPECT_NEAR(topLeft.y, -2 + c.viewHeight / 2, 1e-4);
        EXPECT_NEAR(topLeft.x, 1.5f - c.viewHeight / 2 * c.w / c.h, 1e-4);
        EXPECT_GE(cam.view().worldSize().x, 160.0f / 9 - 1e-3);
        EXPECT_NEAR(topLeft.z, 0, 1e-5);
        // The last point lies off the z = 0 plane, at depth 12, so the way back must use the
        // returned depth.
        for (Vec3 p : {Vec3{0, 0, 0}, Vec3{-7.25f, 3.5f, 0}, Vec3{4, -4.9f, 2}}) {
            Vec3 scr = cam.worldToScreen(p);
            Vec3 back = cam.screenToWorld(scr.xy(), scr.z);
            EXPECT_NEAR(back.x, p.x, 1e-4);
            EXPECT_NEAR(back.y, p.y, 1e-4);
            EXPECT_NEAR(back.z, p.z, 1e-4);
        }
        // y up in the world is y down on the screen.
        EXPECT_LT(cam.worldToScreen({1.5f, 0, 0}).y, centre.y);
    }
}

TEST_F(CameraTest, MainPrefersTheNamedCameraAndMakesOneWhenMissing) {
    Scene s("t");
    // This is half the view height: 5 gives the 10 units of the test above.
    EXPECT_EQ(Camera::mainView(s).orthographicSize, 5);
    EXPECT_EQ(s.objectCount(), 0u);  // asking for the view creates nothing

    auto& first = s.createObject("Side").addComponent<Camera>();
    EXPECT_EQ(&Camera::main(s), &first);
    // Made second, so it wins by its name and not by being first.
    auto& named = s.createObject("Main Camera").addComponent<Camera>();
    named.orthographicSize = 7;
    EXPECT_EQ(&Camera::main(s), &named);
    EXPECT_EQ(Camera::mainView(s).orthographicSize, 7);

    Scene empty("e");
    Camera& made = Camera::main(empty);
    EXPECT_EQ(made.gameObject().name, "Main Camera");
    EXPECT_EQ(made.gameObject().transform().position(), (Vec3{0, 0, -10}));
    // The camera made on demand stays in the scene; a second call returns it and adds no other.
    EXPECT_EQ(&Camera::main(empty), &made);
}

}  // namespace
