// One unit rule for effects: the same effect scale gives the same size on screen whether the
// effect is made under the canvas or as a root object.
#include "game/activity/effects.h"

#include "game/activity/scene_pieces.h"
#include "tests/game/activity/activity_fixture.h"

namespace acttest {
namespace {

class EffectsTest : public ActivityTest {
  protected:
    void SetUp() override {
        ActivityTest::SetUp();
        SceneManager::registerScene("FX",
                                    [this](Scene& s) { parts = game::buildActivityScene(s); });
        SceneManager::loadImmediately("FX");
    }
    game::ActivityScene parts;
};

TEST_F(EffectsTest, TheSameScaleGivesTheSameSizeUnderTheCanvasOrAtTheRoot) {
    GameObject& world = scene().createObject("dunya");
    struct Case {
        const char* where;
        GameObject* parent;
        float unit;
    };
    const Case cases[] = {{"root", nullptr, 1},
                          {"world object", &world, 1},
                          {"canvas", parts.canvas, 100},
                          {"panels layer", parts.panels, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(game::effectUnit(c.parent), c.unit) << c.where;
        GameObject* fx =
            game::spawnEffect(scene(), game::confettiTemplate(), {1, 2, 0}, c.parent, 0.4f, 3.0);
        ASSERT_TRUE(fx) << c.where;
        EXPECT_EQ(fx->parent(), c.parent) << c.where;
        EXPECT_FLOAT_EQ(fx->transform().localScale.x, 0.4f * c.unit) << c.where;
        EXPECT_NEAR(fx->transform().position().x, 1, 1e-4) << c.where;
        // The world size differs only by the canvas's near-unit rounding (100 reference units
        // are 0.93 world units at 1080 to the view height).
        EXPECT_NEAR(fx->transform().lossyScale().x, 0.4f, 0.04f) << c.where;
    }
    // A card-sized burst drawn in reference units keeps its made size under the canvas.
    GameObject* card = game::spawnEffect(scene(), game::cardBurstTemplate(true), {}, parts.panels,
                                         game::kReferenceUnit, 3.0);
    EXPECT_FLOAT_EQ(card->transform().localScale.x, 1);
    // Without a scale the template keeps its own; an empty template makes nothing.
    EXPECT_FLOAT_EQ(
        game::spawnEffect(scene(), game::sparkleTemplate(), {}, parts.panels, std::nullopt, 3.0)
            ->transform()
            .localScale.x,
        1);
    EXPECT_FALSE(game::spawnEffect(scene(), {}, {}, nullptr, 1.0f, 3.0));
    run(3.2);
    EXPECT_TRUE(scene().findAll("confetiFX").empty()) << "each goes after its life";
}

}  // namespace
}  // namespace acttest
