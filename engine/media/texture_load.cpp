#include "engine/media/texture_load.h"

#include "engine/media/media_loader.h"
#include "engine/render/texture.h"

namespace engine {

std::shared_ptr<TextureLoad> loadTexture(const std::string& url, int maxSide) {
    auto load = std::make_shared<TextureLoad>(url);
    // The picture handle is dropped after its hook: the surface is freed once uploaded.
    MediaLoader::loadPicture(
        url,
        [load](PictureLoad& picture) {
            if (!picture.ok()) {
                load->finish(nullptr, picture.error());
                return;
            }
            auto texture = Texture::fromSurface(picture.result().surface.get());
            load->finish(texture,
                         texture ? std::string() : picture.url() + ": cannot make a texture");
        },
        maxSide);
    return load;
}

}  // namespace engine
