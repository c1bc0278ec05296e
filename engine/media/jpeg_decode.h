#pragma once
// JPEG decoding straight into the texture format (SDL_PIXELFORMAT_RGBA32): libjpeg-turbo writes
// RGBA rows into the surface, so no conversion pass follows. Safe on any thread.
#include <SDL_surface.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

/// Decodes a whole JPEG file held in memory into a new RGBA32 surface (caller frees it). Null
/// with `error` set (what was wrong, without the file name) for a damaged or truncated file or
/// one of more than `maxSide` pixels a side; CMYK files are left to another decoder.
SDL_Surface* decodeJpeg(const uint8_t* data, size_t size, int maxSide, std::string& error);

}  // namespace engine
