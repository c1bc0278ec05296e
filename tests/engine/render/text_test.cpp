/*
 * Checks the text layer from markup to pixels: tags are split into coloured spans, strings are
 * cased by Turkish rules, text is laid out into runs, and rendered lines are kept in a cache. The
 * first tests need only strings; the others take the fixture's renderer, and some compare with
 * SDL_ttf directly or read back finished frames. Fonts are shared between sizes and lines between
 * frames, so several tests count open fonts, renders or bytes as well as looking at the result.
 * Those counts depend on the exact order of the calls.
 */
#include "engine/render/text.h"

#include <SDL_ttf.h>

#include <cstring>

#include "render_fixture.h"

using namespace engine;
using namespace rendertest;

namespace {

const Color kInk = Color::hex(0x2B2D42);

// Each opening tag covers the text up to its own closer, after which the enclosing colour returns:
// in the nested case " d" is red again and " e" is ink. A tag still open at the end colours the
// rest, and a pair with nothing inside gives no span. A tag that is refused stays in the text
// around it, so those cases expect a single ink span.
TEST(RichText, SpansAndColours) {
    const Color red = Color::hex(0xE53935), green = Color::hex(0x1E9E4A),
                blue = Color::hex(0x2F6FEB);
    struct Case {
        const char* text;
        std::vector<TextSpan> spans;
    };
    const Case cases[] = {
        {"düz yazı", {{"düz yazı", kInk}}},
        {"<color=green>Doğru</color>", {{"Doğru", green}}},
        {"a <color=red>b <color=#2F6FEB>c</color> d</color> e",
         {{"a ", kInk}, {"b ", red}, {"c", blue}, {" d", red}, {" e", kInk}}},
        {"<COLOR=Blue>x</color>", {{"x", blue}}},
        {"<color=#FF000080>yarı</color>", {{"yarı", Color::rgba8(255, 0, 0, 128)}}},
        {"<color=\"red\">q</color>", {{"q", red}}},
        {"<color=red>kapanmamış", {{"kapanmamış", red}}},
        {"<color=red></color>boş", {{"boş", kInk}}},
        // Unknown tags, bad colours and stray closers stay as text.
        {"<b>kalın</b>", {{"<b>kalın</b>", kInk}}},
        {"<color=nope>x</color>", {{"<color=nope>x</color>", kInk}}},
        {"<color=#12345>x", {{"<color=#12345>x", kInk}}},
        {"<color=#GG0000>x", {{"<color=#GG0000>x", kInk}}},
        {"x</color> 3 < 4", {{"x</color> 3 < 4", kInk}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseRichText(c.text, kInk), c.spans);
    }
    EXPECT_EQ(stripRichText("<color=green>elma</color> <b>"), "elma <b>");
}

// Turkish pairs i with İ and ı with I, so ASCII case rules give the wrong letter. The byte length
// can change too: "istanbul ılık" is 15 bytes and its upper case 14, because i grows to two bytes
// and each ı shrinks to one.
TEST(TurkishCase, DottedAndDotlessIAndTheOtherLetters) {
    EXPECT_EQ(turkishUpper("istanbul ılık"), "İSTANBUL ILIK");
    EXPECT_EQ(turkishLower("İSTANBUL ILIK"), "istanbul ılık");
    EXPECT_EQ(turkishUpper("çğöşü"), "ÇĞÖŞÜ");
    EXPECT_EQ(turkishLower("ÇĞÖŞÜ"), "çğöşü");
    EXPECT_EQ(turkishUpper("3 elma! ★"), "3 ELMA! ★");
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // b would be read as part of the escape. The byte FF never occurs in valid UTF-8.
    std::string bad =
        "a\xFF"
        "b";
    EXPECT_EQ(turkishUpper(bad),
              "A\xFF"
              "B");  // a broken byte is passed through
}

class TextRenderTest : public FrameTest {};

TEST_F(TextRenderTest, EveryTurkishLetterHasAGlyphAndRenders) {
    const char32_t letters[] = {U'ç', U'Ç', U'ğ', U'Ğ', U'ı', U'İ',
                                U'ö', U'Ö', U'ş', U'Ş', U'ü', U'Ü'};
    // Must keep the order and length of letters: index i picks the code point for the glyph lookup
    // and the string for rendering.
    const char* utf8[] = {"ç", "Ç", "ğ", "Ğ", "ı", "İ", "ö", "Ö", "ş", "Ş", "ü", "Ü"};
    for (FontStyle style : {FontStyle::Regular, FontStyle::Bold}) {
        TTF_Font* f = Fonts::get(style, 32);
        ASSERT_NE(f, nullptr) << Fonts::path(style);
        for (size_t i = 0; i < 12; ++i) {
            SCOPED_TRACE(utf8[i]);
            EXPECT_TRUE(TTF_GlyphIsProvided32(f, letters[i]));
            auto tex = renderer->textCache().line(style, 32, utf8[i]);
            ASSERT_NE(tex, nullptr);
            // The letter is rendered again to a surface, whose pixels can be read directly. After
            // the conversion to RGBA32 the fourth byte of each pixel is alpha, and counting values
            // above 128 shows that the glyph has ink and is not blank.
            SDL_Surface* s = TTF_RenderUTF8_Blended(f, utf8[i], SDL_Color{255, 255, 255, 255});
            ASSERT_NE(s, nullptr);
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            int inked = 0;
            for (int y = 0; y < rgba->h; ++y)
                for (int x = 0; x < rgba->w; ++x)
                    inked +=
                        static_cast<const Uint8*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3] > 128;
            EXPECT_GT(inked, 20);
            SDL_FreeSurface(rgba);
            SDL_FreeSurface(s);
        }
    }
}

// Fonts move between sizes instead of one staying open per size: a moved font must set and
// measure a line exactly as a font opened at that size, and the open ones stay few.
TEST_F(TextRenderTest, FontsMovedBetweenSizesDrawAsFreshlyOpenedOnes) {
    const char* line = "Hafıza Kartları: office ÇĞİ";
    for (FontStyle style : {FontStyle::Regular, FontStyle::Bold}) {
        const std::string path = Fonts::path(style);
        // The sizes go up and down and come back to 13, 36 and 20, so those are compared both on
        // first use and on return.
        for (int px : {13, 36, 20, 13, 72, 36, 9, 20}) {
            SCOPED_TRACE(px);
            TTF_Font* shared = Fonts::get(style, px);
            ASSERT_NE(shared, nullptr) << path;
            TTF_Font* fresh = TTF_OpenFont(path.c_str(), px);
            ASSERT_NE(fresh, nullptr);
            EXPECT_EQ(TTF_FontHeight(shared), TTF_FontHeight(fresh));
            EXPECT_EQ(TTF_FontLineSkip(shared), TTF_FontLineSkip(fresh));
            int ws = 0, hs = 0, wf = 0, hf = 0;
            TTF_SizeUTF8(shared, line, &ws, &hs);
            TTF_SizeUTF8(fresh, line, &wf, &hf);
            EXPECT_EQ(ws, wf);
            EXPECT_EQ(measureText(line, style, px), wf);
            const SDL_Color white{255, 255, 255, 255};
            SDL_Surface* a = TTF_RenderUTF8_Blended(Fonts::get(style, px), line, white);
            SDL_Surface* b = TTF_RenderUTF8_Blended(fresh, line, white);
            ASSERT_TRUE(a && b);
            ASSERT_EQ(a->w, b->w);
            ASSERT_EQ(a->h, b->h);
            // Rows are compared one by one over w * 4 bytes, because the pitch may include padding
            // whose contents mean nothing.
            for (int y = 0; y < a->h; ++y)
                ASSERT_EQ(0, std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                                         static_cast<const Uint8*>(b->pixels) + y * b->pitch,
                                         size_t(a->w) * 4))
                    << "row " << y;
            SDL_FreeSurface(a);
            SDL_FreeSurface(b);
            TTF_CloseFont(fresh);
        }
    }
    // Two styles at five distinct sizes would be ten fonts if each pair stayed open.
    EXPECT_LE(Fonts::openCount(), 4u);
}

// Ends each run's text with a bar, the last one included. Runs equal lines only while the text has
// one colour, as in the wrapping test; a colour change splits a line into more runs.
std::string joined(const TextLayout& l) {
    std::string s;
    for (auto& r : l.runs) s += r.text + "|";
    return s;
}

TEST_F(TextRenderTest, WrapsAtSpacesWithinTheWidth) {
    TextStyle st;
    st.size = 24;
    // Measured in bold to match the default font that st keeps. The 4 spare units let two words
    // fit but not a third, so five words make lines of two, two and one, with the space at each
    // break left out.
    int twoWords = measureText("bir iki", FontStyle::Bold, 24);
    Rect rect{0, 0, float(twoWords + 4), 200};
    TextLayout l = layoutText("bir iki bir iki bir", st, rect);
    EXPECT_EQ(joined(l), "bir iki|bir iki|bir|");
    EXPECT_EQ(l.lineCount, 3);
    for (auto& r : l.runs) {
        EXPECT_GE(r.rect.x, rect.x);
        EXPECT_LE(r.rect.xMax(), rect.xMax() + 0.01f);
    }
    // Lines go down from the top of the rectangle.
    EXPECT_NEAR(l.runs[0].rect.yMax(), rect.yMax(), 0.01);
    EXPECT_LT(l.runs[1].rect.y, l.runs[0].rect.y);

    // Without wrapping only a newline starts a new line: text wider than the rectangle stays
    // whole, and the double space is kept.
    st.wrap = false;
    EXPECT_EQ(layoutText("bir iki üç", st, rect).lineCount, 1);
    EXPECT_EQ(joined(layoutText("bir\niki  üç", st, Rect{0, 0, 1000, 200})), "bir|iki  üç|");

    // A word longer than the line is broken between letters.
    st.wrap = true;
    TextLayout longWord = layoutText("şşşşşşşşşşşşşşşşşşşş", st, Rect{0, 0, 60, 400});
    EXPECT_GT(longWord.lineCount, 2);
    for (auto& r : longWord.runs) EXPECT_LE(r.rect.w, 60.01f);
}

TEST_F(TextRenderTest, AlignsInTheRectangleAndKeepsTagColours) {
    TextStyle st;
    st.size = 20;
    Rect rect{-100, -50, 200, 100};
    struct Case {
        HAlign h;
        VAlign v;
    };
    for (Case c : {Case{HAlign::Left, VAlign::Top}, Case{HAlign::Center, VAlign::Middle},
                   Case{HAlign::Right, VAlign::Bottom}}) {
        st.hAlign = c.h;
        st.vAlign = c.v;
        TextLayout l = layoutText("<color=green>yeşil</color> elma", st, rect);
        ASSERT_EQ(l.runs.size(), 2u);
        EXPECT_EQ(l.runs[0].color, Color::hex(0x1E9E4A));
        EXPECT_EQ(l.runs[1].color, kInk);
        EXPECT_EQ(l.runs[1].text, " elma");  // the space keeps the colour of the text after it
        EXPECT_NEAR(l.runs[1].rect.x, l.runs[0].rect.xMax(), 0.01);
        float left = l.runs[0].rect.x, right = l.runs[1].rect.xMax(), top = l.runs[0].rect.yMax();
        if (c.h == HAlign::Left) {
            EXPECT_NEAR(left, rect.x, 0.01);
        }
        if (c.h == HAlign::Center) {
            EXPECT_NEAR((left + right) / 2, rect.center().x, 1);
        }
        if (c.h == HAlign::Right) {
            EXPECT_NEAR(right, rect.xMax(), 0.01);
        }
        if (c.v == VAlign::Top) {
            EXPECT_NEAR(top, rect.yMax(), 0.01);
        }
        if (c.v == VAlign::Middle) {
            EXPECT_NEAR(top - l.extent.y / 2, rect.center().y, 1);
        }
        if (c.v == VAlign::Bottom) {
            EXPECT_NEAR(l.runs[0].rect.y, rect.y, 0.01);
        }
    }
    // Measured at the pixel scale it is shown: the same text in local units stays the same size.
    TextLayout a = layoutText("elma", st, rect, 1), b = layoutText("elma", st, rect, 3);
    // 20 units at scale 3 are rendered at 60 pixels, while the rectangles come back in local
    // units. The widths may differ a little because the text is measured at another pixel size
    // each time.
    EXPECT_EQ(b.pixelSize, 60);
    EXPECT_NEAR(a.runs[0].rect.w, b.runs[0].rect.w, 2);
}

// With room for two lines, kiraz pushes out armut, because elma was touched after it. Asking for
// armut again is the fourth render, and it pushes out kiraz in turn. Hits leave renders() as it
// was.
TEST_F(TextRenderTest, LineCacheDropsTheLeastRecentlyUsed) {
    TextCache cache(*renderer, 2);
    auto a = cache.line(FontStyle::Bold, 20, "elma");
    cache.line(FontStyle::Bold, 20, "armut");
    EXPECT_EQ(cache.line(FontStyle::Bold, 20, "elma"), a);  // a hit, now the most recent
    cache.line(FontStyle::Bold, 20, "kiraz");
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.renders(), 3u);
    EXPECT_EQ(cache.line(FontStyle::Bold, 20, "elma"), a);
    EXPECT_EQ(cache.renders(), 3u);
    cache.line(FontStyle::Bold, 20, "armut");  // was dropped: rendered again
    EXPECT_EQ(cache.renders(), 4u);
    EXPECT_NE(cache.line(FontStyle::Regular, 20, "elma"), a);  // another font is another line
    EXPECT_EQ(cache.line(FontStyle::Bold, 20, ""), nullptr);
}

// Lines no frame draws any more (a scene left behind) are let go; a line on screen stays.
TEST_F(TextRenderTest, LineCacheLetsGoOfLinesNoFrameDraws) {
    TextCache& cache = renderer->textCache();
    cache.clear();
    // The lines are asked for between beginFrame and endFrame, and the clean-up comes after the
    // frame has ended. The age of a line is counted in these frames, so this order decides what
    // dropUnused sees.
    auto frame = [&](bool both) {
        renderer->beginFrame(Color::white());
        cache.line(FontStyle::Bold, 20, "elma", 0x2B2D42);
        if (both) cache.line(FontStyle::Bold, 20, "armut", 0x2B2D42);
        renderer->endFrame();
        cache.dropUnused(TextCache::kKeepFrames);
    };
    frame(true);
    const size_t bothBytes = cache.bytes();
    // armut may go undrawn for kKeepFrames frames and still be kept; the one frame after that is
    // what drops it.
    for (uint64_t i = 0; i < TextCache::kKeepFrames; ++i) frame(false);
    EXPECT_EQ(cache.size(), 2u) << "kept while recently drawn";
    frame(false);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_LT(cache.bytes(), bothBytes);
    const uint64_t made = cache.renders();
    for (int i = 0; i < 300; ++i) frame(false);
    EXPECT_EQ(cache.renders(), made) << "the line on screen is never rendered again";
    // A limit of 0 keeps only lines used in the latest frame. elma was, so it survives here and
    // goes once an empty frame has passed.
    cache.dropUnused(0);
    EXPECT_EQ(cache.size(), 1u) << "drawn in the frame just ended";
    renderer->beginFrame(Color::white());  // a new scene's first frame, without the line
    renderer->endFrame();
    cache.dropUnused(0);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
}

// The render count tells which path a request took: 1 for the green line, 2 once the white line
// exists for tinting, 3 when red has held long enough to get its own copy. inColour tells the
// caller whether the texture already has the colour or still needs the tint.
TEST_F(TextRenderTest, ALineIsMadeInItsColourAndTintedOnlyWhileTheColourChanges) {
    TextCache cache(*renderer);
    const uint32_t green = 0x1E9E4A, red = 0xE53935;
    TextCache::Drawn d = cache.line(FontStyle::Bold, 24, "elma", green);
    ASSERT_NE(d.texture, nullptr);
    EXPECT_TRUE(d.inColour);
    EXPECT_EQ(cache.renders(), 1u);  // in its colour from the start: no white copy
    EXPECT_EQ(cache.line(FontStyle::Bold, 24, "elma", green).texture, d.texture);
    EXPECT_EQ(cache.bytes(), size_t(d.texture->width()) * d.texture->height() * 4);
    EXPECT_EQ(cache.renders(), 1u);
    // A colour that keeps changing (a tween) is the white line tinted, made once.
    for (uint32_t c = 0; c < 20; ++c) {
        TextCache::Drawn t = cache.line(FontStyle::Bold, 24, "elma", red + c);
        EXPECT_FALSE(t.inColour);
        EXPECT_EQ(t.texture, cache.line(FontStyle::Bold, 24, "elma"));
    }
    EXPECT_EQ(cache.renders(), 2u);
    // Two colours taking turns do not churn either.
    for (int i = 0; i < 6; ++i) cache.line(FontStyle::Bold, 24, "elma", i % 2 ? red : green);
    EXPECT_EQ(cache.renders(), 2u);
    // A new colour that holds is made anew, in place of the old one.
    cache.line(FontStyle::Bold, 24, "elma", red);
    // The loop above ended on red at i = 5, so this is the third request for red in a row and the
    // colour counts as held.
    d = cache.line(FontStyle::Bold, 24, "elma", red);
    EXPECT_TRUE(d.inColour);
    EXPECT_EQ(cache.renders(), 3u);
    // Eight bytes a pixel are two textures of four each, the white line and the red one; the green
    // copy is no longer counted.
    EXPECT_EQ(cache.bytes(), size_t(d.texture->width()) * d.texture->height() * 8);
    // White is the white line itself.
    d = cache.line(FontStyle::Bold, 24, "elma", 0xFFFFFF);
    EXPECT_TRUE(d.inColour);
    EXPECT_EQ(d.texture, cache.line(FontStyle::Bold, 24, "elma"));
    EXPECT_EQ(cache.renders(), 3u);
}

TEST_F(TextRenderTest, ALineInItsColourDrawsAsTheTintedWhiteOne) {
    Affine2 pixels;
    pixels.a = pixels.d = 1.0f / 18.0f;
    TextStyle st;
    st.size = 30;
    auto frame = [&](uint32_t rgb) {
        st.color = Color::hex(rgb);
        renderer->beginFrame(Color::hex(0xFFF7E6));
        RenderContext ctx(*renderer, view());
        ctx.drawText("Şarkı söyle", st, Rect::centered(0, 0, 300, 60), pixels);
        renderer->endFrame();
        return renderer->readPixels();
    };
    // This frame uses up the first request, which is made in its own colour at once. Without it
    // the first violet frame would be drawn that way too, and there would be no tinted line to
    // compare.
    SDL_FreeSurface(frame(0x1E9E4A));
    SDL_Surface* tinted = frame(0x8B5CF6);  // a colour asked for once: the white line tinted
    ASSERT_EQ(renderer->textCache().renders(), 2u);
    SDL_Surface* own = frame(0x8B5CF6);  // and again: the line made in that colour
    ASSERT_EQ(renderer->textCache().renders(), 3u);
    // worst is the largest difference in one channel. inked counts pixels whose red is below 200,
    // between the text's 139 and the background's 255, so two blank frames cannot pass as equal.
    int worst = 0, inked = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x) {
            const Uint8* a = static_cast<const Uint8*>(tinted->pixels) + y * tinted->pitch + x * 4;
            const Uint8* b = static_cast<const Uint8*>(own->pixels) + y * own->pitch + x * 4;
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[c] - b[c]));
            inked += a[0] < 200;
        }
    EXPECT_GT(inked, 300);
    EXPECT_LE(worst, 2);  // blending rounds a level or two apart, no more
    SDL_FreeSurface(tinted);
    SDL_FreeSurface(own);
}

TEST_F(TextRenderTest, DrawnTextInksOnlyItsRectangle) {
    renderer->beginFrame(Color::white());
    RenderContext ctx(*renderer, view());
    Affine2 pixels;
    pixels.a = pixels.d = 1.0f / 18.0f;  // local units are screen pixels
    TextStyle st;
    st.size = 28;
    st.hAlign = HAlign::Center;
    st.vAlign = VAlign::Middle;
    TextLayout l = ctx.drawText("Ağaç", st, Rect::centered(0, 0, 120, 40), pixels);
    EXPECT_EQ(l.pixelSize, 28);
    renderer->endFrame();
    Snapshot frame(*renderer);
    int inside = 0, outside = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x) {
            bool dark = frame.at(x, y).r < 128;
            // The 120 by 40 rectangle is centred on pixel (160, 90), which gives columns 100 to
            // 219 and rows 70 to 109.
            bool in = x >= 100 && x < 220 && y >= 70 && y < 110;
            (in ? inside : outside) += dark;
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

}  // namespace
