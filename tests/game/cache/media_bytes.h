#pragma once
// Real picture and sound bytes for download tests: the downloaders keep only what decodes.
#include <SDL.h>
#include <SDL_image.h>

#include <string>

#include "engine/platform/file_util.h"

namespace kelime_test {

/// A small PNG of w x h pixels whose colour follows `seed`.
inline std::string pngBytes(int w = 8, int h = 6, int seed = 0) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, Uint8(seed * 40), 120, 200, 255));
    std::string out(size_t(w) * size_t(h) * 4 + 4096, '\0');
    SDL_RWops* rw = SDL_RWFromMem(out.data(), int(out.size()));
    IMG_SavePNG_RW(s, rw, 0);
    out.resize(size_t(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return out;
}

/// A one-second spoken-word-like MP3 (44.1 kHz mono).
inline std::string mp3Bytes() {
    return engine::readFile(std::string(KELIME_TEST_DIR) +
                            "/../../engine/audio/fixtures/tone_1s_44k_mono.mp3")
        .value_or("");
}

}  // namespace kelime_test
