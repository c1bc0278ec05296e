/*
 * Draws real frames with a software renderer and checks them by reading single pixels back. The
 * fixture builds on the shared UI scene, swaps in a 1280x720 screen and makes its own renderer the
 * current one; a sample screen is then assembled from panels, labels, a grid, a slider and
 * buttons. Test points are written in canvas units, turned into screen pixels and compared with
 * packed RGB colours within a tolerance. A frame has to run before the scene is rendered, and the
 * scene has to be torn down before the renderer.
 */
#include <SDL.h>

#include "engine/render/render_scene.h"
#include "engine/render/renderer.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace engine;

namespace {

constexpr uint32_t kPanel = 0xFFF8E7, kInk = 0x2B2D42, kPrimary = 0xFF8A3D, kPrimaryLip = 0xC85A17,
                   kSuccess = 0x3CCB6B, kSuccessLip = 0x1E9E4A;

// Channels are plain ints so that differences between two colours can go negative before abs().
struct Rgb {
    int r, g, b;
};

class UiDrawTest : public uitest::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        Screen::setSize(1280, 720);
        renderer = Renderer::createSoftware();
        // A fatal failure here makes gtest skip the test body, but TearDown still runs, so it has
        // to cope with a null renderer.
        ASSERT_NE(renderer, nullptr);
        Renderer::setCurrent(renderer.get());
    }
    void TearDown() override {
        UiTest::TearDown();  // the scene's textures go before their renderer
        // The current renderer is a raw pointer to the object owned here, so it is cleared before
        // that object is destroyed.
        Renderer::setCurrent(nullptr);
        renderer.reset();
    }

    // Canvas point to screen pixel at 1280x720 (2/3 px per reference unit).
    static SDL_Point at(float x, float y) {
        // Screen y grows downwards, hence the minus. The casts drop the fraction: canvas (-215,
        // -290) gives 496.67, 553.33 and so pixel (496, 553).
        return {int(640 + x * 2 / 3.0f), int(360 - y * 2 / 3.0f)};
    }
    // Reads back the whole frame for one pixel and frees that surface itself. Rows are stepped by
    // pitch, which may exceed width * 4, and the first three bytes of a pixel are taken as red,
    // green and blue. There is no bounds check, so p must lie on the screen.
    Rgb pixel(SDL_Point p) {
        SDL_Surface* s = renderer->readPixels();
        const Uint8* q = static_cast<const Uint8*>(s->pixels) + p.y * s->pitch + p.x * 4;
        Rgb out{q[0], q[1], q[2]};
        SDL_FreeSurface(s);
        return out;
    }
    // Packs as 0xRRGGBB, rounding each channel to the nearest of 256 steps and dropping alpha.
    // Channels must be within 0..1, or they spill into their neighbours.
    static uint32_t hex(Color c) {
        return uint32_t(c.r * 255 + 0.5f) << 16 | uint32_t(c.g * 255 + 0.5f) << 8 |
               uint32_t(c.b * 255 + 0.5f);
    }
    // The tolerance applies to each channel separately and is inclusive: with 8, a colour may be
    // off by 8 in all three at once.
    static bool near(Rgb c, uint32_t rgb, int tol = 8) {
        return std::abs(c.r - int(rgb >> 16 & 255)) <= tol &&
               std::abs(c.g - int(rgb >> 8 & 255)) <= tol && std::abs(c.b - int(rgb & 255)) <= tol;
    }
    void draw() {
        frame();
        renderScene(*scene, *renderer);
    }

    // Stretches the text over its parent with 12 units free at each side. A bottomInset lifts the
    // lower edge, which keeps a button's caption on the face and off the lip. The text may shrink
    // to 60% of its size, for example from 46 to 27.6.
    Text& label(GameObject& parent, const std::string& s, float size, uint32_t colour,
                float bottomInset = 0) {
        GameObject& g = createUiObject(*scene, "Text", &parent);
        RectTransform::of(g).setOffsets({0, 0}, {1, 1}, {12, bottomInset}, {-12, 0});
        Text& t = g.addComponent<Text>();
        t.setText(s);
        t.style.size = size;
        t.style.color = Color::hex(colour);
        t.minSize = size * 0.6f;
        return t;
    }

    Button& button(const std::string& name, const std::string& caption, float x, uint32_t face,
                   uint32_t lip, GameObject& parent) {
        GameObject& g = createUiObject(*scene, name, &parent, {280, 116});
        RectTransform::of(g).setAnchoredPosition({x, -300});
        Image& img = g.addComponent<Image>();
        PanelStyle st;
        st.fill = Color::hex(face);
        st.lip = Color::hex(lip);
        st.lipHeight = 10;
        st.radius = 30;
        st.shadow = Color(0, 0, 0, 0.18f);
        st.shadowOffset = {0, -6};
        st.shadowBlur = 12;
        img.setPanel(st);
        label(g, caption, 46, 0xFFFFFF, 10);
        return g.addComponent<Button>();
    }

    // A finished-looking small screen: sky, hills, a card panel with a title, a grid of word
    // cards, a time bar and three buttons.
    void buildSample() {
        GameObject& root = canvas->gameObject();
        GameObject& sky = createUiObject(*scene, "sky", &root);
        RectTransform::of(sky).setOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
        Image& skyImg = sky.addComponent<Image>();
        skyImg.shape = Image::Shape::Gradient;
        skyImg.panel.radius = 0;
        skyImg.raycastTarget = false;
        // Each hill is centred 20 units above the canvas bottom and is 420 high, so its lowest 190
        // units fall off the screen and just the top of the ellipse shows.
        for (auto [x, w, c] : {std::tuple{-620.f, 1300.f, 0x7ED957u}, {560.f, 1500.f, 0x5CC24Au}}) {
            GameObject& hill = createUiObject(*scene, "hill", &root, {w, 420});
            RectTransform::of(hill).place({0.5f, 0}, {0.5f, 0.5f}, {x, 20}, {w, 420});
            Image& h = hill.addComponent<Image>();
            h.shape = Image::Shape::Ellipse;
            h.panel.fill = Color::hex(c);
            h.raycastTarget = false;
        }

        panel = &createUiObject(*scene, "panel", &root, {1240, 900});
        RectTransform::of(*panel).setAnchoredPosition({0, 10});
        // The fill is left at its default, yet the sample test expects kPanel inside this panel,
        // so changing the default fill breaks that check.
        PanelStyle ps;
        ps.radius = 44;
        ps.outlineWidth = 5;
        ps.shadow = Color(0, 0, 0, 0.22f);
        ps.shadowOffset = {0, -12};
        ps.shadowBlur = 24;
        panel->addComponent<Image>().setPanel(ps);

        GameObject& title = createUiObject(*scene, "title", panel, {1000, 100});
        RectTransform::of(title).place({0.5f, 1}, {0.5f, 1}, {0, -36}, {1000, 100});
        Text& t = title.addComponent<Text>();
        t.setText("Renkler <color=#8B5CF6>ve</color> Meyveler");
        t.style.size = 72;
        t.style.color = Color::hex(kInk);

        GameObject& grid = createUiObject(*scene, "ItemParent", panel, {1000, 380});
        RectTransform::of(grid).setAnchoredPosition({0, 60});
        GridLayout& g = grid.addComponent<GridLayout>();
        // Four columns take 4 * 220 + 3 * 40 = 1000, the grid's exact width, and two rows take 2 *
        // 170 + 36 = 376 of its 380.
        g.cellSize = {220, 170};
        g.spacing = {40, 36};
        g.constraint = GridLayout::Constraint::FixedColumnCount;
        g.constraintCount = 4;
        g.childAlignment = GridLayout::Alignment::MiddleCenter;
        const char* words[] = {"apple", "cat", "yellow", "bird", "banana", "green", "dog", "ağaç"};
        for (const char* w : words) {
            GameObject& card = createUiObject(*scene, w, &grid);
            PanelStyle cs;
            cs.radius = 26;
            cs.outlineWidth = 4;
            cs.shadow = Color(0, 0, 0, 0.15f);
            cs.shadowOffset = {0, -6};
            cs.shadowBlur = 10;
            card.addComponent<Image>().setPanel(cs);
            card.addComponent<Button>();
            label(card, w, 46, kInk);
        }

        GameObject& bar = createUiObject(*scene, "timeBar", panel, {860, 44});
        RectTransform::of(bar).setAnchoredPosition({0, -170});
        Image& track = bar.addComponent<Image>();
        PanelStyle ts;
        ts.fill = Color::hex(kInk, 0.12f);
        ts.radius = 22;
        track.setPanel(ts);
        GameObject& fill = createUiObject(*scene, "Fill", &bar);
        Image& fi = fill.addComponent<Image>();
        PanelStyle fs;
        fs.fill = Color::white();
        fs.radius = 22;
        fi.setPanel(fs);
        slider = &bar.addComponent<Slider>();
        slider->fillGradient = Gradient{
            {0, Color::hex(0xFF5A5F)}, {0.5f, Color::hex(0xFFD23F)}, {1, Color::hex(kSuccess)}};
        slider->setFillImage(&fi);
        // The maximum goes first because setValue clamps to it; in the other order 42 could be cut
        // down to the earlier maximum.
        slider->setMaxValue(60);
        slider->setValue(42);

        start = &button("playbutton", "Başla", -330, kPrimary, kPrimaryLip, *panel);
        button("retryGame", "Tekrar", 0, kSuccess, kSuccessLip, *panel);
        button("anaMenu", "Çıkış", 330, kPrimary, kPrimaryLip, *panel).setInteractable(false);
    }

    std::unique_ptr<Renderer> renderer;
    // These point into the scene and are set by buildSample(), so they are null before it and
    // dangle once the scene is shut down.
    GameObject* panel = nullptr;
    Slider* slider = nullptr;
    Button* start = nullptr;
};

TEST_F(UiDrawTest, SampleScreenDrawsPanelsButtonsBarAndText) {
    buildSample();
    draw();
    ASSERT_TRUE(renderer->screenshot(std::string(KELIME_BINARY_DIR) + "/ui_sample.png"));

    EXPECT_TRUE(near(pixel(at(-560, 300)), kPanel));  // inside the panel, away from everything
    // The start button: face above, its darker lip along the bottom 10 units.
    SDL_Point face = at(-215, -290), lip = at(-330, -290 - 58 + 4);  // the panel sits at y 10
    EXPECT_TRUE(near(pixel(face), kPrimary));
    // The button's centre is at canvas y -290 and it is 116 high, so its bottom is at -348. Four
    // units up, -344, falls inside the 10-unit lip.
    EXPECT_TRUE(near(pixel(lip), kPrimaryLip));
    // The time bar's fill covers 42/60 of the track in the gradient's colour there.
    uint32_t fillColour = hex(slider->fillGradient->evaluate(0.7f));
    // The whole fill takes one colour, the gradient's at 42/60 = 0.7, even at 0.3 of the width. It
    // ends at -430 + 602 = 172, so the sample at 0.9 (x = 344) hits the bare track.
    EXPECT_TRUE(near(pixel(at(-430 + 860 * 0.3f, -160)), fillColour));
    EXPECT_FALSE(near(pixel(at(-430 + 860 * 0.9f, -160)), fillColour));
    // The title's glyphs put ink on the panel.
    int inky = 0;
    // Scans one pixel row through the title, every second pixel from 373 up to 906. The wide
    // tolerance of 40 also counts softened glyph edges.
    for (int x = at(-400, 0).x; x < at(400, 0).x; x += 2)
        if (near(pixel({x, at(0, 384).y}), kInk, 40)) ++inky;
    EXPECT_GT(inky, 5);

    // Pressed: the face sinks onto its lip.
    frame([&] {
        // The position is already in screen pixels. Injecting inside the frame callback puts the
        // press after Input::beginFrame() and before the event system processes it.
        Vec2 p{float(face.x), float(face.y)};
        Input::injectPointer(1, TouchPhase::Began, p);
    });
    renderScene(*scene, *renderer);
    EXPECT_TRUE(start->isPressed());
    // The same pixel as before: the sunken face now covers it, so the lip colour must be gone.
    EXPECT_FALSE(near(pixel(lip), kPrimaryLip));
    renderer->screenshot(std::string(KELIME_BINARY_DIR) + "/ui_sample_pressed.png");
}

TEST_F(UiDrawTest, PreserveAspectFitsTheSpriteInsideItsRect) {
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(surf, nullptr, 0xFFFF0000u);
    auto sprite = Sprite::create(Texture::fromSurface(surf, renderer.get()), "red");
    SDL_FreeSurface(surf);
    ASSERT_NE(sprite, nullptr);
    struct Case {
        Vec2 size;
        bool preserve;
        Rect expect;
    } cases[] = {
        {{300, 300},
         true,
         {-150, -75, 300, 150}},  // wide picture in a square: bands above and below
        {{400, 100}, true, {-100, -50, 200, 100}},  // in a wider rect: bands left and right
        {{300, 300}, false, {-150, -150, 300, 300}},
    };
    for (auto& c : cases) {
        GameObject& g = element("pic", 0, 0, c.size);
        Image& img = *g.getComponent<Image>();
        img.setSprite(sprite);
        img.preserveAspect = c.preserve;
        // The fit uses the smaller of the two scales: 200x100 in 300x300 gives min(1.5, 3) = 1.5,
        // so 300x150. The rect is relative to the element's centre and is checked before any frame
        // has run.
        EXPECT_EQ(img.spriteRect(), c.expect);
        scene->destroy(g);
        frame();
    }
    GameObject& g = element("pic", 0, 0, {300, 300});
    Image& img = *g.getComponent<Image>();
    img.setSprite(sprite);
    img.preserveAspect = true;
    draw();
    EXPECT_TRUE(near(pixel(at(0, 0)), 0xFF0000));
    // The picture reaches 75 units above the centre and the rect 150, so y = 120 is inside the
    // rect but outside the sprite.
    EXPECT_FALSE(near(pixel(at(0, 120)), 0xFF0000));  // the band above the picture
}

}  // namespace
