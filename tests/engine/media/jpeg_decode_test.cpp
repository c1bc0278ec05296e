// The JPEG decoder against SDL_image (the reference it replaces): the same picture in RGBA with
// opaque alpha, greyscale too, and damaged or oversized files give an error and no picture.
#include "engine/media/jpeg_decode.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace engine;

namespace {

// Returns the bytes of a w x h JPEG saved at quality 90. Red grows with x, green with y and blue
// repeats along the diagonal, so shifted or swapped channels would show; grey gives all three the
// red value.
std::vector<uint8_t> makeJpeg(int w, int h, bool grey) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are found by pitch because SDL may pad them: 61 pixels take 183 bytes but a row
            // has 184.
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + 3 * x;
            p[0] = uint8_t(x * 255 / w);
            p[1] = grey ? p[0] : uint8_t(y * 255 / h);
            // The largest value is 63 * 4 = 252, which fits a byte.
            p[2] = grey ? p[0] : uint8_t((x + y) % 64 * 4);
        }
    // The memory stream cannot grow, so the buffer starts at raw RGBA size plus room for headers.
    // The write position afterwards is the file's length.
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4 + 4096);
    SDL_RWops* rw = SDL_RWFromMem(out.data(), int(out.size()));
    EXPECT_EQ(IMG_SaveJPG_RW(s, rw, 0, 90), 0) << SDL_GetError();
    out.resize(size_t(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return out;
}

TEST(JpegDecode, SamePictureAsSdlImageInRgba) {
    for (bool grey : {false, true}) {
        // Neither side is a multiple of 8, so the blocks at the right and bottom edges are only
        // partly picture.
        const auto file = makeJpeg(61, 35, grey);
        std::string error;
        SDL_Surface* s = decodeJpeg(file.data(), file.size(), 4096, error);
        ASSERT_NE(s, nullptr) << error;
        EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* ref = IMG_LoadJPG_RW(SDL_RWFromConstMem(file.data(), int(file.size())));
        ASSERT_NE(ref, nullptr);
        SDL_Surface* refRgba = SDL_ConvertSurfaceFormat(ref, SDL_PIXELFORMAT_RGBA32, 0);
        ASSERT_EQ(s->w, refRgba->w);
        ASSERT_EQ(s->h, refRgba->h);
        int worst = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w * 4; ++x) {
                const int a = static_cast<uint8_t*>(s->pixels)[y * s->pitch + x];
                const int b = static_cast<uint8_t*>(refRgba->pixels)[y * refRgba->pitch + x];
                worst = std::max(worst, std::abs(a - b));
                // RGBA32 is a byte order, so each fourth byte is alpha on any machine.
                if (x % 4 == 3) {
                    EXPECT_EQ(a, 255);
                }
            }
        // No tolerance: one step of difference in one channel fails.
        EXPECT_EQ(worst, 0) << (grey ? "grey" : "colour");
        SDL_FreeSurface(refRgba);
        SDL_FreeSurface(ref);
        SDL_FreeSurface(s);
    }
}

TEST(JpegDecode, DamagedOrOversizedFilesGiveAnError) {
    const auto good = makeJpeg(64, 48, false);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int maxSide;
    };
    // The last file is intact and fails only because its 64 pixels exceed the limit of 32.
    const std::vector<Case> cases = {
        {"header only", {good.begin(), good.begin() + 20}, 4096},
        {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, 4096},
        {"wider than allowed", good, 32},
    };
    for (const auto& c : cases) {
        std::string error;
        SDL_Surface* s = decodeJpeg(c.bytes.data(), c.bytes.size(), c.maxSide, error);
        EXPECT_EQ(s, nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        if (s) SDL_FreeSurface(s);
    }
}

}  // namespace
