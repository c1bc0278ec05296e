#pragma once
// The game's pictures for every scene: our own small SVG icons, and the flat emoji pictures of
// the art package where it is installed beside the build, with a drawn stand-in when it is not.
// Rasterised once per scene and size. Game thread.
#include <string>

#include "engine/core/scene.h"
#include "engine/render/sprite.h"

namespace game {

enum class Icon {
    Play,
    Pause,
    Home,
    Retry,
    MusicOn,
    MusicOff,
    StarLit,
    StarUnlit,
    Heart,
    HeartEmpty,
    Info,
    Close,
    Tap,     ///< a fingertip with a ring: "touch here"
    Trophy,  ///< grading pictures, used when the art package is missing
    Smile,
    ThumbsUp,
};

/// The icon as a sprite of `sizePx` pixels on its longer side (named after the icon).
engine::SpritePtr icon(engine::Scene& scene, Icon which, int sizePx = 128);

/// The Fluent Emoji flat picture `slug` ("trophy", "party-popper") from the art package, or the
/// icon `fallback` when the package is not installed.
engine::SpritePtr emoji(engine::Scene& scene, const std::string& slug, Icon fallback,
                        int sizePx = 256);

/// The art package's flat folder (art/ in the asset directory), or "" when it is not installed.
std::string emojiDir();

/// The art file for `slug` ("rocket") in the asset directory's art/, or "" when the art package
/// is missing.
std::string menuArtPath(const std::string& slug);
/// A sprite of `slug` at `sizePx`, named `name`; when the art is missing, a round badge with
/// `fallbackLetter` in `colourHex` ("#FF8A3D").
engine::SpritePtr menuSprite(engine::Scene& scene, const std::string& slug, int sizePx,
                             const std::string& name, const std::string& fallbackLetter,
                             const std::string& colourHex);

}  // namespace game
