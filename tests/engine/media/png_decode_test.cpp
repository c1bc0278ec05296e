// The PNG decoder against SDL_image (the reference it replaces): every layout a picture can come
// in gives the same RGBA pixels, and damaged files give an error, never a picture or a crash.
#include "engine/media/png_decode.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <png.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Builds PNG files in memory with libpng, one for each layout, and compares the decoder's surface
// byte by byte with what SDL_image makes of the same bytes. The writer takes its format from a
// layout, and both surfaces go through the same pixel extraction, so row padding and the colours
// of invisible pixels cannot cause a difference. A grey picture with a transparent colour is
// checked against the written values instead of the reference. The last test damages a good file
// in several ways and expects a null surface with a message each time.
struct Layout {
    // Becomes the test's name in the parameter suite, so it must be unique there and hold only
    // characters googletest accepts.
    const char* name;
    int colorType;
    int depth;
    bool interlaced;
    bool transparency;  // a tRNS chunk (palette alphas, or one transparent colour)
    size_t idatBytes;   // compression buffer: small values split the data over many IDAT chunks
};

// libpng calls this for each piece of output; the io pointer is the vector handed to
// png_set_write_fn, so the file grows there in order.
void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// A noisy picture with flat runs, so every filter type gets used.
std::vector<uint8_t> writePng(const Layout& l, int w, int h) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here. The empty vector then stands for failure, which
    // the layout test asserts against.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_compression_buffer_size(png, l.idatBytes);
    png_set_filter(png, 0, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), l.depth, l.colorType,
                 l.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(16);
    std::vector<png_byte> alphas(16);
    for (int i = 0; i < 16; ++i) {
        // The casts stay in range up to the last entry: 15 gives 240, 135, 75. The alphas run from
        // 0 to 15 * 17 = 255, so both fully transparent and opaque entries occur.
        palette[size_t(i)] = {png_byte(i * 16), png_byte(255 - i * 8), png_byte(i * 5)};
        alphas[size_t(i)] = png_byte(i * 17);
    }
    if (l.colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), 16);
    png_color_16 key{};
    // The same 40 that fills every fifth row below, so whole rows match the transparent colour.
    key.red = key.green = key.blue = key.gray = 40;
    if (l.transparency)
        png_set_tRNS(png, info, alphas.data(), l.colorType == PNG_COLOR_TYPE_PALETTE ? 16 : 0,
                     &key);
    png_write_info(png, info);
    // PNG stores 16-bit samples high byte first. The two bytes of a sample are filled
    // independently, so a decoder that keeps the wrong one shows up.
    if (l.depth == 16) png_set_swap(png);
    const int channels = png_get_channels(png, info);
    const size_t sampleBytes = l.depth == 16 ? 2 : 1;
    // A fixed seed gives the same picture on each run, so a failure can be repeated.
    std::mt19937 rng(3);
    // All rows stay in memory until the write is done, because interlacing makes libpng pass over
    // the whole picture several times.
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(h));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < h; ++y) {
        auto& row = rows[size_t(y)];
        row.resize(size_t(w) * size_t(channels) * sampleBytes);
        for (size_t i = 0; i < row.size(); ++i) {
            // Rows 0, 5, 10 and so on are flat. The value is then reduced to fit: 40 becomes index
            // 8 in a palette and 0 at one bit.
            unsigned v = (y % 5 == 0) ? 40 : unsigned(rng() % 256);
            if (l.colorType == PNG_COLOR_TYPE_PALETTE) v %= 16;
            if (l.depth < 8) v %= (1u << l.depth);
            row[i] = uint8_t(v);
        }
        // Only grey and palette layouts may be this shallow, so there is one channel and row[x] is
        // pixel x.
        if (l.depth < 8) {
            // Pack the samples, most significant first.
            std::vector<uint8_t> packed((size_t(w) * size_t(l.depth) + 7) / 8, 0);
            // At 4 bits, x = 5 starts at bit 20: byte 2, shift 8 - 4 - 4 = 0, the low half. A
            // width of 37 needs (148 + 7) / 8 = 19 bytes.
            for (int x = 0; x < w; ++x)
                packed[size_t(x * l.depth / 8)] |=
                    uint8_t(row[size_t(x)] << (8 - l.depth - (x * l.depth) % 8));
            row = packed;
        }
        // Taken only once the row has its final contents, since resizing it later could move the
        // buffer.
        pointers.push_back(row.data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The RGBA bytes, with fully transparent pixels as 0,0,0,0: the colour of an invisible pixel is
// not part of the picture (SDL's colour-key conversion writes odd values there).
std::vector<uint8_t> pixelsOf(SDL_Surface* s) {
    std::vector<uint8_t> px;
    for (int y = 0; y < s->h; ++y) {
        // The pitch may exceed four bytes per pixel, so each row is copied without its padding.
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        px.insert(px.end(), row, row + s->w * 4);
    }
    for (size_t i = 0; i < px.size(); i += 4)
        if (px[i + 3] == 0) px[i] = px[i + 1] = px[i + 2] = 0;
    return px;
}

// What the loader made of a PNG before: SDL_image's surface converted to RGBA32.
std::vector<uint8_t> referencePixels(const std::vector<uint8_t>& file) {
    // The 1 makes SDL_image close the stream. A file it cannot read gives an empty result, which
    // then fails the size check in the test.
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(file.data(), int(file.size())), 1);
    if (!s) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    auto px = pixelsOf(rgba);
    SDL_FreeSurface(rgba);
    return px;
}

class PngLayouts : public testing::TestWithParam<Layout> {};

TEST_P(PngLayouts, DecodeToTheSamePixelsAsSdlImage) {
    const Layout& l = GetParam();
    const int w = 37, h = 23;  // odd sizes catch stride and interlace pass mistakes
    auto file = writePng(l, w, h);
    ASSERT_FALSE(file.empty());
    std::string error;
    SDL_Surface* s = decodePng(file.data(), file.size(), error);
    ASSERT_NE(s, nullptr) << error;
    EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_RGBA32);
    EXPECT_EQ(s->w, w);
    EXPECT_EQ(s->h, h);
    const auto got = pixelsOf(s);
    SDL_FreeSurface(s);
    const auto want = referencePixels(file);
    // Must hold before the loop below, which indexes both buffers with one bound.
    ASSERT_EQ(got.size(), want.size());
    size_t firstDiff = 0;
    while (firstDiff < got.size() && got[firstDiff] == want[firstDiff]) ++firstDiff;
    // The message is built only on failure, so it never reads past the end. Dividing and
    // multiplying by 4 finds the pixel's start: byte 150 belongs to the pixel at 148.
    EXPECT_EQ(firstDiff, got.size())
        << "first difference at byte " << firstDiff << ": " << int(got[firstDiff]) << " for "
        << int(want[firstDiff]) << " (reference pixel " << int(want[firstDiff / 4 * 4]) << ","
        << int(want[firstDiff / 4 * 4 + 1]) << "," << int(want[firstDiff / 4 * 4 + 2]) << ","
        << int(want[firstDiff / 4 * 4 + 3]) << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Png, PngLayouts,
    testing::Values(Layout{"rgba", PNG_COLOR_TYPE_RGBA, 8, false, false, 8192},
                    Layout{"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, 8192},
                    Layout{"rgbKey", PNG_COLOR_TYPE_RGB, 8, false, true, 8192},
                    Layout{"rgbManyIdat", PNG_COLOR_TYPE_RGB, 8, false, false, 64},
                    Layout{"grey", PNG_COLOR_TYPE_GRAY, 8, false, false, 8192},
                    Layout{"greyAlpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, 8192},
                    Layout{"palette", PNG_COLOR_TYPE_PALETTE, 8, false, false, 8192},
                    Layout{"paletteAlpha", PNG_COLOR_TYPE_PALETTE, 8, false, true, 8192},
                    Layout{"palette4bit", PNG_COLOR_TYPE_PALETTE, 4, false, false, 8192},
                    Layout{"grey1bit", PNG_COLOR_TYPE_GRAY, 1, false, false, 8192},
                    Layout{"rgba16", PNG_COLOR_TYPE_RGBA, 16, false, false, 8192},
                    Layout{"rgbInterlaced", PNG_COLOR_TYPE_RGB, 8, true, false, 8192}),
    [](const testing::TestParamInfo<Layout>& i) { return std::string(i.param.name); });

// SDL_image turns a grey picture's transparent colour into stray colours; the format says it is
// transparent, and so it decodes.
TEST(PngDecode, GreyPictureWithATransparentColour) {
    const auto file = writePng({"greyKey", PNG_COLOR_TYPE_GRAY, 8, false, true, 8192}, 9, 6);
    std::string error;
    SDL_Surface* s = decodePng(file.data(), file.size(), error);
    ASSERT_NE(s, nullptr) << error;
    auto* px = static_cast<const uint8_t*>(s->pixels);
    for (int x = 0; x < 9; ++x) EXPECT_EQ(px[4 * x + 3], 0) << "row 0 is all the key, 40";
    // Rows 1 to 4 are noise; row 5 is flat again and left out.
    for (int y = 1; y < 5; ++y)
        for (int x = 0; x < 9; ++x) {
            const uint8_t* p = px + y * s->pitch + 4 * x;
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[1], p[2]);
            // Noise can hit 40 by chance, hence the case. This also needs the decoder to keep the
            // colour of a transparent pixel.
            EXPECT_EQ(p[3], p[0] == 40 ? 0 : 255) << x << "," << y;
        }
    SDL_FreeSurface(s);
}

TEST(PngDecode, DamagedFilesGiveAnErrorAndNoPicture) {
    const auto good = writePng({"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, 8192}, 64, 48);
    ASSERT_GT(good.size(), 100u);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"truncated in the image data", {good.begin(), good.begin() + long(good.size() / 2)}});
    cases.push_back({"signature only", {good.begin(), good.begin() + 8}});
    auto badCrc = good;
    // 8 bytes of signature, 8 of chunk length and type, then 13 of header data put the CRC at
    // offset 29.
    badCrc[8 + 8 + 13] ^= 0xFF;  // the IHDR's CRC
    cases.push_back({"header CRC", badCrc});
    auto badData = good;
    // Starts beyond the signature, the 25-byte IHDR chunk and the first IDAT header, and stops
    // before the 12-byte IEND chunk, so the file's frame stays intact.
    for (size_t i = 60; i < badData.size() - 20; i += 7) badData[i] ^= 0x5A;
    cases.push_back({"scrambled image data", badData});
    auto huge = good;
    // 100,000 x 1,000 with a valid CRC: refused by size before anything is allocated for it.
    const uint8_t dims[8] = {0, 1, 0x86, 0xA0, 0, 0, 0x03, 0xE8};
    // Width and height are big-endian and open the header data at 8 + 4 + 4 = 16.
    std::memcpy(huge.data() + 16, dims, 8);
    // A chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from offset 12.
    // Without a fresh one this would only repeat the header CRC case.
    const uint32_t crc = libdeflate_crc32(0, huge.data() + 12, 17);
    for (int i = 0; i < 4; ++i) huge[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    cases.push_back({"huge size", huge});
    cases.push_back({"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}});
    for (const auto& c : cases) {
        // Fresh for each case, so an earlier message cannot satisfy the check.
        std::string error;
        SDL_Surface* s = decodePng(c.bytes.data(), c.bytes.size(), error);
        EXPECT_EQ(s, nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        if (s) SDL_FreeSurface(s);
    }
}

}  // namespace
