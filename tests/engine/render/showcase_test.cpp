// A small menu-like screen drawn with every piece of the drawing layer, saved as a PNG in the
// build tree for a look, with the colours of its main parts checked.
#include <functional>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "render_fixture.h"

using namespace engine;
using namespace rendertest;

namespace {

// Adapts a lambda to a Renderable, so each object can draw its own content. draw hands paint the
// object's local-to-world matrix, which lets the lambdas below work in local units. paint must be
// set before the first render, because calling an empty std::function throws.
struct Painter : Renderable {
    std::function<void(RenderContext&, const Affine2&)> paint;
    void draw(RenderContext& ctx) override { paint(ctx, transform().localToWorld()); }
};

const char* kSunSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><circle cx="16" cy="16" r="15" fill="#FFD23F"/>)"
    R"(<circle cx="11" cy="13" r="2.2" fill="#2B2D42"/><circle cx="21" cy="13" r="2.2" fill="#2B2D42"/>)"
    R"(<path d="M9 19 Q16 26 23 19" stroke="#2B2D42" stroke-width="2.2" fill="none" stroke-linecap="round"/></svg>)";

class ShowcaseTest : public FrameTest {};

TEST_F(ShowcaseTest, MenuScreenLooksFinished) {
    Screen::setSize(1280, 720);
    Scene s("showcase");
    s.createObject("Main Camera").transform().localPosition = {0, 0, -10};
    s.find("Main Camera")->addComponent<Camera>();

    auto& bg = s.createObject("background").addComponent<Painter>();
    // The backdrop covers the whole view, so it has to sort behind the rest; drawn later it would
    // paint over the card and fail the samples at the end.
    bg.sortingLayer = -1;
    bg.paint = [](RenderContext& ctx, const Affine2& m) {
        // At 1280 by 720 a view 10 units tall is 1280 / 720 * 10 = 17.78 units wide, so 17.8 just
        // covers it.
        drawGradientRect(ctx, m, Rect::centered(0, 0, 17.8f, 10), Color::hex(0x7CC8FF),
                         Color::hex(0xE3F5FF), GradientDirection::Vertical);
        drawEllipse(ctx, m, {-6, -5.2f}, {6, 2.2f}, Color::hex(0x5CC24A));
        drawEllipse(ctx, m, {5, -5.6f}, {7, 2.4f}, Color::hex(0x7ED957));
    };

    auto& sun = s.createObject("sun");
    sun.transform().localPosition = {6.6f, 3.4f, 0};
    sun.transform().localRotationZ = 12;
    auto& sr = sun.addComponent<SpriteRenderer>();
    sr.sprite = Sprite::create(Texture::fromSvg(kSunSvg, 160), "sun", 100);

    // UI in reference units (1080 tall), as the canvas maps them.
    auto& ui = s.createObject("Canvas");
    // One reference unit becomes 10 / 1080 world units, which is 720 / 1080 = 2/3 of a pixel here.
    // A point (x, y) in the panel lambda therefore lands at pixel (640 + 2x/3, 360 - 2y/3).
    ui.transform().localScale = {10.0f / 1080, 10.0f / 1080, 1};
    auto& panel = ui.addComponent<Painter>();
    panel.sortingOrder = 10;
    panel.paint = [](RenderContext& ctx, const Affine2& m) {
        PanelStyle card;
        card.radius = 36;
        card.outlineWidth = 5;
        card.shadow = Color(0.17f, 0.18f, 0.26f, 0.35f);
        card.shadowOffset = {0, -14};
        card.shadowBlur = 28;
        drawPanel(ctx, m, Rect::centered(0, 40, 900, 720), card);

        TextStyle title;
        title.size = 84;
        title.hAlign = HAlign::Center;
        drawGradientRoundedRect(ctx, m, Rect::centered(0, 300, 620, 110), 30, Color::hex(0x8B5CF6),
                                Color::hex(0x6D3FE0), GradientDirection::Vertical);
        title.color = Color::white();
        title.vAlign = VAlign::Middle;
        ctx.drawText("Kelime Oyunu", title, Rect::centered(0, 306, 620, 110), m);

        TextStyle body;
        body.font = FontStyle::Regular;
        body.size = 40;
        body.hAlign = HAlign::Center;
        ctx.drawText(
            "Ünite seç, etkinliği başlat. <color=green>Doğru!</color> "
            "<color=#FF5A5F>Yanlış</color> — çığ, şöhret, İzmir, ılık.",
            body, Rect::centered(0, 150, 780, 140), m);

        struct Btn {
            const char* label;
            float y;
            uint32_t face, lip;
        };
        for (Btn b :
             {Btn{"Başla", 0, 0xFF8A3D, 0xC85A17}, Btn{"Ayarlar", -150, 0x3CCB6B, 0x1E9E4A}}) {
            PanelStyle st;
            st.fill = Color::hex(b.face);
            st.lip = Color::hex(b.lip);
            st.lipHeight = 12;
            st.radius = 30;
            Rect r = Rect::centered(0, b.y, 420, 112);
            drawPanel(ctx, m, r, st);
            TextStyle t;
            t.size = 56;
            t.color = Color::white();
            t.hAlign = HAlign::Center;
            t.vAlign = VAlign::Middle;
            // The text box leaves out the 12-unit lip at the bottom, so the label is centred on
            // the face: for the first button it spans y from -44 to 56 rather than -56 to 56.
            ctx.drawText(b.label, t, Rect{r.x, r.y + 12, r.w, r.h - 12}, m);
        }
        for (int i = 0; i < 3; ++i) {
            drawCircle(ctx, m, {-90.0f + 90 * i, -265}, 30,
                       Color::hex(i < 2 ? 0xFFD23F : 0xD9D4C7));
            drawRing(ctx, m, {-90.0f + 90 * i, -265}, 30, 4, Color::hex(0x2B2D42));
        }
    };

    renderScene(s, *renderer);
    std::string path = std::string(KELIME_BINARY_DIR) + "/render_showcase.png";
    // Saved before the colour checks, so the picture is there to look at when one of them fails.
    ASSERT_TRUE(renderer->screenshot(path));
    Snapshot f(*renderer);
    // Pixel (520, 350) maps back to x = (520 - 640) * 1.5 = -180 and y = (360 - 350) * 1.5 = 15,
    // on the first button, which spans -56 to 56. The next sample is at y = -45, inside the lip
    // from -56 to -44.
    EXPECT_TRUE(near(f.at(520, 350), 0xFF8A3D));   // orange button face
    EXPECT_TRUE(near(f.at(520, 390), 0xC85A17));   // its lip
    EXPECT_TRUE(near(f.at(20, 5), 0x7CC8FF, 10));  // sky at the top
    EXPECT_TRUE(near(f.at(360, 450), 0xFFF8E7));   // cream card
    // The card's left edge is at 640 - 450 * 2/3 = 340, so column 341 falls in the outline, 5
    // units or about 3 pixels wide.
    EXPECT_TRUE(near(f.at(341, 450), 0x2B2D42));   // its ink outline
}

}  // namespace
