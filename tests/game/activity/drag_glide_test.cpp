// The drag every dragging kind shares: the piece follows the pointer in front of the rest, the
// kind judges the release, and a piece sent home glides there in half a second of game time.
#include "game/activity/drag_glide.h"

#include "engine/ui/image.h"
#include "game/activity/scene_pieces.h"
#include "game/kit/widgets.h"
#include "tests/game/activity/activity_fixture.h"

namespace acttest {
namespace {

// A kind's drag that only counts and sends the piece home, unless told to refuse.
class probeDrag : public game::DragGlide {
  public:
    bool allowed = true;
    int lifts = 0, releases = 0;
    engine::Handle<GameObject> home;

  protected:
    bool canDrag() const override { return allowed; }
    void onLift() override { ++lifts; }
    void onRelease() override {
        ++releases;
        glideHome(home.get());
    }
};

class DragGlideTest : public ActivityTest {
  protected:
    void SetUp() override {
        ActivityTest::SetUp();
        SceneManager::registerScene("DRAG", [this](Scene& s) {
            parts = game::buildActivityScene(s);
            auto& home = engine::createUiObject(s, "yuva", parts.play, {400, 400});
            home.transform().localPosition = {-300, 0, 0};
            auto& piece = game::makePanel(s, "parca", &home, {160, 100}, 20);
            piece.getComponent<engine::Image>()->raycastTarget = true;
            drag = &piece.addComponent<probeDrag>();
            drag->home = &home;
            drag->front = parts.canvas;
            drag->ba = {0, 0};
        });
        SceneManager::loadImmediately("DRAG");
        frame();
    }
    GameObject& piece() { return drag->gameObject(); }
    // Presses on the piece, moves to `to` in steps, and runs `whileHeld` before letting go.
    void dragTo(Vec2 to, const std::function<void()>& whileHeld = {}) {
        const Vec2 from = screenOf(piece());
        frame([&] { Input::injectPointer(1, TouchPhase::Began, from); });
        for (int i = 1; i <= 6; ++i) {
            const Vec2 p = from + (to - from) * (static_cast<float>(i) / 6);
            frame([&] { Input::injectPointer(1, TouchPhase::Moved, p); });
        }
        if (whileHeld) whileHeld();
        frame([&] { Input::injectPointer(1, TouchPhase::Ended, to); });
    }
    game::ActivityScene parts;
    probeDrag* drag = nullptr;
};

TEST_F(DragGlideTest, FollowsThePointerInFrontThenGlidesHomeInHalfASecond) {
    const Vec2 home = screenOf(piece());
    const Vec2 to = home + Vec2{400, -150};
    dragTo(to, [&] {
        EXPECT_TRUE(drag->dragging());
        EXPECT_EQ(piece().parent(), parts.canvas) << "drawn over the rest while dragged";
        const Vec2 at = screenOf(piece());
        EXPECT_NEAR(at.x, to.x, 2);
        EXPECT_NEAR(at.y, to.y, 2);
    });
    EXPECT_EQ(drag->lifts, 1);
    EXPECT_EQ(drag->releases, 1);
    EXPECT_FALSE(drag->dragging());
    EXPECT_EQ(piece().parent()->name, "yuva");
    EXPECT_TRUE(drag->shouldLerp);
    // Let go where the pointer was, in the home's space; half way after a quarter second.
    const Vec2 released = drag->bi;
    EXPECT_GT(released.x, 100);
    run(0.25);
    EXPECT_NEAR(piece().transform().localPosition.x, released.x / 2, released.x * 0.1f);
    run(0.3);
    EXPECT_NEAR(piece().transform().localPosition.x, 0, 1e-3);
    EXPECT_NEAR(piece().transform().localPosition.y, 0, 1e-3);
    const Vec2 back = screenOf(piece());
    EXPECT_NEAR(back.x, home.x, 1);
}

TEST_F(DragGlideTest, ARefusedDragNeitherMovesNorReleases) {
    drag->allowed = false;
    const Vec2 home = screenOf(piece());
    dragTo(home + Vec2{300, 0});
    EXPECT_EQ(drag->lifts, 0);
    EXPECT_EQ(drag->releases, 0);
    EXPECT_EQ(piece().parent()->name, "yuva");
    EXPECT_NEAR(screenOf(piece()).x, home.x, 1);
}

}  // namespace
}  // namespace acttest
