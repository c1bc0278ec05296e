#pragma once
// Text with SDL_ttf: fonts, <color=...> rich text, layout into a rectangle, a cache of rendered
// lines, and Turkish case mapping. Text is UTF-8 throughout.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_types.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Texture;
class Renderer;

enum class FontStyle { Regular, Bold };

/// The game's fonts (Andika Regular and Bold): a few open fonts per style, set to the pixel size
/// asked for. Game thread only.
class Fonts {
  public:
    /// The font at `pixelSize` (clamped to 1..512); null, logged once, if the file is missing.
    /// Open fonts are shared between sizes: use the pointer at once, since a later get of the
    /// same style may set it to another size.
    static TTF_Font* get(FontStyle style, int pixelSize);
    /// Fonts open now, over both styles.
    static size_t openCount();
    /// The font file of `style` under the asset directory (AppPaths::assetDir(), else the
    /// build tree's assets).
    static std::string path(FontStyle style);
    /// Closes every open font (tests; the program at exit).
    static void closeAll();
};

/// A piece of text in one colour, after rich-text tags are applied.
struct TextSpan {
    std::string text;
    Color color;
    bool operator==(const TextSpan&) const = default;
};

/// Splits `text` at <color=name>, <color=#RRGGBB>, <color=#RRGGBBAA> and </color> tags (nested
/// tags restore the outer colour). Names: red, green, blue, yellow, white, black, orange,
/// purple, cyan, magenta, grey/gray, brown, pink (in the game's palette: green is #1E9E4A, red
/// #E53935). An unknown tag, a bad colour or a stray
/// </color> is kept as literal text. Adjacent text of one colour is merged.
std::vector<TextSpan> parseRichText(std::string_view text, Color base);
/// The text without its colour tags (what parseRichText would show).
std::string stripRichText(std::string_view text);
/// A colour name or #RRGGBB / #RRGGBBAA; false if it is neither.
bool parseColor(std::string_view s, Color& out);

/// Upper/lower case with Turkish rules (i -> İ, ı -> I and back) on top of the Latin letters;
/// other code points are kept.
std::string turkishUpper(std::string_view utf8);
std::string turkishLower(std::string_view utf8);

/// How a text is set.
struct TextStyle {
    FontStyle font = FontStyle::Bold;
    /// Font size (line height basis) in the same local units as the layout rectangle.
    float size = 36;
    Color color = Color::hex(0x2B2D42);
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    /// Break lines at spaces to fit the rectangle's width. Only ' ' breaks: a no-break space
    /// (U+00A0, kNoBreakSpace) keeps a number and its unit together ("1,6 MB").
    bool wrap = true;
    /// A word wider than the line is broken between letters. Off: it stays whole and runs past
    /// the rectangle, and the layout says so (TextLayout::wordOverflow), so the caller can
    /// shrink the text instead; a word broken inside itself reads as two words.
    bool breakWords = true;
    /// Apply <color=...> tags.
    bool richText = true;
    /// Multiplies the font's line height.
    float lineSpacing = 1.0f;
};

/// One positioned piece of a line in a single colour.
struct TextRun {
    std::string text;
    Color color;
    /// The run's box in local units (y up); its height is the font's line height.
    Rect rect;
};

/// The result of layoutText: runs ready to draw, with the size they fill.
struct TextLayout {
    std::vector<TextRun> runs;
    FontStyle font = FontStyle::Bold;
    /// The pixel size glyphs are rasterised at (style.size * pixelScale, rounded).
    int pixelSize = 0;
    /// Screen pixels per local unit the layout was measured for.
    float pixelScale = 1;
    int lineCount = 0;
    /// Width of the widest line and total height, in local units.
    Vec2 extent;
    /// A word was wider than the line and, with breakWords off, left whole.
    bool wordOverflow = false;
};

/// U+00A0 in UTF-8: a space that lines never break at.
inline constexpr const char* kNoBreakSpace = "\xC2\xA0";
/// `text` with its spaces made no-break spaces, so it never wraps inside ("1,6 MB").
std::string keepTogether(std::string_view text);

/// Lays `text` out in `rect` (local units, y up) with `style`. `pixelScale` is the number of
/// screen pixels per local unit where it will be drawn, so glyphs are measured at the size they
/// are shown. Explicit "\n" breaks lines. Game thread only.
TextLayout layoutText(std::string_view text, const TextStyle& style, Rect rect,
                      float pixelScale = 1);
/// Width of one line of plain text in pixels at `pixelSize` (0 if the font is missing).
int measureText(std::string_view text, FontStyle style, int pixelSize);

/// What measuring keeps, per (font style, pixel size): each code point's advance and horizontal
/// ink as the font engine hints them at that size, so the width of a line is a sum that equals
/// TTF_SizeUTF8's, without shaping. A line the font's own rules would change (ligatures, marks,
/// kerning, letters it lacks) is measured by the font engine once per size and kept. Whether a
/// line is such a line does not depend on the size and is found once per style. Least recently
/// used sizes are dropped beyond the byte budget. Process-wide; game thread only.
class GlyphCache {
  public:
    static constexpr size_t kDefaultBudget = 1u << 20;
    static GlyphCache& instance();
    /// Width in pixels of one line of plain text at `pixelSize` (0 for a missing font).
    int lineWidth(FontStyle style, int pixelSize, std::string_view text);
    /// The font's height and line skip at `pixelSize` (0 for a missing font).
    int fontHeight(FontStyle style, int pixelSize);
    int lineSkip(FontStyle style, int pixelSize);
    /// Glyphs and lines kept, over every size and style.
    size_t size() const;
    size_t bytes() const;
    size_t budget() const;
    void setBudget(size_t bytes);
    void clear();
    /// Lines the font engine had to measure (not answered from glyphs or kept widths).
    uint64_t shapedLines() const;
    struct Impl;

  private:
    GlyphCache();
    ~GlyphCache();
    Impl* impl_;
};

/// Rendered lines, one per (font, pixel size, text), in their colour or white glyphs to tint;
/// least recently used entries are dropped beyond the capacity or the byte budget (4 bytes a
/// pixel). Belongs to one renderer.
class TextCache {
  public:
    static constexpr size_t kDefaultBudget = 4u << 20;
    explicit TextCache(Renderer& renderer, size_t capacity = 512,
                       size_t byteBudget = kDefaultBudget);
    ~TextCache();
    /// The line's texture (null for empty text or a missing font).
    std::shared_ptr<Texture> line(FontStyle style, int pixelSize, std::string_view text);
    /// A line to draw in `rgb` (0xRRGGBB): a texture in that colour, drawn untinted (several
    /// times cheaper for the software renderer), made the first time the line is drawn and
    /// again when its colour changes and then holds; while the colour keeps changing (a tween,
    /// or the line shown in two colours at once), the white line to tint (`inColour` false).
    struct Drawn {
        std::shared_ptr<Texture> texture;
        bool inColour = false;
    };
    Drawn line(FontStyle style, int pixelSize, std::string_view text, uint32_t rgb);
    size_t size() const { return map_.size(); }
    size_t capacity() const { return capacity_; }
    void setCapacity(size_t n);
    /// Bytes of the kept textures.
    size_t bytes() const { return bytes_; }
    size_t budget() const { return budget_; }
    void setBudget(size_t bytes);
    void clear();
    /// Lines rendered since creation (misses).
    uint64_t renders() const { return renders_; }
    /// Drops the lines no frame of the last `frames` has drawn (a scene left behind, a label
    /// at the sizes a finished tween went through). Frames are the renderer's frameCount().
    void dropUnused(uint64_t frames);
    /// Frames an undrawn line is kept: what is on screen is drawn in every frame.
    static constexpr uint64_t kKeepFrames = 120;

  private:
    struct Entry {
        std::string key;
        size_t textOffset = 0;  // where the text starts in the key
        // White glyphs to tint, made only when needed; the line in one colour; the colour last
        // asked for.
        std::shared_ptr<Texture> white;
        std::shared_ptr<Texture> coloured;
        uint32_t colouredRgb = 0;
        int64_t askedRgb = -1;
        size_t bytes = 0;
        uint64_t usedAt = 0;  // the renderer's frame count when last drawn
    };
    Entry* find(FontStyle style, int pixelSize, std::string_view text);
    std::shared_ptr<Texture> render(Entry& e, FontStyle style, int pixelSize, uint32_t rgb);
    void trim();
    Renderer& renderer_;
    size_t capacity_;
    size_t budget_;
    size_t bytes_ = 0;
    std::list<Entry> lru_;  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> map_;
    uint64_t renders_ = 0;
};

}  // namespace engine
