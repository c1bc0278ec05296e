// Question pictures as the media workers decode them, whatever bytes the server sent.
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/media/media_loader.h"
#include "fuzz/scratch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::setStderrEnabled(false);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Named as the catalogue names pictures: the content decides, not the name.
    const auto path = fuzz::scratchDir() / "picture.png";
    fuzz::writeFile(path, data, size);
    std::string error;
    auto picture = engine::MediaLoader::decodePicture(path.string(), error);
    if (picture) {
        if (!error.empty()) fuzz::finding("a decoded picture also has an error");
        const auto* s = picture.surface.get();
        // Pictures larger than this are refused from their header, before any pixel is made.
        if (s->w > 4096 || s->h > 4096) fuzz::finding("a picture over 4096 x 4096 was decoded");
        if (s->w <= 0 || s->h <= 0 || s->format->BytesPerPixel != 4)
            fuzz::finding("a decoded picture is not a 32-bit surface with a size");
    } else if (error.empty()) {
        fuzz::finding("a picture that does not decode gave no reason");
    }
    return 0;
}
