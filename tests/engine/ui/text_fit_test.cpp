// Labels fit their rects without ever breaking a word: they wrap at spaces, shrink, and a button
// family shares one size.
#include <gtest/gtest.h>

#include "engine/render/render_scene.h"
#include "engine/render/renderer.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using namespace engine;

// The words of a layout's lines, "|" after each line.
std::string lines(const TextLayout& l) {
    std::string s;
    float y = 1e9f;
    for (auto& r : l.runs) {
        if (!s.empty() && r.rect.y < y - 0.01f)
            s += "|";
        else if (!s.empty())
            s += " ";
        s += r.text;
        y = r.rect.y;
    }
    return s;
}

class TextFitTest : public uitest::UiTest {
  protected:
    Text& label(const std::string& name, Vec2 size, const std::string& text, float fontSize,
                float minSize = 0) {
        GameObject& g = createUiObject(*scene, name, &canvas->gameObject(), size);
        Text& t = g.addComponent<Text>();
        t.style.size = fontSize;
        t.minSize = minSize;
        t.setText(text);
        return t;
    }
    // Lays out and draws the scene once, as a frame would.
    void draw() {
        frame();
        renderScene(*scene, Renderer::currentOrHeadless());
    }
};

TEST_F(TextFitTest, AWordIsNeverBrokenInsideItself) {
    const int wordPx = measureText("grandmother", FontStyle::Bold, 60);
    struct Case {
        const char* text;
        float width, minSize;
    };
    // A card narrower than its word, with and without a minimum; a caption that must wrap.
    const Case cases[] = {
        {"grandmother", wordPx * 0.6f, 0},
        {"grandmother", wordPx * 0.6f, 40},
        {"my grandmother", wordPx * 1.1f, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        Text& t = label("word", {c.width, 300}, c.text, 60, c.minSize);
        draw();
        const TextLayout& l = t.layout();
        ASSERT_FALSE(l.runs.empty());
        EXPECT_FALSE(l.wordOverflow);
        for (auto& r : l.runs) {
            EXPECT_TRUE(r.text == "grandmother" || r.text == "my") << r.text;
            EXPECT_LE(r.rect.w, c.width + 0.5f);
        }
        t.gameObject().setActive(false);
    }
    // Room for both words on one line each: it wraps at the space and keeps its size.
    Text& wide = label("caption", {wordPx * 1.1f, 300}, "my grandmother", 60);
    draw();
    EXPECT_EQ(lines(wide.layout()), "my|grandmother");
    EXPECT_FLOAT_EQ(wide.fittedSize(1), 60);
}

TEST_F(TextFitTest, ANumberAndItsUnitStayOnOneLine) {
    const std::string size = keepTogether("1,6 MB");
    EXPECT_EQ(size, "1,6\xC2\xA0MB");
    TextStyle st;
    st.size = 40;
    st.breakWords = false;
    const int upToNumber = measureText("Toplam boyut 1,6", FontStyle::Bold, 40);
    TextLayout l = layoutText("Toplam boyut " + size + " indirilsin mi?", st,
                              Rect{0, 0, float(upToNumber + 10), 400});
    // The line would break after "1,6" at a plain space; it breaks before it instead.
    const std::string got = lines(l);
    EXPECT_EQ(got.substr(0, got.find('|')), "Toplam boyut");
    EXPECT_NE(got.find("|1,6\xC2\xA0MB"), std::string::npos) << got;
}

TEST_F(TextFitTest, AButtonFamilySharesTheSizeItsLongestLabelNeeds) {
    auto group = std::make_shared<TextSizeGroup>();
    const Vec2 button{260, 80};
    Text& a = label("resume", button, "Devam", 48, 20);
    Text& b = label("home", button, "Ana Menü Sayfası", 48, 20);
    Text& c = label("retry", button, "Tekrar", 48, 20);
    for (Text* t : {&a, &b, &c}) t->setSizeGroup(group);
    draw();
    const float longest = b.fittedSize(1);
    EXPECT_LT(longest, 48);
    EXPECT_FLOAT_EQ(a.fittedSize(1), 48);  // alone it would fit at full size
    for (Text* t : {&a, &b, &c}) EXPECT_EQ(t->layout().pixelSize, b.layout().pixelSize);

    // The long one switched off: the others go back to their own size.
    b.gameObject().setActive(false);
    draw();
    EXPECT_EQ(a.layout().pixelSize, c.layout().pixelSize);
    EXPECT_GT(a.layout().pixelSize, b.layout().pixelSize);
    b.setSizeGroup(nullptr);
    b.gameObject().setActive(true);
    draw();
    EXPECT_GT(a.layout().pixelSize, b.layout().pixelSize);
}

}  // namespace
