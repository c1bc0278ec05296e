#include "engine/media/jpeg_decode.h"

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace engine {

namespace {

struct JpegRead {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    std::jmp_buf jump;
    SDL_Surface* surface = nullptr;
    char message[JMSG_LENGTH_MAX] = {};
};

void onJpegError(j_common_ptr cinfo) {
    auto* r = reinterpret_cast<JpegRead*>(cinfo->client_data);
    (*cinfo->err->format_message)(cinfo, r->message);
    std::longjmp(r->jump, 1);
}

// Warnings (stray bytes between markers, a missing end marker) are common in camera files and
// were never fatal: they stay quiet.
void onJpegWarning(j_common_ptr, int) {}

// Only `r` (the caller's) is touched after setjmp, so nothing here is lost by the long jump.
bool readJpeg(JpegRead& r, const uint8_t* data, size_t size, int maxSide) {
    if (setjmp(r.jump)) return false;
    jpeg_mem_src(&r.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&r.cinfo, TRUE);
    if (r.cinfo.image_width == 0 || r.cinfo.image_height == 0 ||
        r.cinfo.image_width > unsigned(maxSide) || r.cinfo.image_height > unsigned(maxSide)) {
        std::snprintf(r.message, sizeof r.message, "%u x %u is not a picture size we load",
                      r.cinfo.image_width, r.cinfo.image_height);
        return false;
    }
    if (r.cinfo.jpeg_color_space == JCS_CMYK || r.cinfo.jpeg_color_space == JCS_YCCK) {
        std::snprintf(r.message, sizeof r.message, "a CMYK JPEG");
        return false;
    }
    r.cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&r.cinfo);
    r.surface = SDL_CreateRGBSurfaceWithFormat(
        0, int(r.cinfo.output_width), int(r.cinfo.output_height), 32, SDL_PIXELFORMAT_RGBA32);
    if (!r.surface) {
        std::snprintf(r.message, sizeof r.message, "out of memory");
        return false;
    }
    while (r.cinfo.output_scanline < r.cinfo.output_height) {
        JSAMPROW row = static_cast<JSAMPROW>(r.surface->pixels) +
                       size_t(r.cinfo.output_scanline) * size_t(r.surface->pitch);
        jpeg_read_scanlines(&r.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&r.cinfo);
    return true;
}

}  // namespace

SDL_Surface* decodeJpeg(const uint8_t* data, size_t size, int maxSide, std::string& error) {
    JpegRead r;
    r.cinfo.err = jpeg_std_error(&r.err);
    r.err.error_exit = onJpegError;
    r.err.emit_message = onJpegWarning;
    r.cinfo.client_data = &r;
    jpeg_create_decompress(&r.cinfo);
    const bool ok = readJpeg(r, data, size, maxSide);
    jpeg_destroy_decompress(&r.cinfo);
    if (!ok) {
        if (r.surface) SDL_FreeSurface(r.surface);
        error = r.message[0] ? r.message : "damaged JPEG";
        return nullptr;
    }
    return r.surface;
}

}  // namespace engine
