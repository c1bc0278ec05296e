#include "engine/ui/grid_layout.h"
#include "engine/ui/slider.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace engine;

namespace {

class LayoutTest : public uitest::UiTest {
  protected:
    // A 350 x 300 grid at the canvas centre, pivot centred: its top-left is (-175, 150).
    GridLayout& makeGrid(int children) {
        grid = &createUiObject(*scene, "grid", &canvas->gameObject(), {350, 300});
        GridLayout& g = grid->addComponent<GridLayout>();
        g.cellSize = {100, 80};
        g.spacing = {10, 20};
        for (int i = 0; i < children; ++i) createUiObject(*scene, "c" + std::to_string(i), grid);
        return g;
    }
    Vec2 pos(int i) { return grid->child(size_t(i))->transform().localPosition.xy(); }
    GameObject* grid = nullptr;
};

TEST_F(LayoutTest, GridPlacesActiveChildrenInChildOrderByColumnRule) {
    struct Case {
        const char* what;
        GridLayout::Constraint constraint;
        int count;
        GridLayout::Alignment align;
        int expectColumns;
        Vec2 first, second, fourth;  // centres of visible children 0, 1 and 3
    } cases[] = {
        // Flexible: (350 + 10) / 110 -> 3 columns.
        {"flexible",
         GridLayout::Constraint::Flexible,
         0,
         GridLayout::Alignment::UpperLeft,
         3,
         {-125, 110},
         {-15, 110},
         {-125, 10}},
        {"fixed two",
         GridLayout::Constraint::FixedColumnCount,
         2,
         GridLayout::Alignment::UpperLeft,
         2,
         {-125, 110},
         {-15, 110},
         {-15, 10}},
        // Three columns take 320 of 350: centred, the block starts 15 in.
        {"flexible centred",
         GridLayout::Constraint::Flexible,
         0,
         GridLayout::Alignment::UpperCenter,
         3,
         {-110, 110},
         {0, 110},
         {-110, 10}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (grid) scene->destroy(*grid);
        GridLayout& g = makeGrid(6);
        g.constraint = c.constraint;
        g.constraintCount = c.count;
        g.childAlignment = c.align;
        grid->child(2)->hide();  // hidden children take no cell
        frame();
        EXPECT_EQ(g.columns(), c.expectColumns);
        EXPECT_EQ(pos(0), c.first);
        EXPECT_EQ(pos(1), c.second);
        EXPECT_EQ(pos(4), c.fourth);  // the fourth visible child
        EXPECT_EQ(RectTransform::of(*grid->child(0)).size(), Vec2(100, 80));
    }
}

TEST_F(LayoutTest, GridSwitchedOffKeepsPositionsAndRelaysWhenChildrenChange) {
    GridLayout& g = makeGrid(3);
    frame();
    Vec2 first = pos(0), second = pos(1);

    g.setEnabled(false);
    grid->child(0)->transform().localPosition = {500, 500, 0};  // a shuffle or a drag
    createUiObject(*scene, "late", grid);
    frame();
    EXPECT_EQ(pos(0), Vec2(500, 500));

    g.setEnabled(true);
    frame();
    EXPECT_EQ(pos(0), first);
    EXPECT_EQ(pos(3), Vec2(-125, 10));

    // Reordering, hiding and adding children re-lay the grid while it is on.
    grid->child(1)->setSiblingIndex(0);
    frame();
    EXPECT_EQ(pos(0), first);
    EXPECT_EQ(grid->child(1)->transform().localPosition.xy(), second);
    grid->child(0)->hide();
    frame();
    EXPECT_EQ(pos(1), first);
    // Moving a child by code does not make the grid snap it back until something changes.
    grid->child(1)->transform().localPosition.x = 999;
    frame();
    EXPECT_EQ(pos(1).x, 999);
}

TEST_F(LayoutTest, AnchorsKeepOffsetsAcrossAnAspectChange) {
    GameObject& corner = createUiObject(*scene, "pause", &canvas->gameObject(), {120, 120});
    RectTransform::of(corner).place({1, 1}, {1, 1}, {-20, -20}, {120, 120});
    GameObject& bar = createUiObject(*scene, "bar", &canvas->gameObject());
    RectTransform::of(bar).setOffsets({0, 0}, {1, 0}, {100, 20}, {-100, 80});
    GameObject& left = createUiObject(*scene, "panel", &canvas->gameObject());
    RectTransform::of(left).place({0, 0.5f}, {0.5f, 0.5f}, {200, 0}, {400, 300});
    GameObject& inBar = createUiObject(*scene, "icon", &bar, {40, 40});
    RectTransform::of(inBar).place({1, 0.5f}, {0.5f, 0.5f}, {-30, 0}, {40, 40});
    frame();
    EXPECT_EQ(corner.transform().localPosition.xy(), Vec2(940, 520));
    EXPECT_EQ(RectTransform::of(bar).size(), Vec2(1720, 60));
    // Moved by code (a drag) before the change: the new offset is what is kept.
    left.transform().localPosition = {-800, -40, 0};

    // A widened view's scale is a ratio of aspects: equal to a thousandth of a unit.
    auto expectNear = [](Vec2 got, Vec2 want) {
        EXPECT_NEAR(got.x, want.x, 1e-3);
        EXPECT_NEAR(got.y, want.y, 1e-3);
    };
    // 16:9 -> 4:3: the view grows taller, so the canvas keeps its 1920 width and gains height.
    Screen::setSize(1440, 1080);
    frame();
    expectNear(RectTransform::of(canvas->gameObject()).size(), {1920, 1440});
    expectNear(corner.transform().localPosition.xy(), {940, 700});
    expectNear(RectTransform::of(corner).anchoredPosition(), {-20, -20});
    expectNear(RectTransform::of(bar).size(), {1720, 60});
    expectNear(bar.transform().localPosition.xy(), {0, -670});
    expectNear(left.transform().localPosition.xy(), {-800, -40});

    // 4:3 -> 19.5:9: the height is the reference again and the width grows.
    Screen::setSize(2340, 1080);
    frame();
    expectNear(RectTransform::of(canvas->gameObject()).size(), {2340, 1080});
    expectNear(corner.transform().localPosition.xy(), {1150, 520});
    expectNear(RectTransform::of(bar).size(), {2140, 60});
    expectNear(bar.transform().localPosition.xy(), {0, -490});
    expectNear(left.transform().localPosition.xy(), {-1010, -40});
    expectNear(inBar.transform().localPosition.xy(), {1040, 0});  // follows the grown bar
    // World size follows the canvas scale (10 world units per 1080 reference units).
    Vec2 c[4];
    RectTransform::of(corner).worldCorners(c);
    EXPECT_NEAR(c[2].x - c[0].x, 120 * 10.0f / 1080, 1e-4);
    EXPECT_TRUE(RectTransform::of(corner).contains(RectTransform::of(corner).worldCenter()));
}

TEST_F(LayoutTest, SliderClampsItsValueAndColoursTheFillByFraction) {
    GameObject& s = createUiObject(*scene, "slider", &canvas->gameObject(), {400, 40});
    Slider& slider = s.addComponent<Slider>();
    GameObject& fill = createUiObject(*scene, "fill", &s);
    Image& img = fill.addComponent<Image>();
    slider.fillGradient = Gradient{{0, Color(1, 0, 0)}, {1, Color(0, 1, 0)}};
    slider.setFillImage(&img);
    std::vector<float> heard;
    slider.onValueChanged.add([&](float v) { heard.push_back(v); });

    slider.setMaxValue(60);
    slider.setValue(45);
    EXPECT_EQ(slider.normalizedValue(), 0.75f);
    EXPECT_EQ(RectTransform::of(fill).size(), Vec2(300, 40));
    EXPECT_EQ(img.color, Color(0.25f, 0.75f, 0));

    struct Case {
        float in, value;
    } cases[] = {{-5, 0}, {80, 60}, {std::nanf(""), 0}};
    for (auto& c : cases) {
        slider.setValue(c.in);
        EXPECT_EQ(slider.value(), c.value) << c.in;
    }
    EXPECT_EQ(img.color, Color(1, 0, 0));
    EXPECT_EQ(RectTransform::of(fill).size().x, 0);
    slider.setValue(60);
    slider.setMaxValue(30);  // the value follows a lowered maximum
    EXPECT_EQ(slider.value(), 30);
    EXPECT_EQ(heard, (std::vector<float>{45, 0, 60, 0, 60, 30}));
    slider.setValue(30);
    EXPECT_EQ(heard.size(), 6u);  // no change, no call

    Gradient three{{1, Color(0, 0, 1)}, {0, Color(1, 0, 0)}, {0.5f, Color(0, 1, 0)}};
    EXPECT_EQ(three.evaluate(0.25f), Color(0.5f, 0.5f, 0));
    EXPECT_EQ(three.evaluate(2), Color(0, 0, 1));
    EXPECT_EQ(Gradient().evaluate(0.3f), Color::white());
}

}  // namespace
