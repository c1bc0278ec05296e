#include "engine/render/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "engine/platform/app_paths.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

// ---- fonts ----

namespace {

struct FontTable {
    std::map<std::pair<int, int>, TTF_Font*> open;
    std::unordered_map<TTF_Font*, int> spaceWidths;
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
    pixelSize = std::clamp(pixelSize, 1, 512);
    FontTable& t = fonts();
    auto key = std::make_pair(int(style), pixelSize);
    auto it = t.open.find(key);
    if (it != t.open.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log::error(std::string("text: cannot start the font engine: ") + TTF_GetError());
        return nullptr;
    }
    std::string p = path(style);
    TTF_Font* f = TTF_OpenFont(p.c_str(), pixelSize);
    if (!f) {
        if (!t.missingLogged[int(style)]) {
            log::error("text: cannot open the font " + p + ": " + TTF_GetError());
            t.missingLogged[int(style)] = true;
        }
        return nullptr;
    }
    t.open.emplace(key, f);
    return f;
}

void Fonts::closeAll() {
    FontTable& t = fonts();
    for (auto& [k, f] : t.open) TTF_CloseFont(f);
    t.open.clear();
    t.spaceWidths.clear();
}

// ---- colours and rich text ----

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

}  // namespace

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

std::vector<TextSpan> parseRichText(std::string_view text, Color base) {
    std::vector<TextSpan> out;
    std::vector<Color> stack{base};
    std::string pending;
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
                if (tag.size() > open.size() && asciiLower(tag.substr(0, open.size())) == open) {
                    std::string_view value = tag.substr(open.size());
                    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front())
                        value = value.substr(1, value.size() - 2);
                    Color c;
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
        pending += text[i];
        ++i;
    }
    flush();
    return out;
}

std::string stripRichText(std::string_view text) {
    std::string out;
    for (auto& s : parseRichText(text, Color::white())) out += s.text;
    return out;
}

// ---- Turkish case mapping ----

namespace {

// Decodes one code point at `i` (advancing it); an invalid byte comes back as -1.
int32_t nextCodePoint(std::string_view s, size_t& i) {
    unsigned char c = s[i];
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return -1;
    }
    int32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char cc = s[i + k];
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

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

int32_t upperOf(int32_t cp) {
    if (cp == 'i') return 0x130;  // dotted capital I
    if (cp == 0x131) return 'I';  // dotless i
    if (cp >= 'a' && cp <= 'z') return cp - 32;
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 32;
    if (cp == 0xFF) return 0x178;
    if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return cp & ~1;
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

// ---- layout ----

int measureText(std::string_view text, FontStyle style, int pixelSize) {
    if (text.empty()) return 0;
    TTF_Font* f = Fonts::get(style, pixelSize);
    if (!f) return 0;
    int w = 0, h = 0;
    std::string s(text);
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

namespace {

struct Part {
    std::string text;
    Color color;
};

struct Line {
    std::vector<Part> parts;
    int width = 0;
};

// Width of a space per open font; asked for by every layout.
int spaceWidth(TTF_Font* f) {
    auto& widths = fonts().spaceWidths;
    auto it = widths.find(f);
    if (it != widths.end()) return it->second;
    int w = 0, h = 0;
    TTF_SizeUTF8(f, " ", &w, &h);
    w = std::max(1, w);
    widths.emplace(f, w);
    return w;
}

int sizeOf(TTF_Font* f, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return w;
}

void appendPart(std::vector<Part>& parts, std::string_view text, Color c) {
    if (text.empty()) return;
    if (!parts.empty() && parts.back().color == c)
        parts.back().text += text;
    else
        parts.push_back({std::string(text), c});
}

// Breaks a word wider than the line at code points, greedily.
std::vector<std::vector<Part>> splitLongWord(TTF_Font* f, const std::vector<Part>& word, int maxW) {
    std::vector<std::vector<Part>> pieces(1);
    std::string plain;
    for (const Part& p : word) {
        size_t i = 0;
        while (i < p.text.size()) {
            size_t start = i;
            nextCodePoint(p.text, i);
            std::string_view ch(p.text.data() + start, i - start);
            std::string trial = plain + std::string(ch);
            if (!plain.empty() && sizeOf(f, trial) > maxW) {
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

TextLayout layoutText(std::string_view text, const TextStyle& style, Rect rect, float pixelScale) {
    TextLayout out;
    out.font = style.font;
    if (!(pixelScale > 0)) pixelScale = 1;
    out.pixelScale = pixelScale;
    out.pixelSize = std::clamp(int(std::lround(style.size * pixelScale)), 1, 512);
    TTF_Font* f = Fonts::get(style.font, out.pixelSize);
    if (!f || text.empty()) return out;

    std::vector<TextSpan> spans = style.richText
                                      ? parseRichText(text, style.color)
                                      : std::vector<TextSpan>{{std::string(text), style.color}};

    const bool wrap = style.wrap && rect.w > 0;
    const int maxW = int(std::floor(rect.w * pixelScale + 0.5f));
    const int spaceW = spaceWidth(f);

    std::vector<Line> lines(1);
    std::vector<Part> word;
    int pendingSpaces = 0;  // spaces before the next word on the current line
    Color spaceColor = style.color;

    auto wordWidth = [&](const std::vector<Part>& w) {
        if (w.size() == 1) return sizeOf(f, w[0].text);
        std::string plain;
        for (auto& p : w) plain += p.text;
        return sizeOf(f, plain);
    };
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
        if (wrap && !lineEmpty && line.width + pendingSpaces * spaceW + w > maxW) {
            lines.emplace_back();
            pendingSpaces = 0;  // spaces at a soft break are not shown
            lineEmpty = true;
        }
        if (wrap && w > maxW && maxW > 0 && !style.breakWords) {
            out.wordOverflow = true;
            placeWord(word, w);
        } else if (wrap && w > maxW && maxW > 0) {
            auto pieces = splitLongWord(f, word, maxW);
            for (size_t k = 0; k < pieces.size(); ++k) {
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
                lines.emplace_back();
                pendingSpaces = 0;
            }
        }
    }
    flushWord();

    const int lineSkip = std::max(1, int(std::lround(TTF_FontLineSkip(f) * style.lineSpacing)));
    const int fontH = TTF_FontHeight(f);
    const int totalH = int(lines.size() - 1) * lineSkip + fontH;
    const float boxW = rect.w * pixelScale, boxH = rect.h * pixelScale;
    float top = 0;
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
            int w = oneWord ? line.width : sizeOf(f, p.text);
            if (p.text.find_first_not_of(' ') != std::string::npos) {
                TextRun run;
                run.text = p.text;
                run.color = p.color;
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

TextCache::TextCache(Renderer& renderer, size_t capacity)
    : renderer_(renderer), capacity_(capacity) {}
TextCache::~TextCache() = default;

std::shared_ptr<Texture> TextCache::line(FontStyle style, int pixelSize, std::string_view text) {
    if (text.empty()) return nullptr;
    std::string key;
    key.reserve(text.size() + 8);
    key += char('0' + int(style));
    key += std::to_string(pixelSize);
    key += '\x1f';
    key += text;
    auto it = map_.find(key);
    if (it != map_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->texture;
    }
    TTF_Font* f = Fonts::get(style, pixelSize);
    if (!f) return nullptr;
    // White glyphs: the run's colour is applied when drawing, so one texture serves every colour.
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, key.c_str() + (key.size() - text.size()),
                                            SDL_Color{255, 255, 255, 255});
    if (!s) {
        log::error(std::string("text: cannot render a line: ") + TTF_GetError());
        return nullptr;
    }
    auto tex = Texture::fromSurface(s, &renderer_);
    SDL_FreeSurface(s);
    if (!tex) return nullptr;
    ++renders_;
    lru_.push_front({key, tex});
    map_.emplace(std::move(key), lru_.begin());
    trim();
    return tex;
}

void TextCache::setCapacity(size_t n) {
    capacity_ = std::max<size_t>(n, 1);
    trim();
}

void TextCache::trim() {
    while (map_.size() > capacity_) {
        map_.erase(lru_.back().key);
        lru_.pop_back();
    }
}

void TextCache::clear() {
    map_.clear();
    lru_.clear();
}

}  // namespace engine
