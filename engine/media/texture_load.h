#pragma once
// Pictures loaded straight into textures: decoded on the media workers, made into a texture on
// the game thread (on the current renderer) as the load turns done.
#include <memory>
#include <string>

#include "engine/media/media_load.h"

namespace engine {

class Texture;

using TextureLoad = MediaLoad<std::shared_ptr<Texture>>;

/// Game thread: starts loading the picture `url` ("file://" + directory + "/" + name, or a
/// path); when done, result() is a texture ready to draw, or null with error() set. Counts in
/// LocalLoads until the texture has been made. With `maxSide` > 0 the picture is reduced first
/// (MediaLoader::fitPicture), off the game thread.
std::shared_ptr<TextureLoad> loadTexture(const std::string& url, int maxSide = 0);

}  // namespace engine
