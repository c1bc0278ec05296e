#pragma once
// PNG decoding straight into the texture format (SDL_PIXELFORMAT_RGBA32), without a second
// conversion pass. 8-bit non-interlaced files (what cameras, editors and the content tools
// write) are inflated in one call with libdeflate and unfiltered into the surface rows; every
// other PNG goes through libpng with the same output. Safe on any thread.
#include <SDL_surface.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

/// Pictures larger than this many pixels are refused before anything is allocated for them.
inline constexpr uint64_t kMaxPicturePixels = uint64_t(8192) * 8192;

/// True if `data` starts with the PNG signature.
bool isPng(const uint8_t* data, size_t size);

/// Decodes a whole PNG file held in memory into a new RGBA32 surface (caller frees it). Null
/// with `error` set (what was wrong, without the file name) for a damaged, truncated or
/// oversized file.
SDL_Surface* decodePng(const uint8_t* data, size_t size, std::string& error);

}  // namespace engine
