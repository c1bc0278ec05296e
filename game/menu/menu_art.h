#pragma once
// The menu's pictures: flat emoji art rasterised at the size they are shown, with a drawn
// stand-in when the art package is not installed.
#include <string>

#include "engine/render/sprite.h"

namespace engine {
class Scene;
}

namespace game {

/// The art file for `slug` ("rocket") in the asset directory's art/, or "" when the art package
/// is missing.
std::string menuArtPath(const std::string& slug);
/// A sprite of `slug` at `sizePx`, named `name`; when the art is missing, a round badge with
/// `fallbackLetter` in `colourHex` ("#FF8A3D"). Game thread.
engine::SpritePtr menuSprite(engine::Scene& scene, const std::string& slug, int sizePx,
                             const std::string& name, const std::string& fallbackLetter,
                             const std::string& colourHex);

}  // namespace game
