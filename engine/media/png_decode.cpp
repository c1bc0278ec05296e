/*
 * Turns a PNG held in memory into an RGBA surface by one of two routes. decodePng checks the
 * signature and tries decodeFast, which walks the chunks, inflates the image data in one call,
 * then unfilters and expands row by row. When that route gives up it reports no reason:
 * decodeWithLibpng starts again from the first byte, and its outcome alone decides between a
 * picture and an error text. The fast route works in buffers kept per thread, which decodePng
 * trims after every attempt.
 */
#include "engine/media/png_decode.h"

#include <libdeflate.h>
#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace engine {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG integers are big-endian: the bytes 00 00 01 00 give 256. Each byte is widened first, so
// shifting a high one by 24 cannot overflow a signed int.
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// RGBA32 means the bytes lie in memory as R, G, B, A on either endianness, so both routes can
// write pixels byte by byte. Both check the pixel limit before calling, which keeps the int casts
// in range.
SDL_Surface* newRgbaSurface(uint32_t w, uint32_t h) {
    return SDL_CreateRGBSurfaceWithFormat(0, int(w), int(h), 32, SDL_PIXELFORMAT_RGBA32);
}

// ---- The fast path: 8-bit, non-interlaced ----

struct Header {
    uint32_t width = 0, height = 0;
    int colorType = 0;
    // Bytes per pixel in the inflated rows, as the depth is 8. It stays 0 until an IHDR has been
    // accepted, and decodeFast tests that after its loop.
    int channels = 0;
    std::array<uint8_t, 4> palette[256];
    bool hasKey = false;  // tRNS for grey or RGB: one colour that is fully transparent
    uint8_t key[3] = {0, 0, 0};
};

struct Inflater {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Inflater() { libdeflate_free_decompressor(d); }
};

// What a worker keeps between pictures: the inflater, and buffers small enough to cost nothing.
struct Scratch {
    Inflater inflater;
    // Used only when the image data is split over several IDAT chunks; a single chunk is inflated
    // from the caller's bytes.
    std::vector<uint8_t> idat;
    // The inflated picture: for each row one filter byte, then its samples.
    std::vector<uint8_t> rows;
};

// One per thread, so no lock is needed; the reference must not be handed to another thread.
Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

// A question picture's rows (1 MiB at 512 x 512) would stay resident in every worker long after
// the activity's few loads; faulting them in again is a small part of a decode.
void trim(std::vector<uint8_t>& v) {
    // Swapping with an empty vector gives the memory back, which clear() would not. A 100 x 100
    // RGBA picture needs 401 * 100 = 40100 bytes and its buffer may stay.
    if (v.capacity() > (size_t(64) << 10)) std::vector<uint8_t>().swap(v);
}

// Picks the neighbour (left, above, above left) closest to a + b - c. With 10, 20 and 15 the
// estimate is 15, the distances are 5, 5 and 0, and c is returned. The order in which ties are
// settled must match the encoder's, or every later byte of the picture drifts.
uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
    const int p = int(a) + int(b) - int(c);
    const int pa = std::abs(p - int(a)), pb = std::abs(p - int(b)), pc = std::abs(p - int(c));
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes one row's filter in place; `prev` is the row above, already unfiltered (zeros for the
// first). False for a filter type PNG does not define.
bool unfilter(uint8_t type, uint8_t* cur, const uint8_t* prev, size_t n, size_t bpp) {
    switch (type) {
        case 0:
            return true;
        case 1:
            // The first pixel has no left neighbour and counts it as 0, so its bytes stay as they
            // are. Sums wrap at 256, as the filter requires: 200 + 100 gives 44.
            for (size_t i = bpp; i < n; ++i) cur[i] = uint8_t(cur[i] + cur[i - bpp]);
            return true;
        case 2:
            for (size_t i = 0; i < n; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
            return true;
        case 3:
            // With nothing to the left, the average is half the byte above. Further on the sum is
            // formed as int, so 255 and 254 average to 254 instead of wrapping first.
            for (size_t i = 0; i < bpp; ++i) cur[i] = uint8_t(cur[i] + (prev[i] >> 1));
            for (size_t i = bpp; i < n; ++i)
                cur[i] = uint8_t(cur[i] + ((int(cur[i - bpp]) + int(prev[i])) >> 1));
            return true;
        case 4:
            // With left and above left both 0, the predictor always comes out as the byte above,
            // so paeth() need not be called here.
            for (size_t i = 0; i < bpp; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
            for (size_t i = bpp; i < n; ++i)
                cur[i] = uint8_t(cur[i] + paeth(cur[i - bpp], prev[i], prev[i - bpp]));
            return true;
        default:
            return false;
    }
}

// Writes width * 4 bytes whatever the source layout. There is no default case because decodeFast
// admits only these five colour types.
void expandRow(const Header& h, const uint8_t* in, uint8_t* out) {
    const uint32_t w = h.width;
    switch (h.colorType) {
        case 6:
            std::memcpy(out, in, size_t(w) * 4);
            break;
        case 2:
            for (uint32_t x = 0; x < w; ++x, in += 3, out += 4) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = h.hasKey && in[0] == h.key[0] && in[1] == h.key[1] && in[2] == h.key[2]
                             ? 0
                             : 255;
            }
            break;
        case 0:
            for (uint32_t x = 0; x < w; ++x, ++in, out += 4) {
                out[0] = out[1] = out[2] = in[0];
                out[3] = h.hasKey && in[0] == h.key[0] ? 0 : 255;
            }
            break;
        case 4:
            for (uint32_t x = 0; x < w; ++x, in += 2, out += 4) {
                out[0] = out[1] = out[2] = in[0];
                out[3] = in[1];
            }
            break;
        case 3:
            // Any index byte is in range, since the table has 256 entries; those the file does not
            // define are opaque black.
            for (uint32_t x = 0; x < w; ++x, ++in, out += 4) std::memcpy(out, &h.palette[*in], 4);
            break;
    }
}

enum class Fast { Done, NotHandled };

// Decodes what the fast path handles. Anything it does not expect (another depth, interlacing,
// an odd chunk, damage) is left to libpng, which also words the error.
Fast decodeFast(const uint8_t* data, size_t size, SDL_Surface*& out) {
    // The signature plus a whole IHDR chunk: length 4, type 4, body 13 and CRC 4.
    if (size < 8 + 25) return Fast::NotHandled;
    Header h;
    const uint8_t* idatPtr = nullptr;
    size_t idatLen = 0;
    int idatChunks = 0;
    bool sawPalette = false, sawEnd = false, idatEnded = false;
    Scratch& s = scratch();
    size_t at = 8;
    while (at < size && !sawEnd) {
        if (size - at < 12) return Fast::NotHandled;
        const uint32_t len = be32(data + at);
        // The check above keeps this subtraction from going below zero. Past this line the body
        // and its four CRC bytes are known to lie inside the data.
        if (len > size - at - 12) return Fast::NotHandled;
        const uint8_t* type = data + at + 4;
        const uint8_t* body = type + 4;
        // Bit 0x20 is what makes an ASCII letter lower case, and a lower-case first letter marks a
        // chunk a decoder may skip: 'I' (0x49) is critical, 't' (0x74) is not.
        const bool critical = (type[0] & 0x20) == 0;
        auto is = [&](const char* t) { return std::memcmp(type, t, 4) == 0; };
        const bool used = critical || is("tRNS");
        // The CRC covers the type and the body, hence len + 4. Skipped chunks are not checked, as
        // they cannot change the pixels.
        if (used && libdeflate_crc32(0, type, len + 4) != be32(body + len)) return Fast::NotHandled;
        // Only the first chunk starts at offset 8. A second IHDR matches none of the branches
        // below and ends up as an unexpected critical chunk.
        if (at == 8) {
            if (!is("IHDR") || len != 13) return Fast::NotHandled;
            h.width = be32(body);
            h.height = be32(body + 4);
            const int depth = body[8];
            h.colorType = body[9];
            if (depth != 8 || body[10] != 0 || body[11] != 0 || body[12] != 0)
                return Fast::NotHandled;
            switch (h.colorType) {
                case 0:
                case 3:
                    h.channels = 1;
                    break;
                case 2:
                    h.channels = 3;
                    break;
                case 4:
                    h.channels = 2;
                    break;
                case 6:
                    h.channels = 4;
                    break;
                default:
                    return Fast::NotHandled;
            }
            // Multiplied in 64 bits: 65536 x 65536 would come out as 0 in 32 bits and pass the
            // limit.
            if (h.width == 0 || h.height == 0 || uint64_t(h.width) * h.height > kMaxPicturePixels)
                return Fast::NotHandled;
            for (auto& p : h.palette) p = {0, 0, 0, 255};
        } else if (is("PLTE")) {
            if (len % 3 != 0 || len > 768 || idatChunks) return Fast::NotHandled;
            for (uint32_t i = 0; i < len / 3; ++i)
                h.palette[i] = {body[3 * i], body[3 * i + 1], body[3 * i + 2], 255};
            sawPalette = true;
        } else if (is("tRNS")) {
            if (h.colorType == 3) {
                if (len > 256) return Fast::NotHandled;
                // A tRNS may be shorter than the palette; with 3 bytes for 16 colours, entries 3
                // to 15 keep their alpha of 255.
                for (uint32_t i = 0; i < len; ++i) h.palette[i][3] = body[i];
            } else if (h.colorType == 0 && len == 2) {
                h.hasKey = body[0] == 0;  // a key above 255 matches no 8-bit sample
                h.key[0] = body[1];
            } else if (h.colorType == 2 && len == 6) {
                h.hasKey = body[0] == 0 && body[2] == 0 && body[4] == 0;
                h.key[0] = body[1];
                h.key[1] = body[3];
                h.key[2] = body[5];
            } else {
                return Fast::NotHandled;
            }
        } else if (is("IDAT")) {
            if (idatEnded) return Fast::NotHandled;  // image data must be one run of chunks
            if (idatChunks == 0) {
                idatPtr = body;
                idatLen = len;
            } else {
                // assign() also throws away what an earlier picture left in the buffer, since
                // trim() keeps small ones with their contents.
                if (idatChunks == 1) s.idat.assign(idatPtr, idatPtr + idatLen);
                s.idat.insert(s.idat.end(), body, body + len);
            }
            ++idatChunks;
        } else if (is("IEND")) {
            sawEnd = true;
        } else if (critical) {
            // An unknown critical chunk may change what the pixels mean, so it cannot be skipped.
            return Fast::NotHandled;
        }
        if (idatChunks && !is("IDAT")) idatEnded = true;
        at += size_t(len) + 12;
    }
    if (h.channels == 0 || idatChunks == 0 || (h.colorType == 3 && !sawPalette))
        return Fast::NotHandled;
    if (idatChunks > 1) {
        // Taken only now, because each insert in the loop may have moved the buffer.
        idatPtr = s.idat.data();
        idatLen = s.idat.size();
    }

    const size_t stride = size_t(h.width) * size_t(h.channels);
    // Every row carries its filter byte: 100 x 50 in RGB makes (300 + 1) * 50 = 15050 bytes.
    const size_t expected = (stride + 1) * h.height;
    s.rows.resize(expected);
    size_t got = 0;
    // Data that inflates to more than `expected` fails in libdeflate. Less still counts as success
    // when the length is asked for, so `got` must be compared too, or the last rows would hold
    // stale bytes.
    if (libdeflate_zlib_decompress(s.inflater.d, idatPtr, idatLen, s.rows.data(), expected, &got) !=
            LIBDEFLATE_SUCCESS ||
        got != expected)
        return Fast::NotHandled;

    SDL_Surface* surface = newRgbaSurface(h.width, h.height);
    if (!surface) return Fast::NotHandled;
    // Stands in for the row above the first one.
    const std::vector<uint8_t> zeros(stride, 0);
    const uint8_t* prev = zeros.data();
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    for (uint32_t y = 0; y < h.height; ++y) {
        uint8_t* row = s.rows.data() + y * (stride + 1);
        if (!unfilter(row[0], row + 1, prev, stride, size_t(h.channels))) {
            SDL_FreeSurface(surface);
            return Fast::NotHandled;
        }
        // The surface's own pitch places the row, as SDL decides how long its rows are.
        expandRow(h, row + 1, pixels + size_t(y) * size_t(surface->pitch));
        // The next row is predicted from the unfiltered samples, not from the expanded RGBA
        // pixels.
        prev = row + 1;
    }
    out = surface;
    return Fast::Done;
}

// ---- Every other PNG: libpng, asked for the same RGBA output ----

struct LibpngRead {
    // Lives in decodeWithLibpng's frame, so whatever was allocated before an error can still be
    // found and freed after the jump.
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    SDL_Surface* surface = nullptr;
    png_bytep* rows = nullptr;
    char message[256] = {};
};

// libpng does not allow its error handler to return. The text is copied first, cut to 255
// characters, then the jump makes readWithLibpng return false.
void onPngError(png_structp png, png_const_charp msg) {
    auto* r = static_cast<LibpngRead*>(png_get_error_ptr(png));
    std::snprintf(r->message, sizeof r->message, "%s", msg ? msg : "damaged PNG");
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void readFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<LibpngRead*>(png_get_io_ptr(png));
    // `pos` never passes `size`, so the subtraction cannot wrap. png_error does not return, so the
    // copy is not reached.
    if (n > r->size - r->pos) png_error(png, "the file ends inside the picture");
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
}

// Only `r` (the caller's) is touched after setjmp, so nothing here is lost by the long jump.
bool readWithLibpng(LibpngRead& r) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_fn(r.png, &r, readFromMemory);
    png_read_info(r.png, r.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(r.png, r.info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
    if (w == 0 || h == 0 || uint64_t(w) * h > kMaxPicturePixels)
        png_error(r.png, "the picture is too large");
    if (depth == 16) png_set_strip_16(r.png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
    const bool trns = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
    if (trns) png_set_tRNS_to_alpha(r.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(r.png);
    // Adds an opaque fourth byte where neither the colour type nor a tRNS chunk supplies alpha, so
    // that every layout ends up with four bytes per pixel.
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !trns) png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(r.png);
    // Makes the info describe the rows after the transforms above, so those must all be requested
    // before it.
    png_read_update_info(r.png, r.info);
    // libpng writes straight into the surface rows; a wider row would run past their end.
    if (png_get_rowbytes(r.png, r.info) != size_t(w) * 4) png_error(r.png, "unexpected PNG layout");
    r.surface = newRgbaSurface(w, h);
    if (!r.surface) png_error(r.png, "out of memory");
    // Allocated with malloc and kept in `r` because the jump out of an error would skip a local
    // vector's destructor.
    r.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
    if (!r.rows) png_error(r.png, "out of memory");
    for (png_uint_32 y = 0; y < h; ++y)
        r.rows[y] = static_cast<png_bytep>(r.surface->pixels) + size_t(y) * r.surface->pitch;
    png_read_image(r.png, r.rows);
    return true;
}

SDL_Surface* decodeWithLibpng(const uint8_t* data, size_t size, std::string& error) {
    LibpngRead r{data, size};
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, onPngError, onPngWarning);
    if (r.png) r.info = png_create_info_struct(r.png);
    if (!r.png || !r.info) {
        png_destroy_read_struct(&r.png, nullptr, nullptr);
        error = "out of memory";
        return nullptr;
    }
    const bool ok = readWithLibpng(r);
    // Success and failure both pass here; only the surface outlives this function, and only on
    // success.
    png_destroy_read_struct(&r.png, &r.info, nullptr);
    std::free(r.rows);
    if (!ok) {
        if (r.surface) SDL_FreeSurface(r.surface);
        error = r.message[0] ? r.message : "damaged PNG";
        return nullptr;
    }
    return r.surface;
}

}  // namespace

bool isPng(const uint8_t* data, size_t size) {
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

SDL_Surface* decodePng(const uint8_t* data, size_t size, std::string& error) {
    if (!isPng(data, size)) {
        error = "not a PNG file";
        return nullptr;
    }
    SDL_Surface* surface = nullptr;
    const Fast fast = decodeFast(data, size, surface);
    // Trimmed before the fallback starts, so the large buffers are not held while libpng makes its
    // own allocations.
    trim(scratch().rows);
    trim(scratch().idat);
    if (fast == Fast::Done) return surface;
    return decodeWithLibpng(data, size, error);
}

}  // namespace engine
