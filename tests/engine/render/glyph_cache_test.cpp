// Measuring from the glyph cache: widths equal the font engine's own for every line, and
// layouts equal the ones measured by shaping every line (recorded before the cache existed).
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/text.h"

using namespace engine;

namespace {

constexpr FontStyle B = FontStyle::Bold, R = FontStyle::Regular;

// The font engine's width of a line: what the cache must give back.
int shapedWidth(FontStyle style, int px, const std::string& s) {
    int w = 0, h = 0;
    TTF_Font* f = Fonts::get(style, px);
    // A missing font or an SDL_ttf error gives -1, which no real line has as its width, so it
    // cannot pass for a measurement.
    if (!f || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return -1;
    return w;
}

// Lines of the game's kinds: Turkish and English words, ligatures (fi, ff, ffi), marks, a
// no-break space, letters the font lacks, broken UTF-8, a lone space.
const char* const kLines[] = {
    "Hayvanlar",
    "Hafıza Kartları",
    "İğne ipliği",
    "ÇĞİÖŞÜ çğıöşü",
    "grandmother",
    "1,6\xC2\xA0MB",
    "fiyat",
    "office",
    "affluent",
    "ffi fl",
    "Ünite 3: Renkler —",
    "cafe\xCC\x81",
    "nai\xCC\x88ve",
    "\xFF"
    "bozuk \xC3 yaz",
    "yıldız ★ ☺ \xF0\x9F\x98\x80",
    " ",
    "   ",
    "a  b",
    "AVA To Ty LT W. r, Yo",
    "jíj ǰ į",
    "Oyna!",
    "Seviye 12 / 15",
    "\xC2\xAD"
    "x",
    "ab\xE2\x80\x8B"
    "cd",
    "Привет мир",
    "Ωμέγα",
};

// Deterministic mixed lines from the letters the game shows.
std::vector<std::string> mixedLines(int count) {
    // The 64 pieces include the pairs "ff" and "fi", and the space stands twice. This makes
    // ligatures and word gaps more frequent than an even choice of letters would.
    static const char* const pieces[] = {
        "a", "b", "c", "ç", "d", "e", "f", "g", "ğ", "h", "ı", "i", "j", "k", "l",  "m",
        "n", "o", "ö", "p", "r", "s", "ş", "t", "u", "ü", "v", "y", "z", "A", "Ç",  "G",
        "Ğ", "I", "İ", "O", "Ö", "S", "Ş", "U", "Ü", "W", "Q", "x", "w", "q", " ",  " ",
        "0", "7", ".", ",", "!", "?", ":", "'", "-", "(", ")", "/", "é", "—", "ff", "fi"};
    std::vector<std::string> out;
    // The fixed seed makes the lines the same on each run, so a failing line can be produced
    // again. Changing the seed, the constants or the pieces changes what is tested.
    uint32_t seed = 12345;
    for (int i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence does not depend on
        // the compiler.
        seed = seed * 1664525u + 1013904223u;
        // The top four bits give 0 to 15, so a line has 1 to 16 pieces and is never empty.
        int n = 1 + int(seed >> 28);
        std::string s;
        for (int k = 0; k < n; ++k) {
            seed = seed * 1664525u + 1013904223u;
            // The upper half of the seed is used because the low bits of such a generator repeat
            // after short cycles. Its 65,536 values divide evenly among the 64 pieces, so none is
            // favoured by the remainder.
            s += pieces[(seed >> 16) % (sizeof pieces / sizeof *pieces)];
        }
        out.push_back(s);
    }
    return out;
}

// The cache is one instance shared by the whole test program. SetUp empties it so that entries
// from an earlier test cannot stand in for work this one wants to see, and TearDown gives back the
// budget that a test may have lowered.
class GlyphCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A missing font stops the test here with its path in the message, before the many
        // comparisons that would each fail for that one reason.
        ASSERT_NE(Fonts::get(B, 20), nullptr) << Fonts::path(B);
        GlyphCache::instance().clear();
        budget_ = GlyphCache::instance().budget();
    }
    void TearDown() override { GlyphCache::instance().setBudget(budget_); }
    size_t budget_ = 0;
};

TEST_F(GlyphCacheTest, WidthsEqualTheFontEnginesAtEverySize) {
    std::vector<std::string> lines(std::begin(kLines), std::end(kLines));
    // The fixed lines cover known hard cases. The 120 generated ones add neighbouring letters that
    // nobody picked by hand, where kerning may differ.
    for (auto& s : mixedLines(120)) lines.push_back(s);
    std::vector<int> sizes;
    // Widths are whole pixels and do not grow evenly from one size to the next, so a match at 20
    // px says little about 21 px. Sizes 1 to 64 are therefore checked one by one, and larger ones
    // by sample.
    for (int px = 1; px <= 64; ++px) sizes.push_back(px);
    for (int px : {72, 96, 128, 200, 333, 512}) sizes.push_back(px);
    // Twice, the second time from what the first kept.
    for (int round = 0; round < 2; ++round)
        for (FontStyle style : {R, B})
            for (int px : sizes)
                for (const std::string& s : lines) {
                    // ASSERT stops at the first difference. With 146 lines, 70 sizes, two styles
                    // and two rounds there are 40,880 comparisons, and one fault could otherwise
                    // print thousands of messages.
                    ASSERT_EQ(measureText(s, style, px), shapedWidth(style, px, s))
                        << "\"" << s << "\" at " << px << " px, "
                        << (style == B ? "bold" : "regular") << ", round " << round;
                }
}

TEST_F(GlyphCacheTest, OnlyLinesTheFontShapesGoToTheFontEngine) {
    GlyphCache& cache = GlyphCache::instance();
    // None of these lines holds a ligature such as "fi" or "ff", so their widths should come from
    // single glyphs and kerning pairs alone. A line with a ligature would break the unchanged
    // count below.
    const char* const plain[] = {"Hayvanlar",   "İğne ipliği",   "Hafıza Kartları",
                                 "grandmother", "ÇĞİÖŞÜ çğıöşü", "Seviye 12 / 15"};
    // The counter is compared with its value at this point, so the test does not rely on it
    // starting from zero.
    const uint64_t before = cache.shapedLines();
    for (int px = 10; px <= 80; ++px)
        for (const char* s : plain) measureText(s, B, px);
    EXPECT_EQ(cache.shapedLines(), before);
    // A ligature: once per size, then kept.
    for (int round = 0; round < 3; ++round)
        for (int px = 10; px <= 80; ++px) measureText("fiyat", B, px);
    // Sizes 10 to 80 are 71 sizes. The three rounds ask 213 times, but only the first round may
    // shape; a result dropped between rounds would raise the count.
    EXPECT_EQ(cache.shapedLines(), before + 71);
}

TEST_F(GlyphCacheTest, StaysWithinItsBudgetAndStillMeasuresRight) {
    GlyphCache& cache = GlyphCache::instance();
    const std::vector<std::string> lines = mixedLines(40);
    // The 153 sizes and 40 lines make 6,120 measurements, meant to put pressure on the budget the
    // cache starts with.
    for (int px = 8; px <= 160; ++px)
        for (const std::string& s : lines) measureText(s, B, px);
    EXPECT_LE(cache.bytes(), cache.budget());
    EXPECT_GT(cache.size(), 0u);

    // 64 << 10 is 65,536 bytes. Nothing is measured before the next check, so lowering the budget
    // must itself drop entries and not wait for the next insertion.
    cache.setBudget(64 << 10);
    EXPECT_LE(cache.bytes(), cache.budget());
    const size_t entriesAfterTrim = cache.size();
    for (int px = 8; px <= 160; ++px)
        for (const std::string& s : lines) {
            // The cache was filled with the bold font and this loop asks for the regular one, so
            // it needs new entries while the budget is tight. The width must stay right even when
            // the data it needs has just been dropped.
            ASSERT_EQ(measureText(s, R, px), shapedWidth(R, px, s)) << s << " at " << px;
            // Checked after each measurement, because a cache that overshoots and trims later
            // would pass a single check at the end.
            ASSERT_LE(cache.bytes(), cache.budget());
        }
    // Lines times sizes is 40 * 153 = 6,120, so the entry count must have grown by less than one
    // for each measurement made.
    EXPECT_LT(cache.size(), entriesAfterTrim + lines.size() * 153);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    // The byte count is kept beside the entries. If adding and dropping did not balance, something
    // other than zero would be left here.
    EXPECT_EQ(cache.bytes(), 0u);
}

TEST_F(GlyphCacheTest, HeightAndLineSkipAreTheFonts) {
    // The smallest and the largest size of the width test, with two ordinary ones between.
    for (int px : {1, 13, 36, 512}) {
        TTF_Font* f = Fonts::get(B, px);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(GlyphCache::instance().fontHeight(B, px), TTF_FontHeight(f));
        EXPECT_EQ(GlyphCache::instance().lineSkip(B, px), TTF_FontLineSkip(f));
    }
    // An empty line is 0 wide at once, with no glyph to look up.
    EXPECT_EQ(measureText("", B, 30), 0);
}

// Rows are filled by position, so a field added or moved here shifts the meaning of the values in
// each row of the table below. The width and height are those of the box; its corner is fixed in
// the test.
struct LayoutCase {
    const char* text;
    FontStyle font;
    float size, scale, w, h;
    // With breakWords off, a word wider than the box stays whole and is reported: "grandmother"
    // keeps its 384 in a box of 200 and gives ovf=1. With it on, the same word is split over three
    // lines. With rich off, colour tags are ordinary text and take up width.
    bool wrap, breakWords, rich;
    HAlign ha;
    VAlign va;
    // A factor on the step from line to line, rounded to whole pixels. At 0.8 a line height of 49
    // gives 39.2, so 39, and five lines take 49 + 4 * 39 = 205.
    float spacing;
};

// Each row belongs to the entry of kLayoutsBefore at the same index, so a row added, moved or
// removed here needs the same change there. In the first row a line of 182 by 59 is centred in a
// box of 400 by 80 at (10, -20): x is 10 + (400 - 182) / 2 = 119, and y is -20 + (80 - 59) / 2 =
// -9.5, recorded as -10.
const LayoutCase kLayoutCases[] = {
    {"Hayvanlar", B, 36, 1, 400, 80, true, true, true, HAlign::Center, VAlign::Middle, 1},
    {"Hafıza Kartları", B, 36, 1.5f, 160, 120, true, false, true, HAlign::Center, VAlign::Middle,
     1},
    {"Hafıza Kartları", R, 22, 2, 0, 40, true, true, true, HAlign::Left, VAlign::Top, 1},
    {"İğne ipliği şişe ÇĞİÖŞÜ çğıöşü", B, 30, 1, 220, 300, true, true, true, HAlign::Left,
     VAlign::Top, 1},
    {"İğne ipliği şişe ÇĞİÖŞÜ çğıöşü", R, 17, 1.25f, 90, 300, true, true, true, HAlign::Right,
     VAlign::Bottom, 1.2f},
    {"grandmother", B, 60, 1, 200, 100, true, false, true, HAlign::Center, VAlign::Middle, 1},
    {"grandmother", B, 60, 1, 200, 300, true, true, true, HAlign::Center, VAlign::Middle, 1},
    {"grandmother", R, 9, 0.75f, 20, 300, true, true, true, HAlign::Left, VAlign::Top, 1},
    {"Toplam boyut 1,6\xC2\xA0MB indirilsin mi?", B, 40, 1, 330, 200, true, true, true,
     HAlign::Left, VAlign::Top, 1},
    {"Toplam boyut 1,6\xC2\xA0MB indirilsin mi?", R, 28, 1.333f, 180, 200, true, false, true,
     HAlign::Center, VAlign::Middle, 1},
    {"fiyat ffi fl office affluent", B, 32, 1, 150, 300, true, true, true, HAlign::Left,
     VAlign::Top, 1},
    {"fiyat ffi fl office affluent", R, 25, 1.6f, 0, 60, false, true, true, HAlign::Right,
     VAlign::Middle, 1},
    {"<color=green>Doğru</color> cevap <color=#E53935>yanlış</color> değil", B, 34, 1, 210, 200,
     true, true, true, HAlign::Center, VAlign::Top, 1},
    {"<color=green>Doğru</color> cevap <color=#E53935>yanlış</color> değil", B, 34, 1, 210, 200,
     true, true, false, HAlign::Left, VAlign::Top, 1},
    {"a <color=red>b<color=blue>c</color>d</color>e ff<color=green>i</color>", R, 40, 1, 1000, 100,
     true, true, true, HAlign::Left, VAlign::Top, 1},
    {"a  b   c    d", B, 26, 1, 70, 200, true, true, true, HAlign::Left, VAlign::Top, 1},
    {"a  b   c    d", B, 26, 1, 1000, 200, true, true, true, HAlign::Center, VAlign::Top, 1},
    {"bir\niki\n\nüç\n", R, 30, 1, 300, 300, true, true, true, HAlign::Left, VAlign::Middle, 0.8f},
    {" baştaki ve sondaki ", B, 30, 1, 120, 300, true, true, true, HAlign::Right, VAlign::Top, 1},
    {"şşşşşşşşşşşşşşşşşşşş", B, 24, 1, 60, 400, true, true, true, HAlign::Left, VAlign::Top, 1},
    {"<color=red>şşşşşşşşşş</color>ğğğğğğğğğğ", R, 24, 2, 70, 400, true, true, true, HAlign::Center,
     VAlign::Top, 1},
    {"Ünite 3: Renkler ve Şekiller \xE2\x80\x94 çok güzel!", B, 44, 1, 380, 200, true, true, true,
     HAlign::Center, VAlign::Middle, 1},
    {"Ünite 3: Renkler ve Şekiller \xE2\x80\x94 çok güzel!", R, 12.5f, 1, 60, 200, true, true, true,
     HAlign::Left, VAlign::Top, 1},
    {"cafe\xCC\x81 nai\xCC\x88ve", B, 36, 1, 100, 200, true, true, true, HAlign::Left, VAlign::Top,
     1},
    {"\xFF"
     "bozuk \xC3 yaz\xC4\xB1",
     R, 30, 1, 500, 100, true, true, true, HAlign::Left, VAlign::Top, 1},
    {"yıldız \xE2\x98\x85 g\xC3\xBCl\xC3\xBC\xC5\x9F \xE2\x98\xBA \xF0\x9F\x98\x80", B, 30, 1, 500,
     100, true, true, true, HAlign::Left, VAlign::Top, 1},
    {"Merhaba!", B, 520, 1, 3000, 900, true, true, true, HAlign::Center, VAlign::Middle, 1},
    {"Oyna", B, 0.4f, 1, 30, 10, true, true, true, HAlign::Center, VAlign::Middle, 1},
    {"Seviye 12 / 15", B, 36, 0.5f, 300, 100, false, true, true, HAlign::Left, VAlign::Bottom, 1},
    {"The quick brown fox jumps over the lazy dog", R, 20, 3, 150, 400, true, true, true,
     HAlign::Left, VAlign::Top, 1.5f},
    {"AVA To Ty LT W. r, Yo", B, 48, 1, 1000, 100, true, true, true, HAlign::Left, VAlign::Top, 1},
    {"   ", B, 30, 1, 100, 100, true, true, true, HAlign::Left, VAlign::Top, 1},
    {"<color=nope>x</color> 3 < 4 <b>", R, 30, 1, 400, 100, true, true, true, HAlign::Left,
     VAlign::Top, 1},
};

// Layouts measured by shaping each line, before glyphs were cached.
const char* const kLayoutsBefore[] = {
    "px=36 lines=1 ext=182.000,59.000 ovf=0 |Hayvanlar@119.000,-10.000,182.000,59.000#2B2D42",
    "px=54 lines=2 ext=142.000,117.333 ovf=0 |Hafıza@32.667,40.000,114.667,58.667#2B2D42 "
    "|Kartları@19.333,-18.667,142.000,58.667#2B2D42",
    "px=44 lines=1 ext=151.000,35.500 ovf=0 |Hafıza Kartları@10.000,-15.500,151.000,35.500#2B2D42",
    "px=30 lines=2 ext=218.000,98.000 ovf=0 |İğne ipliği şişe@10.000,231.000,208.000,49.000#2B2D42 "
    "|ÇĞİÖŞÜ çğıöşü@10.000,182.000,218.000,49.000#2B2D42",
    "px=21 lines=4 ext=79.200,125.600 ovf=0 |İğne ipliği@20.800,78.400,79.200,27.200#2B2D42 "
    "|şişe@70.400,45.600,29.600,27.200#2B2D42 |ÇĞİÖŞÜ@35.200,12.800,64.800,27.200#2B2D42 "
    "|çğıöşü@50.400,-20.000,49.600,27.200#2B2D42",
    "px=60 lines=1 ext=384.000,97.000 ovf=1 |grandmother@-82.000,-19.000,384.000,97.000#2B2D42",
    "px=60 lines=3 ext=181.000,291.000 ovf=0 |grand@23.000,178.000,174.000,97.000#2B2D42 "
    "|mothe@20.000,81.000,181.000,97.000#2B2D42 |r@96.000,-16.000,29.000,97.000#2B2D42",
    "px=7 lines=3 ext=20.000,48.000 ovf=0 |gran@10.000,264.000,20.000,16.000#2B2D42 "
    "|dmo@10.000,248.000,18.667,16.000#2B2D42 |ther@10.000,232.000,20.000,16.000#2B2D42",
    "px=40 lines=3 ext=323.000,195.000 ovf=0 |Toplam boyut@10.000,115.000,264.000,65.000#2B2D42 "
    "|1,6\xC2\xA0"
    "MB indirilsin@10.000,50.000,323.000,65.000#2B2D42 |mi?@10.000,-15.000,68.000,65.000#2B2D42",
    "px=37 lines=3 ext=174.794,135.034 ovf=0 |Toplam boyut@12.251,102.731,174.794,45.011#2B2D42 "
    "|1,6\xC2\xA0"
    "MB@54.261,57.719,90.773,45.011#2B2D42 |indirilsin mi?@19.002,12.708,162.041,45.011#2B2D42",
    "px=32 lines=3 ext=145.000,156.000 ovf=0 |fiyat ffi fl@10.000,228.000,145.000,52.000#2B2D42 "
    "|office@10.000,176.000,83.000,52.000#2B2D42 |affluent@10.000,124.000,121.000,52.000#2B2D42",
    "px=40 lines=1 ext=265.000,40.625 ovf=0 |fiyat ffi fl office "
    "affluent@-255.000,-10.625,265.000,40.625#2B2D42",
    "px=34 lines=2 ext=206.000,110.000 ovf=0 |Doğru@12.000,125.000,102.000,55.000#1E9E4A | "
    "cevap@114.000,125.000,104.000,55.000#2B2D42 |yanlış@20.000,70.000,100.000,55.000#E53935 | "
    "değil@120.000,70.000,90.000,55.000#2B2D42",
    "px=34 lines=7 ext=206.000,385.000 ovf=0 |<color=gree@10.000,125.000,196.000,55.000#2B2D42 "
    "|n>Doğru</c@10.000,70.000,198.000,55.000#2B2D42 |olor> "
    "cevap@10.000,15.000,190.000,55.000#2B2D42 |<color=#E53@10.000,-40.000,206.000,55.000#2B2D42 "
    "|935>yanlış<@10.000,-95.000,202.000,55.000#2B2D42 "
    "|/color>@10.000,-150.000,121.000,55.000#2B2D42 |değil@10.000,-205.000,81.000,55.000#2B2D42",
    "px=40 lines=1 ext=166.000,65.000 ovf=0 |a @10.000,15.000,33.000,65.000#2B2D42 "
    "|b@43.000,15.000,23.000,65.000#E53935 |c@66.000,15.000,20.000,65.000#2F6FEB "
    "|d@86.000,15.000,23.000,65.000#E53935 |e ff@109.000,15.000,59.000,65.000#2B2D42 "
    "|i@168.000,15.000,11.000,65.000#1E9E4A",
    "px=26 lines=2 ext=57.000,84.000 ovf=0 |a  b@10.000,138.000,45.000,42.000#2B2D42 |c    "
    "d@10.000,96.000,57.000,42.000#2B2D42",
    "px=26 lines=1 ext=123.000,42.000 ovf=0 |a  b   c    d@449.000,138.000,123.000,42.000#2B2D42",
    "px=30 lines=5 ext=38.000,205.000 ovf=0 |bir@10.000,183.000,38.000,49.000#2B2D42 "
    "|iki@10.000,144.000,31.000,49.000#2B2D42 |üç@10.000,66.000,32.000,49.000#2B2D42",
    "px=30 lines=3 ext=116.000,147.000 ovf=0 | baştaki@14.000,231.000,116.000,49.000#2B2D42 "
    "|ve@98.000,182.000,32.000,49.000#2B2D42 |sondaki@17.000,133.000,113.000,49.000#2B2D42",
    "px=24 lines=4 ext=60.000,156.000 ovf=0 |şşşşş@10.000,341.000,60.000,39.000#2B2D42 "
    "|şşşşş@10.000,302.000,60.000,39.000#2B2D42 |şşşşş@10.000,263.000,60.000,39.000#2B2D42 "
    "|şşşşş@10.000,224.000,60.000,39.000#2B2D42",
    "px=48 lines=4 ext=69.000,156.000 ovf=0 |şşşşşş@10.500,341.000,69.000,39.000#E53935 "
    "|şşşş@15.500,302.000,46.000,39.000#E53935 |ğ@61.500,302.000,13.000,39.000#2B2D42 "
    "|ğğğğğ@12.500,263.000,65.000,39.000#2B2D42 |ğğğğ@19.000,224.000,52.000,39.000#2B2D42",
    "px=44 lines=3 ext=357.000,213.000 ovf=0 |Ünite 3: "
    "Renkler@27.000,116.000,347.000,71.000#2B2D42 |ve Şekiller — "
    "çok@22.000,45.000,356.000,71.000#2B2D42 |güzel!@135.000,-26.000,130.000,71.000#2B2D42",
    "px=13 lines=6 ext=60.000,126.000 ovf=0 |Ünite 3:@10.000,159.000,48.000,21.000#2B2D42 "
    "|Renkler@10.000,138.000,47.000,21.000#2B2D42 |ve@10.000,117.000,14.000,21.000#2B2D42 "
    "|Şekiller —@10.000,96.000,60.000,21.000#2B2D42 |çok@10.000,75.000,20.000,21.000#2B2D42 "
    "|güzel!@10.000,54.000,38.000,21.000#2B2D42",
    "px=36 lines=2 ext=94.000,118.000 ovf=0 |cafe\xCC\x81"
    "@10.000,121.000,74.000,59.000#2B2D42 |nai\xCC\x88"
    "ve@10.000,62.000,94.000,59.000#2B2D42",
    "px=30 lines=1 ext=212.000,49.000 ovf=0 |\xFF"
    "bozuk \xC3"
    " yazı@10.000,31.000,211.000,49.000#2B2D42",
    "px=30 lines=1 ext=251.000,49.000 ovf=0 |yıldız ★ gülüş ☺ "
    "😀@10.000,31.000,251.000,49.000#2B2D42",
    "px=512 lines=1 ext=2427.000,825.000 ovf=0 |Merhaba!@297.000,17.000,2427.000,825.000#2B2D42",
    "px=1 lines=1 ext=4.000,2.000 ovf=0 |Oyna@23.000,-16.000,4.000,2.000#2B2D42",
    "px=18 lines=1 ext=252.000,58.000 ovf=0 |Seviye 12 / 15@10.000,-20.000,252.000,58.000#2B2D42",
    "px=60 lines=4 ext=137.667,178.333 ovf=0 |The quick@10.000,347.667,88.000,32.333#2B2D42 |brown "
    "fox@10.000,299.000,92.000,32.333#2B2D42 |jumps over the@10.000,250.333,137.667,32.333#2B2D42 "
    "|lazy dog@10.000,201.667,76.333,32.333#2B2D42",
    "px=48 lines=1 ext=516.000,78.000 ovf=0 |AVA To Ty LT W. r, "
    "Yo@10.000,2.000,516.000,78.000#2B2D42",
    "px=30 lines=1 ext=0.000,49.000 ovf=0",
    "px=30 lines=2 ext=380.000,98.000 ovf=0 |<color=nope>x</color> 3 "
    "<@10.000,31.000,380.000,49.000#2B2D42 |4 <b>@10.000,-18.000,79.000,49.000#2B2D42",
};

// Turns a layout into one line of text, so a single string comparison covers sizes, line count,
// overflow, positions and colours, and a failure shows both versions whole. The recorded strings
// depend on this exact format: a change to it invalidates them even if the layouts stay the same.
std::string describe(const TextLayout& l) {
    // Only numbers are printed into the buffer. The text of a run has no fixed length and is
    // appended as a string, so it cannot be cut off here.
    char buf[160];
    std::snprintf(buf, sizeof buf, "px=%d lines=%d ext=%.3f,%.3f ovf=%d", l.pixelSize, l.lineCount,
                  l.extent.x, l.extent.y, int(l.wordOverflow));
    // Copied out now because the loop below prints into the same buffer.
    std::string s = buf;
    // A run is a stretch of one colour on one line, so a line with a coloured word gives several.
    // Empty lines give none: the text with "iki", a blank line and a closing line break counts
    // five lines but lists three runs.
    for (auto& r : l.runs) {
        // Three decimals suit positions divided by scales such as 1.5 or 3, and hide float noise
        // smaller than that. Adding 0.5 before the cut to int rounds each colour channel to the
        // nearest byte; without it a 43 that came back as 42.9999 would print as 2A instead of 2B.
        std::snprintf(buf, sizeof buf, "@%.3f,%.3f,%.3f,%.3f#%02X%02X%02X", r.rect.x, r.rect.y,
                      r.rect.w, r.rect.h, int(r.color.r * 255 + 0.5f), int(r.color.g * 255 + 0.5f),
                      int(r.color.b * 255 + 0.5f));
        s += " |" + r.text + buf;
    }
    return s;
}

TEST_F(GlyphCacheTest, LayoutsAreTheSameAsWhenEveryLineWasShaped) {
    // A row without its recorded line stops the build. Two entries swapped in one table still
    // compile, and show up only as mismatches when the test runs.
    static_assert(std::size(kLayoutCases) == std::size(kLayoutsBefore));
    for (size_t i = 0; i < std::size(kLayoutCases); ++i) {
        const LayoutCase& c = kLayoutCases[i];
        SCOPED_TRACE(c.text);
        // A fresh style for each row, so no setting carries over. The colour is left at its
        // default, which is the 2B2D42 in the recorded lines; a new default would change almost
        // all of them.
        TextStyle st;
        st.font = c.font;
        st.size = c.size;
        st.wrap = c.wrap;
        st.breakWords = c.breakWords;
        st.richText = c.rich;
        st.hAlign = c.ha;
        st.vAlign = c.va;
        st.lineSpacing = c.spacing;
        // The corner is away from zero and differs in x and y, so a layout that ignored the box's
        // origin or mixed up its axes would not match. Here y grows upwards: text at the top of a
        // box 300 high, with lines of 49, starts at -20 + 300 - 49 = 231, and the next line lies
        // lower, at 182.
        EXPECT_EQ(describe(layoutText(c.text, st, Rect{10, -20, c.w, c.h}, c.scale)),
                  kLayoutsBefore[i]);
    }
}

}  // namespace
