#include "game/kit/art.h"

#include <filesystem>
#include <map>
#include <utility>

#include "engine/platform/app_paths.h"
#include "engine/platform/file_util.h"
#include "engine/render/texture.h"

namespace game {

namespace {

// Icons are drawn on a 100 x 100 canvas in the game's palette: white glyphs for coloured
// buttons, gold stars with an ink rim, a red heart.
const char* svgOf(Icon which) {
    // The strings are literals, so the returned pointer stays valid for the whole run. At a size
    // of 128 the 100-unit canvas gets 1.28 pixels a unit, which makes a 5-unit rim 6.4 pixels
    // wide. There is no default case, so a compiler that checks enum switches can report an icon
    // added without a picture.
    switch (which) {
        case Icon::Play:
            // The stroke has the colour of the fill: it thickens the triangle by 5 units on each
            // side and rounds its corners.
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><path d="M32 20 L80 50 L32 80 Z" fill="#fff" stroke="#fff" stroke-width="10" stroke-linejoin="round"/></svg>)";
        case Icon::Pause:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><rect x="24" y="18" width="18" height="64" rx="8" fill="#fff"/><rect x="58" y="18" width="18" height="64" rx="8" fill="#fff"/></svg>)";
        case Icon::Home:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><path d="M50 16 L86 48 L76 48 L76 84 L58 84 L58 62 L42 62 L42 84 L24 84 L24 48 L14 48 Z" fill="#fff" stroke="#fff" stroke-width="6" stroke-linejoin="round"/></svg>)";
        case Icon::Retry:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><path d="M74 38 A28 28 0 1 0 78 58" fill="none" stroke="#fff" stroke-width="13" stroke-linecap="round"/><path d="M62 20 L84 24 L80 46 Z" fill="#fff" stroke="#fff" stroke-width="6" stroke-linejoin="round"/></svg>)";
        case Icon::MusicOn:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><path d="M38 70 L38 24 L78 16 L78 62" fill="none" stroke="#fff" stroke-width="9" stroke-linejoin="round"/><ellipse cx="29" cy="72" rx="13" ry="10" fill="#fff"/><ellipse cx="69" cy="64" rx="13" ry="10" fill="#fff"/></svg>)";
        case Icon::MusicOff:
            // The note of MusicOn at 0.7 opacity, so nothing shifts when the two are swapped. The
            // red slash comes last in the string because SVG paints later elements on top.
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><path d="M38 70 L38 24 L78 16 L78 62" fill="none" stroke="#fff" stroke-width="9" stroke-linejoin="round" opacity="0.7"/><ellipse cx="29" cy="72" rx="13" ry="10" fill="#fff" opacity="0.7"/><ellipse cx="69" cy="64" rx="13" ry="10" fill="#fff" opacity="0.7"/><path d="M16 16 L84 84" stroke="#FF5A5F" stroke-width="11" stroke-linecap="round"/></svg>)";
        case Icon::StarLit:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><path d="M50 8 L62 36 L92 38 L69 58 L76 88 L50 72 L24 88 L31 58 L8 38 L38 36 Z" fill="#FFD23F" stroke="#2B2D42" stroke-width="5" stroke-linejoin="round"/><path d="M50 22 L57 39 L42 41 Z" fill="#FFF3B0"/></svg>)";
        case Icon::StarUnlit:
            // Uses the very outline of StarLit in dull colours, so lighting a star changes its
            // colour but not its place or size.
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><path d="M50 8 L62 36 L92 38 L69 58 L76 88 L50 72 L24 88 L31 58 L8 38 L38 36 Z" fill="#E4DCCB" stroke="#B8AE9C" stroke-width="5" stroke-linejoin="round"/></svg>)";
        case Icon::Heart:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><path d="M50 86 C20 64 8 48 8 32 C8 18 19 10 30 10 C40 10 46 16 50 24 C54 16 60 10 70 10 C81 10 92 18 92 32 C92 48 80 64 50 86 Z" fill="#FF5A5F" stroke="#2B2D42" stroke-width="5" stroke-linejoin="round"/><ellipse cx="30" cy="30" rx="8" ry="6" fill="#FFB3B5"/></svg>)";
        case Icon::HeartEmpty:
            // Shares its path with Heart for the same reason; a change to one outline has to be
            // made in both.
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><path d="M50 86 C20 64 8 48 8 32 C8 18 19 10 30 10 C40 10 46 16 50 24 C54 16 60 10 70 10 C81 10 92 18 92 32 C92 48 80 64 50 86 Z" fill="#E4DCCB" stroke="#B8AE9C" stroke-width="5" stroke-linejoin="round"/></svg>)";
        case Icon::Info:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><circle cx="50" cy="26" r="9" fill="#fff"/><rect x="41" y="42" width="18" height="42" rx="8" fill="#fff"/></svg>)";
        case Icon::Close:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><path d="M24 24 L76 76 M76 24 L24 76" stroke="#fff" stroke-width="14" stroke-linecap="round"/></svg>)";
        case Icon::Tap:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><circle cx="50" cy="50" r="40" fill="none" stroke="#FFFFFF" stroke-width="7" opacity="0.9"/><circle cx="50" cy="50" r="22" fill="#FFD9B8" stroke="#2B2D42" stroke-width="5"/><circle cx="44" cy="44" r="6" fill="#FFFFFF" opacity="0.8"/></svg>)";
        case Icon::Trophy:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><path d="M28 12 L72 12 L70 44 C68 58 58 64 50 64 C42 64 32 58 30 44 Z" fill="#FFD23F" stroke="#2B2D42" stroke-width="5" stroke-linejoin="round"/><path d="M28 20 C10 20 12 44 31 46 M72 20 C90 20 88 44 69 46" fill="none" stroke="#2B2D42" stroke-width="5"/><rect x="44" y="62" width="12" height="14" fill="#E0A800" stroke="#2B2D42" stroke-width="4"/><rect x="30" y="76" width="40" height="12" rx="4" fill="#8B5CF6" stroke="#2B2D42" stroke-width="4"/></svg>)";
        case Icon::Smile:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><circle cx="50" cy="50" r="40" fill="#FFD23F" stroke="#2B2D42" stroke-width="5"/><ellipse cx="36" cy="42" rx="5" ry="7" fill="#2B2D42"/><ellipse cx="64" cy="42" rx="5" ry="7" fill="#2B2D42"/><path d="M30 58 C38 74 62 74 70 58" fill="none" stroke="#2B2D42" stroke-width="6" stroke-linecap="round"/></svg>)";
        case Icon::ThumbsUp:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><rect x="12" y="44" width="18" height="42" rx="4" fill="#8B5CF6" stroke="#2B2D42" stroke-width="5"/><path d="M30 46 L44 18 C50 12 58 16 56 26 L54 38 L80 38 C88 38 90 46 86 52 L78 80 C76 84 72 86 68 86 L30 86 Z" fill="#FFD23F" stroke="#2B2D42" stroke-width="5" stroke-linejoin="round"/></svg>)";
    }
    return "";
}

// The name is half of the cache key as well as the sprite's name, so two icons with one name would
// be served each other's picture at equal sizes.
const char* nameOf(Icon which) {
    switch (which) {
        case Icon::Play:
            return "play";
        case Icon::Pause:
            return "pause";
        case Icon::Home:
            return "home";
        case Icon::Retry:
            return "retry";
        case Icon::MusicOn:
            return "musicOn";
        case Icon::MusicOff:
            return "musicOff";
        case Icon::StarLit:
            return "starLit";
        case Icon::StarUnlit:
            return "starUnlit";
        case Icon::Heart:
            return "heart";
        case Icon::HeartEmpty:
            return "heartEmpty";
        case Icon::Info:
            return "info";
        case Icon::Close:
            return "close";
        case Icon::Tap:
            return "tap";
        case Icon::Trophy:
            return "trophy";
        case Icon::Smile:
            return "smile";
        case Icon::ThumbsUp:
            return "thumbsUp";
    }
    return "icon";
}

// Sprites made in this scene, by name and size; dropped with the scene like its textures.
class IconCache : public engine::SceneService {
  public:
    // One entry for each name and pixel size: the same icon at 128 and at 256 is rasterised twice
    // and held twice.
    std::map<std::pair<std::string, int>, engine::SpritePtr> sprites;
};

}  // namespace

engine::SpritePtr icon(engine::Scene& scene, Icon which, int sizePx) {
    auto& cache = scene.service<IconCache>();
    const auto key = std::make_pair(std::string(nameOf(which)), sizePx);
    if (auto it = cache.sprites.find(key); it != cache.sprites.end()) return it->second;
    auto sprite =
        engine::Sprite::create(engine::Texture::fromSvg(svgOf(which), sizePx), nameOf(which));
    cache.sprites[key] = sprite;
    return sprite;
}

std::string emojiDir() {
    const std::string dir = engine::AppPaths::assetPath("art");
    std::error_code ec;
    // The error_code overload makes a failed query read as "not a directory" instead of throwing.
    return !dir.empty() && std::filesystem::is_directory(dir, ec) ? dir : std::string();
}

engine::SpritePtr emoji(engine::Scene& scene, const std::string& slug, Icon fallback, int sizePx) {
    auto& cache = scene.service<IconCache>();
    // The prefix keeps slugs apart from icon names: the slug "heart" is stored as "emoji:heart"
    // and cannot collide with the entry "heart" that Icon::Heart has at the same size.
    const auto key = std::make_pair("emoji:" + slug, sizePx);
    if (auto it = cache.sprites.find(key); it != cache.sprites.end()) return it->second;
    engine::SpritePtr sprite;
    // Looked up on the first call that misses the cache and then kept for the whole run, so art
    // installed later is found only after a restart.
    static const std::string dir = emojiDir();
    std::error_code ec;
    if (!dir.empty() && std::filesystem::exists(dir + "/" + slug + ".svg", ec)) {
        auto& textures = scene.service<engine::TextureCache>();
        sprite = engine::Sprite::create(textures.get(dir + "/" + slug + ".svg", sizePx), slug);
    }
    // Serves a missing folder, a missing file and a sprite that could not be made alike.
    if (!sprite) sprite = icon(scene, fallback, sizePx);
    cache.sprites[key] = sprite;
    return sprite;
}

std::string menuArtPath(const std::string& slug) {
    std::string path = engine::AppPaths::assetPath("art/" + slug + ".svg");
    // For "rocket" the path ends in art/rocket.svg; an empty answer tells menuSprite to draw its
    // badge.
    return !path.empty() && engine::fileExists(path) ? path : "";
}

engine::SpritePtr menuSprite(engine::Scene& scene, const std::string& slug, int sizePx,
                             const std::string& name, const std::string& fallbackLetter,
                             const std::string& colourHex) {
    std::shared_ptr<engine::Texture> tex;
    std::string path = menuArtPath(slug);
    if (!path.empty()) tex = scene.service<engine::TextureCache>().get(path, sizePx);
    // Covers both a file that is absent and one that gave no texture, so an unreadable picture
    // also ends as a badge.
    if (!tex) {
        // The circle's radius of 46 and half its 5-unit stroke reach 48.5, inside the half canvas
        // of 50, so the rim is not cut. The letter and the colour go into the markup unchanged:
        // they have to be plain text and a colour that SVG understands.
        std::string svg =
            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
            "<circle cx='50' cy='50' r='46' fill='" +
            colourHex +
            "' stroke='#2B2D42' "
            "stroke-width='5'/><text x='50' y='66' font-size='46' text-anchor='middle' "
            "font-family='sans-serif' font-weight='bold' fill='#FFFFFF'>" +
            fallbackLetter + "</text></svg>";
        tex = engine::Texture::fromSvg(svg, sizePx);
    }
    // Callers have to expect null when even the badge gives no texture.
    if (!tex) return nullptr;
    return engine::Sprite::create(tex, name);
}

}  // namespace game
