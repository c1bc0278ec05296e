/*
 * Turns a slug into a named sprite: the packaged SVG is tried first, and a lettered badge drawn
 * from an inline SVG string takes its place when the file is missing or yields no texture.
 */
#include "game/menu/menu_art.h"

#include "engine/platform/app_paths.h"
#include "engine/platform/file_util.h"
#include "engine/render/texture.h"

namespace game {

std::string menuArtPath(const std::string& slug) {
    std::string path = engine::AppPaths::assetPath("art/" + slug + ".svg");
    return !path.empty() && engine::fileExists(path) ? path : "";
}

engine::SpritePtr menuSprite(engine::Scene& scene, const std::string& slug, int sizePx,
                             const std::string& name, const std::string& fallbackLetter,
                             const std::string& colourHex) {
    std::shared_ptr<engine::Texture> tex;
    std::string path = menuArtPath(slug);
    if (!path.empty()) tex = scene.service<engine::TextureCache>().get(path, sizePx);
    if (!tex) {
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
    if (!tex) return nullptr;
    return engine::Sprite::create(tex, name);
}

}  // namespace game
