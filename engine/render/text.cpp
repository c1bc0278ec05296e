/*
 * Turns UTF-8 text into positioned runs and cached line textures. layoutText splits rich text into
 * coloured spans, breaks them into lines with widths from GlyphCache and returns runs in the
 * caller's units; TextCache renders single lines and keeps their textures. Both draw on one small
 * pool of open fonts that are resized in place, so a TTF_Font pointer holds its size only until
 * the next Fonts::get. The pool and the glyph cache are shared and take no lock, so they belong on
 * one thread. Closing the fonts empties the glyph cache too, while rendered textures stay.
 */
#include "engine/render/text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "engine/platform/app_paths.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

// ---- fonts ----

namespace {

// Each open font holds its own copy of the face's tables, hinting state and shaping data
// (about half a MiB of Andika): a few are kept per style and moved between sizes, rather
// than one per size drawn or measured.
constexpr size_t kFontsPerStyle = 2;

// An open font and the size it is set to now. `usedAt` is the table's clock at its last use, so
// the smallest value marks the slot to resize next.
struct FontSlot {
    TTF_Font* font = nullptr;
    int pixelSize = 0;
    uint64_t usedAt = 0;
};

// Both arrays are indexed by FontStyle cast to int. `clock` counts Fonts::get calls, which gives
// an order of use without reading the time.
struct FontTable {
    std::vector<FontSlot> open[2];
    uint64_t clock = 0;
    bool missingLogged[2] = {false, false};
};

// Never destroyed: fonts may be used by other objects torn down at exit.
FontTable& fonts() {
    static FontTable* t = new FontTable();
    return *t;
}

}  // namespace

std::string Fonts::path(FontStyle style) {
    const char* file =
        style == FontStyle::Bold ? "fonts/Andika-Bold.ttf" : "fonts/Andika-Regular.ttf";
    return AppPaths::assetPath(file);
}

TTF_Font* Fonts::get(FontStyle style, int pixelSize) {
    // Clamped before the lookup, so that 600 and 512 find the same slot.
    pixelSize = std::clamp(pixelSize, 1, 512);
    FontTable& t = fonts();
    std::vector<FontSlot>& slots = t.open[int(style)];
    ++t.clock;
    for (FontSlot& s : slots)
        if (s.pixelSize == pixelSize) {
            s.usedAt = t.clock;
            return s.font;
        }
    // With the style's slots full, the least recently used font is moved to the new size. Asking
    // for 20, 30, 20 and then 40 leaves 20 and 40 open, as 30 was used longest ago. A pointer
    // handed out earlier for that slot now works at the new size, so callers ask again rather than
    // keep one.
    if (slots.size() >= kFontsPerStyle) {
        FontSlot& oldest = *std::min_element(
            slots.begin(), slots.end(),
            [](const FontSlot& a, const FontSlot& b) { return a.usedAt < b.usedAt; });
        // The slot's recorded size changes only after this succeeds, so a failed call does not
        // label the font with a size it was never given.
        if (TTF_SetFontSize(oldest.font, pixelSize) != 0) {
            log::error("text: cannot set a font to " + std::to_string(pixelSize) +
                       " px: " + TTF_GetError());
            return nullptr;
        }
        oldest.pixelSize = pixelSize;
        oldest.usedAt = t.clock;
        return oldest.font;
    }
    // Started on first need; if it fails, the next call tries again.
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log::error(std::string("text: cannot start the font engine: ") + TTF_GetError());
        return nullptr;
    }
    std::string p = path(style);
    TTF_Font* f = TTF_OpenFont(p.c_str(), pixelSize);
    if (!f) {
        // Logged once per style, but the open is tried on each call that needs it, so a file that
        // turns up later is used.
        if (!t.missingLogged[int(style)]) {
            log::error("text: cannot open the font " + p + ": " + TTF_GetError());
            t.missingLogged[int(style)] = true;
        }
        return nullptr;
    }
    slots.push_back({f, pixelSize, t.clock});
    return f;
}

size_t Fonts::openCount() {
    FontTable& t = fonts();
    return t.open[0].size() + t.open[1].size();
}

// Pointers from get are dead after this, and the next get opens the file anew. Clearing the glyph
// cache also frees the HarfBuzz objects it loaded from the same font files.
void Fonts::closeAll() {
    FontTable& t = fonts();
    for (auto& slots : t.open) {
        for (FontSlot& s : slots) TTF_CloseFont(s.font);
        slots.clear();
    }
    GlyphCache::instance().clear();
}

// ---- colours and rich text ----

namespace {

// The -1 for a non-digit lets parseColor store the value and test its sign in one step.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only A to Z change, so the bytes of longer UTF-8 sequences pass through and the result does not
// depend on the locale.
std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

}  // namespace

// Takes # with six or eight hex digits, or a listed name in any letter case. `out` is written only
// on success, so a caller's default survives a failure. For #FF8000 the digits are 15, 15, 8, 0,
// 0, 0, which gives 255, 128, 0 with alpha 255.
bool parseColor(std::string_view s, Color& out) {
    if (!s.empty() && s.front() == '#') {
        if (s.size() != 7 && s.size() != 9) return false;
        int v[8];
        for (size_t i = 1; i < s.size(); ++i)
            if ((v[i - 1] = hexDigit(s[i])) < 0) return false;
        int a = s.size() == 9 ? v[6] * 16 + v[7] : 255;
        out = Color::rgba8(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5], a);
        return true;
    }
    // Named colours follow the game's palette where it has one, so tagged words stay readable
    // on cream panels and white buttons.
    static const std::pair<const char*, uint32_t> names[] = {
        {"red", 0xE53935},   {"green", 0x1E9E4A},   {"blue", 0x2F6FEB},   {"yellow", 0xFFD23F},
        {"white", 0xFFFFFF}, {"black", 0x000000},   {"orange", 0xFF8A3D}, {"purple", 0x8B5CF6},
        {"cyan", 0x00BCD4},  {"magenta", 0xD63AF9}, {"grey", 0x808080},   {"gray", 0x808080},
        {"brown", 0x8D5524}, {"pink", 0xFF7EB6},
    };
    std::string lower = asciiLower(s);
    for (auto& [name, rgb] : names)
        if (lower == name) {
            out = Color::hex(rgb);
            return true;
        }
    return false;
}

// Keeps a stack of colours with `base` at the bottom; the top one colours the text being read. An
// opening tag pushes, a closing tag pops, and the base is never popped. What does not parse as a
// tag stays in the text: an unknown word in brackets, an unclosed bracket, a surplus closing tag.
std::vector<TextSpan> parseRichText(std::string_view text, Color base) {
    std::vector<TextSpan> out;
    std::vector<Color> stack{base};
    std::string pending;
    // Must run before the stack changes, since it stamps the pending text with the top colour.
    // Text of the same colour joins the last span, so a colour pair with nothing inside does not
    // split a run.
    auto flush = [&] {
        if (pending.empty()) return;
        if (!out.empty() && out.back().color == stack.back())
            out.back().text += pending;
        else
            out.push_back({pending, stack.back()});
        pending.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                constexpr std::string_view open = "color=";
                // A tag with nothing after the equals sign is not a tag; the keyword may be in any
                // letter case.
                if (tag.size() > open.size() && asciiLower(tag.substr(0, open.size())) == open) {
                    std::string_view value = tag.substr(open.size());
                    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front())
                        value = value.substr(1, value.size() - 2);
                    Color c;
                    // On failure nothing has been flushed or pushed yet, so the bracket can still
                    // be copied below as plain text.
                    if (parseColor(value, c)) {
                        flush();
                        stack.push_back(c);
                        i = close + 1;
                        continue;
                    }
                } else if (asciiLower(tag) == "/color" && stack.size() > 1) {
                    flush();
                    stack.pop_back();
                    i = close + 1;
                    continue;
                }
            }
        }
        // A bracket that opens no tag is copied alone and the scan goes on right after it, so a
        // true tag further on is found even when both see the same closing bracket.
        pending += text[i];
        ++i;
    }
    flush();
    return out;
}

// Uses the layout's own parser, so the same tags vanish and the same malformed ones stay. The
// colour passed in has no effect on the result.
std::string stripRichText(std::string_view text) {
    std::string out;
    for (auto& s : parseRichText(text, Color::white())) out += s.text;
    return out;
}

// ---- Turkish case mapping ----

namespace {

// Decodes one code point at `i` (advancing it); an invalid byte comes back as -1.
int32_t nextCodePoint(std::string_view s, size_t& i) {
    // The caller must make sure `i` is inside `s`. Each call moves it by at least one byte, which
    // is what ends the callers' loops.
    unsigned char c = s[i];
    // The top bits of the lead byte give the length. 0xC4 shifted by 5 is 6, so two bytes; with
    // 0xB1 after it the result is 4 << 6 | 0x31 = 0x131. A stray continuation byte gets length 0,
    // and a sequence cut off by the end is refused before it is read.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return -1;
    }
    int32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char cc = s[i + k];
        // Only the lead byte is skipped: the byte that broke the sequence may itself start a
        // character.
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

// The reverse of nextCodePoint, with six bits in each trailing byte: 0x130 becomes 0xC0 | 4 and
// 0x80 | 0x30, the bytes C4 B0. Negative values must be kept out, as mapCase does, since they
// would take the first branch.
void appendUtf8(std::string& out, int32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The two Turkish cases must come first. Later rules would turn i into plain I, and the dotless
// 0x131 into 0x130, the dotted capital. Code points with no rule here, such as sharp s (0xDF),
// come back unchanged.
int32_t upperOf(int32_t cp) {
    if (cp == 'i') return 0x130;  // dotted capital I
    if (cp == 0x131) return 'I';  // dotless i
    if (cp >= 'a' && cp <= 'z') return cp - 32;
    // 0xF7 is the division sign, which sits among the letters but has no case.
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 32;
    if (cp == 0xFF) return 0x178;
    // In these ranges the capital is even and its small letter follows: 0x11F & ~1 is 0x11E.
    if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return cp & ~1;
    // Here the capital is the odd one: 0x17E gives 0x17D, and 0x17D stays.
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return (cp & 1) ? cp : cp - 1;
    return cp;
}

int32_t lowerOf(int32_t cp) {
    if (cp == 'I') return 0x131;
    if (cp == 0x130) return 'i';
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
    if (cp == 0x178) return 0xFF;
    if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return cp | 1;
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return (cp & 1) ? cp + 1 : cp;
    return cp;
}

// Applies `f` to each code point that decodes and copies other bytes as they are, so broken UTF-8
// passes through unchanged. The result can be longer than the input: i takes one byte, its Turkish
// capital two.
template <class F>
std::string mapCase(std::string_view s, F f) {
    std::string out;
    out.reserve(s.size() + 4);
    size_t i = 0;
    while (i < s.size()) {
        size_t start = i;
        int32_t cp = nextCodePoint(s, i);
        if (cp < 0)
            out.append(s.substr(start, i - start));
        else
            appendUtf8(out, f(cp));
    }
    return out;
}

}  // namespace

std::string turkishUpper(std::string_view utf8) {
    return mapCase(utf8, upperOf);
}
std::string turkishLower(std::string_view utf8) {
    return mapCase(utf8, lowerOf);
}

// ---- glyph cache ----

namespace {

// Code points kept in a flat table per size (Latin, Latin-1 and Latin Extended-A/B, where the
// game's Turkish and English letters are); the rest go in a map.
constexpr char32_t kFlatGlyphs = 0x250;
// Code points the plain-glyph rule may cover: Latin, Greek and Cyrillic letters, punctuation and
// symbols, whose scripts the font engine sets one glyph after another. Anything else is measured
// by the font engine (scripts that join or reorder, combining marks, default-ignorables).
bool inSimpleScript(char32_t cp) {
    // 0xAD is the soft hyphen, which is normally invisible, and combining marks start at 0x300,
    // just past the second range. The gaps between 0x2010 and 0x2070 leave out line separators and
    // direction controls, among others.
    return (cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0x2FF && cp != 0xAD) ||
           (cp >= 0x370 && cp <= 0x52F) || (cp >= 0x1E00 && cp <= 0x1FFF) ||
           (cp >= 0x2010 && cp <= 0x2027) || (cp >= 0x2030 && cp <= 0x205E) ||
           (cp >= 0x2070 && cp <= 0x2BFF);
}
// One past the highest code point inSimpleScript accepts, so StyleRules::plain has a slot for each
// of them. If a range there is raised, raise this too.
constexpr char32_t kRuleTable = 0x2C00;

// Whole-pixel measures along the line: how far the pen moves, where the ink starts from the pen,
// and how wide it is. `known` tells a glyph that measures zero from one not yet asked for.
struct GlyphBox {
    int16_t advance = 0, left = 0, width = 0;
    bool known = false;
};

// What is remembered for one style and pixel size. `bytes` and `entries` are its share of the
// cache totals, so eviction can subtract them in one step; a change to one side must be made to
// the other, as Impl::grow does.
struct SizeEntry {
    FontStyle style = FontStyle::Bold;
    int pixelSize = 0;
    bool hasFont = false;
    int height = 0, lineSkip = 0;
    std::vector<GlyphBox> flat;
    std::unordered_map<char32_t, GlyphBox> other;
    std::unordered_map<std::string, int> shaped;  // widths the font engine gave
    size_t bytes = 0;
    size_t entries = 0;
};

constexpr size_t kEntryBytes = sizeof(SizeEntry) + 64;
constexpr size_t kNodeBytes = 48;  // a map node with its bucket, roughly

// The font's substitution and positioning rules, read once per style: which glyphs a rule may
// change, and for a line that has one, whether shaping it gives anything but its own glyphs.
struct StyleRules {
    bool loaded = false;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = nullptr;
    hb_set_t* touched = nullptr;
    bool positionsLetters = false;  // kerning or other positioning beyond marks
    std::vector<int8_t> plain;      // per code point below kRuleTable: -1 not yet known
    // The answers of shapesAsGlyphs by line text. Their cost, `lineBytes`, is part of the cache
    // total but of no SizeEntry.
    std::unordered_map<std::string, bool> lines;
    size_t lineBytes = 0;
};

// Opens the font file through HarfBuzz, apart from the SDL_ttf fonts, and gathers in `touched` the
// glyphs that default substitutions may change, plus the marks. plainCodePoint then needs only a
// set lookup to tell whether a glyph can be summed on its own.
void loadRules(StyleRules& r, FontStyle style) {
    std::string p = Fonts::path(style);
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(p.c_str());
    if (!blob) return;  // lines go to the font engine until the file is there
    r.loaded = true;
    r.plain.assign(kRuleTable, -1);
    r.face = hb_face_create(blob, 0);
    // The face keeps its own reference to the blob.
    hb_blob_destroy(blob);
    r.font = hb_font_create(r.face);
    r.buffer = hb_buffer_create();
    r.touched = hb_set_create();
    // The features the shaper applies by default to left-to-right text.
    static const hb_tag_t substitutions[] = {HB_TAG('r', 'v', 'r', 'n'),
                                             HB_TAG('c', 'c', 'm', 'p'),
                                             HB_TAG('l', 'o', 'c', 'l'),
                                             HB_TAG('r', 'l', 'i', 'g'),
                                             HB_TAG('l', 'i', 'g', 'a'),
                                             HB_TAG('c', 'l', 'i', 'g'),
                                             HB_TAG('c', 'a', 'l', 't'),
                                             HB_TAG('r', 'c', 'l', 't'),
                                             HB_TAG('l', 't', 'r', 'a'),
                                             HB_TAG('l', 't', 'r', 'm'),
                                             HB_TAG_NONE};
    static const hb_tag_t positioning[] = {HB_TAG('k', 'e', 'r', 'n'), HB_TAG('d', 'i', 's', 't'),
                                           HB_TAG('c', 'u', 'r', 's'), HB_TAG_NONE};
    hb_set_t* lookups = hb_set_create();
    // Null for scripts and languages takes the lookups of all of them. This can put too many
    // glyphs in `touched`, which costs a shaping check but gives no wrong width.
    hb_ot_layout_collect_lookups(r.face, HB_OT_TAG_GSUB, nullptr, nullptr, substitutions, lookups);
    // The invalid value starts the walk at the first lookup. Only input glyphs are gathered, since
    // a glyph matched merely as context is not itself replaced.
    for (hb_codepoint_t l = HB_SET_VALUE_INVALID; hb_set_next(lookups, &l);)
        hb_ot_layout_lookup_collect_glyphs(r.face, HB_OT_TAG_GSUB, l, nullptr, r.touched, nullptr,
                                           nullptr);
    hb_set_clear(lookups);
    hb_ot_layout_collect_lookups(r.face, HB_OT_TAG_GPOS, nullptr, nullptr, positioning, lookups);
    // A single such lookup rules out plain code points for the whole style, because any pair might
    // be kerned; its lines then go through shapesAsGlyphs.
    r.positionsLetters = !hb_set_is_empty(lookups);
    hb_set_destroy(lookups);
    // Marks are placed on the letter before them: never a plain sum.
    hb_set_t* marks = hb_set_create();
    hb_ot_layout_get_glyphs_in_class(r.face, HB_OT_LAYOUT_GLYPH_CLASS_MARK, marks);
    hb_set_union(r.touched, marks);
    hb_set_destroy(marks);
}

// The reset clears `loaded`, so the next measurement reads the file again, and drops answers that
// belonged to the freed face. It zeroes `lineBytes` without touching the cache total, so the
// caller must reset that, as Impl::clear does.
void freeRules(StyleRules& r) {
    if (r.buffer) hb_buffer_destroy(r.buffer);
    if (r.font) hb_font_destroy(r.font);
    if (r.face) hb_face_destroy(r.face);
    if (r.touched) hb_set_destroy(r.touched);
    r = StyleRules();
}

// A code point no rule of the font can change, with a glyph of its own.
bool plainCodePoint(StyleRules& r, char32_t cp) {
    // These tests come before the table lookup: `cp` is its index, and the table is empty while no
    // font is loaded.
    if (cp >= kRuleTable || !inSimpleScript(cp) || !r.font) return false;
    int8_t& known = r.plain[cp];
    // Worked out once per code point; afterwards the slot holds 0 or 1. Glyph 0 is the font's
    // missing-glyph shape, so characters the font lacks are never plain.
    if (known < 0) {
        hb_codepoint_t g = 0;
        known = hb_font_get_nominal_glyph(r.font, cp, &g) && g != 0 && !r.positionsLetters &&
                !hb_set_has(r.touched, g);
    }
    return known > 0;
}

}  // namespace

// Measures lines in three ways, cheapest first: adding up cached glyph boxes, the same sum once
// HarfBuzz confirms that shaping changes nothing, and last the font engine, whose widths are
// stored by line. `bytes` must equal the shares of all sizes in `lru` plus the `lineBytes` of both
// rule sets, since trim relies on it.
struct GlyphCache::Impl {
    size_t budget = kDefaultBudget;
    size_t bytes = 0;
    size_t entries = 0;
    uint64_t shaped = 0;
    std::list<SizeEntry> lru;  // most recent first
    // List iterators stay valid when their node is moved or others are erased, so they can be
    // stored here.
    std::unordered_map<int, std::list<SizeEntry>::iterator> map;
    StyleRules rules[2];

    // Sizes end at 512, below the factor of 1024, so keys of two styles cannot meet: style 1 at 20
    // px is 1044.
    static int key(FontStyle s, int px) { return int(s) * 1024 + px; }

    // Finds or makes the entry and moves it to the front, where trim leaves it alone. The
    // reference is good until other sizes are asked for or the cache is cleared, as either may
    // remove the entry.
    SizeEntry& entry(FontStyle style, int pixelSize) {
        pixelSize = std::clamp(pixelSize, 1, 512);
        auto it = map.find(key(style, pixelSize));
        if (it != map.end()) {
            if (it->second != lru.begin()) lru.splice(lru.begin(), lru, it->second);
            return *it->second;
        }
        SizeEntry e;
        e.style = style;
        e.pixelSize = pixelSize;
        TTF_Font* font = Fonts::get(style, pixelSize);
        // A missing font is asked for again next time: it may be there later.
        if (!font) {
            // One shared empty entry, kept out of the list and the totals. Its heights are 0 and
            // `hasFont` is false, which callers must check before storing anything in it.
            static SizeEntry none;
            return none;
        }
        e.hasFont = true;
        e.height = TTF_FontHeight(font);
        e.lineSkip = TTF_FontLineSkip(font);
        e.bytes = kEntryBytes;
        bytes += e.bytes;
        lru.push_front(std::move(e));
        map.emplace(key(style, pixelSize), lru.begin());
        // Runs once the entry is in both containers, as trim needs the map and the list to agree.
        trim();
        return lru.front();
    }

    void grow(SizeEntry& e, size_t b, size_t n) {
        e.bytes += b;
        e.entries += n;
        bytes += b;
        entries += n;
    }

    // Fetches a glyph's measures on first use. Growing `flat` moves its boxes, so the reference
    // must be used up before the next call, as the loops in width do.
    const GlyphBox& box(SizeEntry& e, char32_t cp) {
        GlyphBox* g;
        if (cp < kFlatGlyphs) {
            if (e.flat.size() <= cp) {
                size_t before = e.flat.capacity();
                // Grows in two steps: 128 slots are enough for ASCII, and the first letter past
                // it, such as 0x131, brings the full table.
                e.flat.resize(cp < 0x80 ? 0x80 : kFlatGlyphs);
                // Charged by capacity, as that is the memory the vector really holds.
                grow(e, (e.flat.capacity() - before) * sizeof(GlyphBox), 0);
            }
            g = &e.flat[cp];
        } else {
            auto [it, added] = e.other.try_emplace(cp);
            if (added) grow(e, sizeof(GlyphBox) + kNodeBytes, 0);
            g = &it->second;
        }
        if (!g->known) {
            int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
            // Asked for again here rather than kept from entry(), because the pool may have moved
            // that font to another size since.
            if (TTF_Font* font = Fonts::get(e.style, e.pixelSize))
                TTF_GlyphMetrics32(font, Uint32(cp), &minx, &maxx, &miny, &maxy, &advance);
            g->advance = int16_t(advance);
            g->left = int16_t(minx);
            g->width = int16_t(maxx - minx);
            g->known = true;
            grow(e, 0, 1);
        }
        return *g;
    }

    // Whether shaping `text` gives its own glyphs, one after another with their own advances:
    // asked once per style and line, whatever the size.
    bool shapesAsGlyphs(StyleRules& r, std::string_view text) {
        // This answer is not stored, so the line is asked about again once the font file has
        // loaded.
        if (!r.font) return false;
        auto it = r.lines.find(std::string(text));
        if (it != r.lines.end()) return it->second;
        hb_buffer_t* b = r.buffer;
        hb_buffer_clear_contents(b);
        hb_buffer_add_utf8(b, text.data(), int(text.size()), 0, int(text.size()));
        // hb_shape needs a direction; it is fixed here rather than guessed from the text.
        hb_buffer_set_direction(b, HB_DIRECTION_LTR);
        hb_buffer_set_script(b, HB_SCRIPT_UNKNOWN);
        hb_shape(r.font, b, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(b, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, &n);
        bool same = true;
        size_t i = 0;
        unsigned k = 0;
        // Walks the text beside the shaped result. Each code point must give the glyph of the
        // character map, with no offset and the font's own advance. A kerned pair fails on the
        // advance, a ligature on the glyph or the count.
        while (i < text.size() && same) {
            int32_t cp = nextCodePoint(text, i);
            hb_codepoint_t g = 0;
            same = cp > 0 && inSimpleScript(char32_t(cp)) && k < n &&
                   hb_font_get_nominal_glyph(r.font, hb_codepoint_t(cp), &g) && g != 0 &&
                   info[k].codepoint == g && pos[k].x_offset == 0 && pos[k].y_offset == 0 &&
                   pos[k].x_advance == hb_font_get_glyph_h_advance(r.font, g);
            ++k;
        }
        // Shaped glyphs left over at the end count as a difference too.
        same = same && k == n;
        // Lines are short and few; past a quarter of the budget they are asked again.
        if (r.lineBytes > budget / 4) dropLines(r);
        r.lines.emplace(std::string(text), same);
        r.lineBytes += text.size() + kNodeBytes;
        bytes += text.size() + kNodeBytes;
        ++entries;
        return same;
    }

    // Gives the width in whole pixels of the box the font engine would make. Empty text and a
    // missing font give 0 with nothing stored.
    int width(FontStyle style, int pixelSize, std::string_view text) {
        if (text.empty()) return 0;
        SizeEntry& e = entry(style, pixelSize);
        if (!e.hasFont) return 0;
        StyleRules& r = rules[int(style)];
        if (!r.loaded) loadRules(r, style);
        // As the font engine sets a line: each glyph's ink from its pen position, the pen moved
        // by whole-pixel advances; the box holds the ink and the pen's end.
        int x = 0, minx = 0, maxx = 0;
        bool plain = true;
        size_t i = 0;
        while (i < text.size()) {
            int32_t cp = nextCodePoint(text, i);
            // Invalid bytes (-1) and a NUL character both leave the quick path here.
            if (cp <= 0 || !plainCodePoint(r, char32_t(cp))) {
                plain = false;
                break;
            }
            const GlyphBox& g = box(e, char32_t(cp));
            const int at = x + g.left;
            minx = std::min(minx, at);
            maxx = std::max(maxx, at + g.width);
            x += g.advance;
        }
        // The first pass stopped midway, so the sum starts over. The check accepts a line only if
        // each code point decoded and lies in a simple script, so -1 cannot reach box() below.
        if (!plain && shapesAsGlyphs(r, text)) {
            plain = true;
            x = minx = maxx = 0;
            i = 0;
            while (i < text.size()) {
                const GlyphBox& g = box(e, char32_t(nextCodePoint(text, i)));
                const int at = x + g.left;
                minx = std::min(minx, at);
                maxx = std::max(maxx, at + g.width);
                x += g.advance;
            }
        }
        int w = 0;
        if (plain) {
            // Say two glyphs advance 10 each; the first has left -1 and width 9, the second left 1
            // and width 12. The ink runs from -1 to 10 + 1 + 12 = 23 and the pen ends at 20, so
            // the width is 23 - (-1) = 24.
            w = std::max(maxx, x) - minx;
        } else {
            std::string s(text);
            auto it = e.shaped.find(s);
            if (it != e.shaped.end()) return it->second;
            int h = 0;
            // Counts lines sent to the font engine; widths found in `shaped` returned above.
            ++shaped;
            TTF_Font* font = Fonts::get(style, e.pixelSize);
            if (!font || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) w = 0;
            // Must come before the move below, which empties `s`.
            grow(e, s.size() + kNodeBytes, 1);
            e.shaped.emplace(std::move(s), w);
        }
        // One check covers all that was added above. `e` is at the front of the list, so trimming
        // does not remove it.
        if (bytes > budget) trim();
        return w;
    }

    // No SizeEntry owns these answers, so their share is taken out of the totals here.
    void dropLines(StyleRules& r) {
        bytes -= r.lineBytes;
        entries -= r.lines.size();
        r.lines.clear();
        r.lineBytes = 0;
    }

    // Evicts the least recently used sizes first, then the line answers of both styles if the one
    // size left is still too big. That size may stay above the budget by itself.
    void trim() {
        // The newest size always stays: it is being measured.
        while (lru.size() > 1 && bytes > budget) {
            SizeEntry& last = lru.back();
            bytes -= last.bytes;
            entries -= last.entries;
            // The key is read from the node, so this must come before pop_back destroys it.
            map.erase(key(last.style, last.pixelSize));
            lru.pop_back();
        }
        if (bytes > budget)
            for (StyleRules& r : rules) dropLines(r);
    }

    // All that was counted is gone, so the totals go straight to zero. The budget and the count of
    // shaped lines are kept.
    void clear() {
        lru.clear();
        map.clear();
        for (StyleRules& r : rules) freeRules(r);
        bytes = entries = 0;
    }
};

GlyphCache& GlyphCache::instance() {
    // Never destroyed, as the fonts it measures with.
    static GlyphCache* c = new GlyphCache();
    return *c;
}
GlyphCache::GlyphCache() : impl_(new Impl()) {}
GlyphCache::~GlyphCache() {
    delete impl_;
}

int GlyphCache::lineWidth(FontStyle style, int pixelSize, std::string_view text) {
    return impl_->width(style, pixelSize, text);
}
// Gives 0 when the font cannot be opened, which layoutText takes as nothing to lay out.
int GlyphCache::fontHeight(FontStyle style, int pixelSize) {
    return impl_->entry(style, pixelSize).height;
}
int GlyphCache::lineSkip(FontStyle style, int pixelSize) {
    return impl_->entry(style, pixelSize).lineSkip;
}
// Counts measured glyphs, stored line widths and stored shaping answers together, not font sizes.
size_t GlyphCache::size() const {
    return impl_->entries;
}
size_t GlyphCache::bytes() const {
    return impl_->bytes;
}
size_t GlyphCache::budget() const {
    return impl_->budget;
}
// Trims at once, so a smaller budget does not wait for the next measurement.
void GlyphCache::setBudget(size_t bytes) {
    impl_->budget = bytes;
    impl_->trim();
}
void GlyphCache::clear() {
    impl_->clear();
}
uint64_t GlyphCache::shapedLines() const {
    return impl_->shaped;
}

// ---- layout ----

int measureText(std::string_view text, FontStyle style, int pixelSize) {
    return GlyphCache::instance().lineWidth(style, pixelSize, text);
}

namespace {

struct Part {
    std::string text;
    Color color;
};

// A line being filled. `width` adds up words and spaces as each was measured by itself; flushWord
// breaks by it and the alignment uses it.
struct Line {
    std::vector<Part> parts;
    int width = 0;
};

// Widths of lines at one font and size, from the glyph cache.
struct Measure {
    FontStyle style;
    int pixelSize;
    int operator()(std::string_view s) const {
        return GlyphCache::instance().lineWidth(style, pixelSize, s);
    }
};

// Joining equal colours keeps runs as long as they can be. Empty text adds no part, so an empty
// list of parts means a line with nothing on it, as flushWord assumes.
void appendPart(std::vector<Part>& parts, std::string_view text, Color c) {
    if (text.empty()) return;
    if (!parts.empty() && parts.back().color == c)
        parts.back().text += text;
    else
        parts.push_back({std::string(text), c});
}

// Breaks a word wider than the line at code points, greedily.
std::vector<std::vector<Part>> splitLongWord(const Measure& sizeOf, const std::vector<Part>& word,
                                             int maxW) {
    // `plain` is the current piece without its colours. The whole piece is measured again for each
    // added character, because shaping can make it differ from the sum of its letters.
    std::vector<std::vector<Part>> pieces(1);
    std::string plain;
    for (const Part& p : word) {
        size_t i = 0;
        while (i < p.text.size()) {
            size_t start = i;
            nextCodePoint(p.text, i);
            std::string_view ch(p.text.data() + start, i - start);
            std::string trial = plain + std::string(ch);
            // A piece takes at least one character even if that is wider than maxW; without the
            // empty test the first piece could stay blank. With characters 10 px wide and maxW 25,
            // abcde becomes ab, cd, e.
            if (!plain.empty() && sizeOf(trial) > maxW) {
                pieces.emplace_back();
                plain.clear();
                trial = std::string(ch);
            }
            plain = trial;
            appendPart(pieces.back(), ch, p.color);
        }
    }
    return pieces;
}

}  // namespace

// layoutText breaks only at plain spaces and newlines, so words joined this way are measured and
// wrapped as one. Going byte by byte is fine, as no byte of a longer UTF-8 sequence equals a
// space.
std::string keepTogether(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        if (c == ' ')
            out += kNoBreakSpace;
        else
            out += c;
    }
    return out;
}

// Works in whole pixels at the final size and divides by the scale at the end, so runs come back
// in the units of `rect`. Words are gathered across colour spans and placed on lines first;
// alignment follows, since it needs the number of lines and their widths.
TextLayout layoutText(std::string_view text, const TextStyle& style, Rect rect, float pixelScale) {
    TextLayout out;
    out.font = style.font;
    // Written as a negation so that NaN is caught along with zero and negative scales.
    if (!(pixelScale > 0)) pixelScale = 1;
    out.pixelScale = pixelScale;
    // Size 24 at scale 1.5 gives 36 px. The limits are those of Fonts::get, so the size stored in
    // the layout is the one the font really has.
    out.pixelSize = std::clamp(int(std::lround(style.size * pixelScale)), 1, 512);
    GlyphCache& glyphs = GlyphCache::instance();
    const int fontH = glyphs.fontHeight(style.font, out.pixelSize);
    if (fontH <= 0 || text.empty()) return out;
    const Measure sizeOf{style.font, out.pixelSize};

    std::vector<TextSpan> spans = style.richText
                                      ? parseRichText(text, style.color)
                                      : std::vector<TextSpan>{{std::string(text), style.color}};

    const bool wrap = style.wrap && rect.w > 0;
    // Rounded to the nearest pixel, so a box that comes out at 99.99 px still holds a line of 100.
    const int maxW = int(std::floor(rect.w * pixelScale + 0.5f));
    const int spaceW = std::max(1, sizeOf(" "));

    std::vector<Line> lines(1);
    std::vector<Part> word;
    int pendingSpaces = 0;  // spaces before the next word on the current line
    Color spaceColor = style.color;

    // A word in several colours is measured as one string, so colour tags do not change where
    // lines break.
    auto wordWidth = [&](const std::vector<Part>& w) {
        if (w.size() == 1) return sizeOf(w[0].text);
        std::string plain;
        for (auto& p : w) plain += p.text;
        return sizeOf(plain);
    };
    // Spaces are written only when a word follows them, so trailing ones add no width. Those at
    // the start of the text or after a newline are kept as an indent.
    auto placeWord = [&](const std::vector<Part>& w, int width) {
        Line& line = lines.back();
        if (pendingSpaces > 0) {
            appendPart(line.parts, std::string(size_t(pendingSpaces), ' '), spaceColor);
            line.width += pendingSpaces * spaceW;
        }
        pendingSpaces = 0;
        for (auto& p : w) appendPart(line.parts, p.text, p.color);
        line.width += width;
    };
    auto flushWord = [&] {
        if (word.empty()) return;
        int w = wordWidth(word);
        Line& line = lines.back();
        bool lineEmpty = line.parts.empty();
        // With maxW 100, a line at 60 and one space of 5, a word of 35 just fits and one of 40
        // moves down. A line with no parts is never left, so a word that is too long makes no
        // blank line before itself.
        if (wrap && !lineEmpty && line.width + pendingSpaces * spaceW + w > maxW) {
            lines.emplace_back();
            pendingSpaces = 0;  // spaces at a soft break are not shown
            lineEmpty = true;
        }
        // The maxW test covers a box that rounds to 0 px, where splitting would put each character
        // on its own line.
        if (wrap && w > maxW && maxW > 0 && !style.breakWords) {
            out.wordOverflow = true;
            placeWord(word, w);
        } else if (wrap && w > maxW && maxW > 0) {
            auto pieces = splitLongWord(sizeOf, word, maxW);
            for (size_t k = 0; k < pieces.size(); ++k) {
                // The first piece uses the line chosen above. The last piece stays the current
                // line, so the next word may follow on it.
                if (k > 0) lines.emplace_back();
                placeWord(pieces[k], wordWidth(pieces[k]));
            }
        } else {
            placeWord(word, w);
        }
        word.clear();
    };

    for (const TextSpan& span : spans) {
        size_t start = 0;
        // The extra step past the end hands over the tail of the span without ending the word, so
        // a word that changes colour midway stays in one piece.
        for (size_t i = 0; i <= span.text.size(); ++i) {
            char c = i < span.text.size() ? span.text[i] : '\0';
            if (i < span.text.size() && c != ' ' && c != '\n') continue;
            appendPart(word, std::string_view(span.text).substr(start, i - start), span.color);
            start = i + 1;
            if (i == span.text.size()) break;
            flushWord();
            if (c == ' ') {
                ++pendingSpaces;
                spaceColor = span.color;
            } else {
                // A newline adds a line even if the current one is empty, so two in a row leave a
                // blank line that counts towards the height.
                lines.emplace_back();
                pendingSpaces = 0;
            }
        }
    }
    flushWord();

    const int lineSkip = std::max(
        1, int(std::lround(glyphs.lineSkip(style.font, out.pixelSize) * style.lineSpacing)));
    // The last line counts with its font height, not its skip: three lines with skip 30 and height
    // 28 take 2 * 30 + 28 = 88.
    const int totalH = int(lines.size() - 1) * lineSkip + fontH;
    const float boxW = rect.w * pixelScale, boxH = rect.h * pixelScale;
    float top = 0;
    // Halving can leave half a pixel, hence the rounding. Text taller than the box gets a negative
    // top and spills over evenly above and below.
    if (style.vAlign == VAlign::Middle) top = std::round((boxH - totalH) * 0.5f);
    if (style.vAlign == VAlign::Bottom) top = boxH - totalH;

    int widest = 0;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        widest = std::max(widest, line.width);
        float x = 0;
        if (style.hAlign == HAlign::Center) x = std::round((boxW - line.width) * 0.5f);
        if (style.hAlign == HAlign::Right) x = boxW - line.width;
        float y = top + float(li) * lineSkip;
        for (const Part& p : line.parts) {
            // A one-word line was measured already; longer runs are measured whole so the box
            // matches the rendered line to the pixel.
            bool oneWord = line.parts.size() == 1 && p.text.find(' ') == std::string::npos;
            int w = oneWord ? line.width : sizeOf(p.text);
            // A run of spaces alone is not drawn but still moves `x` below.
            if (p.text.find_first_not_of(' ') != std::string::npos) {
                TextRun run;
                run.text = p.text;
                run.color = p.color;
                // `y` counts down in pixels while `rect` has y up, so the lower edge is taken from
                // yMax. With yMax 100, y 6, font height 28 and scale 2 it is 100 - 34 / 2 = 83.
                run.rect = {rect.x + x / pixelScale, rect.yMax() - (y + fontH) / pixelScale,
                            w / pixelScale, fontH / pixelScale};
                out.runs.push_back(std::move(run));
            }
            x += w;
        }
    }
    out.lineCount = int(lines.size());
    out.extent = {widest / pixelScale, totalH / pixelScale};
    return out;
}

// ---- rendered line cache ----

TextCache::TextCache(Renderer& renderer, size_t capacity, size_t byteBudget)
    : renderer_(renderer), capacity_(capacity), budget_(byteBudget) {}
TextCache::~TextCache() = default;

// Finds or makes the entry for a line, stamps it with the current frame and puts it at the front,
// where trim spares it. It renders nothing: a new entry has no texture until line() asks for one.
TextCache::Entry* TextCache::find(FontStyle style, int pixelSize, std::string_view text) {
    if (text.empty()) return nullptr;
    std::string key;
    key.reserve(text.size() + 8);
    key += char('0' + int(style));
    key += std::to_string(pixelSize);
    // Keeps size and text apart: without it, size 2 with text 0a and size 20 with text a would
    // share a key.
    key += '\x1f';
    const size_t offset = key.size();
    key += text;
    auto it = map_.find(key);
    if (it != map_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second);
        it->second->usedAt = renderer_.frameCount();
        return &*it->second;
    }
    // Checked before the insert, so no entry is stored for a font that cannot be opened.
    if (!Fonts::get(style, pixelSize)) return nullptr;
    Entry e;
    e.key = key;
    e.textOffset = offset;
    e.usedAt = renderer_.frameCount();
    lru_.push_front(std::move(e));
    map_.emplace(std::move(key), lru_.begin());
    return &lru_.front();
}

// Charges the new texture to both the entry and the cache total. The caller stores it in the entry
// and, if it replaces another, gives back the old one's bytes.
std::shared_ptr<Texture> TextCache::render(Entry& e, FontStyle style, int pixelSize, uint32_t rgb) {
    TTF_Font* f = Fonts::get(style, pixelSize);
    if (!f) return nullptr;
    SDL_Surface* s =
        TTF_RenderUTF8_Blended(f, e.key.c_str() + e.textOffset,
                               SDL_Color{Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255});
    if (!s) {
        log::error(std::string("text: cannot render a line: ") + TTF_GetError());
        return nullptr;
    }
    auto tex = Texture::fromSurface(s, &renderer_);
    SDL_FreeSurface(s);
    if (!tex) return nullptr;
    ++renders_;
    const size_t b = size_t(tex->width()) * size_t(tex->height()) * 4;
    e.bytes += b;
    bytes_ += b;
    return tex;
}

std::shared_ptr<Texture> TextCache::line(FontStyle style, int pixelSize, std::string_view text) {
    Entry* e = find(style, pixelSize, text);
    if (!e) return nullptr;
    if (!e->white) e->white = render(*e, style, pixelSize, 0xFFFFFF);
    // The caller shares ownership, so the texture outlives a later eviction of its entry.
    auto tex = e->white;
    trim();
    return tex;
}

// The flag returned with the texture is true if it already has the colour, false for a white one
// still to be tinted. Asking for red, green, green gives red made at once, then white with false,
// then green made in place of red.
TextCache::Drawn TextCache::line(FontStyle style, int pixelSize, std::string_view text,
                                 uint32_t rgb) {
    rgb &= 0xFFFFFF;
    if (rgb == 0xFFFFFF) {
        auto white = line(style, pixelSize, text);
        return {white, white != nullptr};
    }
    Entry* e = find(style, pixelSize, text);
    if (!e) return {};
    // A colour asked for once may be a tween passing through, and a line shown in two colours
    // at once takes turns: only the same colour twice running makes the line anew.
    const bool again = e->askedRgb == int64_t(rgb);
    // Stored only after `again` has compared the previous request.
    e->askedRgb = rgb;
    Drawn out;
    if (e->coloured && e->colouredRgb == rgb) {
        out = {e->coloured, true};
    } else if (!e->coloured || again) {
        if (auto tex = render(*e, style, pixelSize, rgb)) {
            if (e->coloured) {
                // render has already charged the new texture, so the old one's share must go, or
                // the total would creep up and trim would evict too early.
                const size_t old = size_t(e->coloured->width()) * e->coloured->height() * 4;
                e->bytes -= old;
                bytes_ -= old;
            }
            e->coloured = tex;
            e->colouredRgb = rgb;
            out = {std::move(tex), true};
        }
    }
    // Also reached when rendering in colour failed, so the white line is tried in its place.
    if (!out.texture) {
        if (!e->white) e->white = render(*e, style, pixelSize, 0xFFFFFF);
        out = {e->white, false};
    }
    trim();
    return out;
}

void TextCache::setCapacity(size_t n) {
    // At least 1, as trim keeps the newest line anyway.
    capacity_ = std::max<size_t>(n, 1);
    trim();
}

void TextCache::setBudget(size_t bytes) {
    budget_ = bytes;
    trim();
}

// Going over either limit, lines or bytes, evicts from the back. One line larger than the whole
// budget stays while it is the only one.
void TextCache::trim() {
    // The newest line always stays: it is about to be drawn.
    while (map_.size() > 1 && (map_.size() > capacity_ || bytes_ > budget_)) {
        bytes_ -= lru_.back().bytes;
        map_.erase(lru_.back().key);
        lru_.pop_back();
    }
}

// With `frames` 60 at frame 200, a line last used at 139 goes and one used at 140 stays. Adding to
// `usedAt` avoids the unsigned wrap that `now - frames` would have in the first frames. Unlike
// trim, this may empty the cache.
void TextCache::dropUnused(uint64_t frames) {
    // Most recently drawn first: the unused ones are all at the back.
    const uint64_t now = renderer_.frameCount();
    while (!lru_.empty() && lru_.back().usedAt + frames < now) {
        bytes_ -= lru_.back().bytes;
        map_.erase(lru_.back().key);
        lru_.pop_back();
    }
}

// Textures still held by callers live on; the limits stay as set.
void TextCache::clear() {
    bytes_ = 0;
    map_.clear();
    lru_.clear();
}

}  // namespace engine
