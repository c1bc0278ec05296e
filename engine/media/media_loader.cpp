#include "engine/media/media_loader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/media/jpeg_decode.h"
#include "engine/media/png_decode.h"
#include "engine/platform/job_threads.h"

namespace engine {

namespace {

// The cores this process may run on: a phone's big cores, a container's CPU set or a `taskset`
// give fewer than the machine has, and more workers than cores only add switching.
unsigned usableCores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// Decoding threads shared by every load. Started on the first request, joined at exit.
JobThreads& workers() {
    static JobThreads threads([] {
        // SDL_image starts its decoders lazily and without locks; start them here, once.
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        SDL_ClearError();
        return int(std::clamp(usableCores() - 1, 2u, 4u));
    }());
    return threads;
}

// Decoders take an int length; no cached picture or sound comes near this.
constexpr long kMaxFileBytes = 256L << 20;

bool readFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        // A directory opens, and its "size" can be huge: never read one as a picture.
        error = path + ": not a file";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": cannot open (" + std::strerror(errno) + ")";
        return false;
    }
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (size < 0 || size > kMaxFileBytes) {
        std::fclose(f);
        error = path + (size < 0 ? ": not a readable file" : ": too large for a picture or sound");
        return false;
    }
    out.resize(size_t(size));
    const size_t got = size ? std::fread(out.data(), 1, out.size(), f) : 0;
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) {
        error = path + ": read error";
        return false;
    }
    out.resize(got);
    return true;
}

bool is32BitWithAlpha(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 4 && f->Amask != 0;
}

}  // namespace

std::string MediaLoader::pathFromUrl(const std::string& url, std::string& error) {
    static const std::string kFile = "file://";
    std::string path;
    if (url.compare(0, kFile.size(), kFile) == 0) {
        path = url.substr(kFile.size());
        size_t start = 0;
        while (start <= path.size()) {
            const size_t end = std::min(path.find('/', start), path.size());
            if (path.compare(start, end - start, "..") == 0) {
                error = url + ": refused, the path leaves its directory";
                return {};
            }
            start = end + 1;
        }
    } else if (const size_t colon = url.find("://"); colon != std::string::npos) {
        error = url + ": not a local file";
        return {};
    } else {
        path = url;
    }
    if (path.empty()) error = "empty media path";
    return path;
}

namespace {

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The size a JPEG announces in its first start-of-frame segment; false when none is found.
bool jpegSize(const uint8_t* p, size_t n, int& w, int& h) {
    size_t i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF) return false;
        const uint8_t marker = p[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            i += 2;
            continue;
        }
        const size_t len = size_t(p[i + 2]) << 8 | p[i + 3];
        if (len < 2) return false;
        const bool sof =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (i + 9 > n) return false;
            h = int(size_t(p[i + 5]) << 8 | p[i + 6]);
            w = int(size_t(p[i + 7]) << 8 | p[i + 8]);
            return true;
        }
        if (marker == 0xDA || marker == 0xD9) return false;  // image data before any frame
        i += 2 + len;
    }
    return false;
}

}  // namespace

MediaLoader::PictureKind MediaLoader::probePicture(const void* data, size_t size, int& width,
                                                   int& height, std::string& error) {
    const auto* p = static_cast<const uint8_t*>(data);
    PictureKind kind = PictureKind::None;
    width = height = 0;
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 24 && std::memcmp(p, kPng, 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0) {
        const uint32_t w = bigEndian32(p + 16), h = bigEndian32(p + 20);
        if (w > uint32_t(kMaxPictureSide) || h > uint32_t(kMaxPictureSide)) {
            error = std::to_string(w) + " x " + std::to_string(h) + " is larger than " +
                    std::to_string(kMaxPictureSide) + " x " + std::to_string(kMaxPictureSide);
            return PictureKind::None;
        }
        width = int(w);
        height = int(h);
        kind = PictureKind::Png;
    } else if (size >= 4 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) {
        int w = 0, h = 0;
        if (!jpegSize(p, size, w, h)) {
            error = "a JPEG without a frame header";
            return PictureKind::None;
        }
        if (w > kMaxPictureSide || h > kMaxPictureSide) {
            error = std::to_string(w) + " x " + std::to_string(h) + " is larger than " +
                    std::to_string(kMaxPictureSide) + " x " + std::to_string(kMaxPictureSide);
            return PictureKind::None;
        }
        width = w;
        height = h;
        kind = PictureKind::Jpeg;
    } else {
        error = size == 0 ? "empty file" : "not a PNG or JPEG picture";
        return PictureKind::None;
    }
    if (width == 0 || height == 0) {
        error = "a picture of no pixels";
        return PictureKind::None;
    }
    return kind;
}

Picture MediaLoader::decodePictureMemory(const void* data, size_t size, const std::string& name,
                                         std::string& error) {
    int w = 0, h = 0;
    std::string why;
    const PictureKind kind = probePicture(data, size, w, h, why);
    if (kind == PictureKind::None) {
        error = name + ": " + why;
        return {};
    }
    if (size > size_t(std::numeric_limits<int>::max())) {
        error = name + ": too large for a picture";
        return {};
    }
    if (kind == PictureKind::Png) {
        // Straight into the texture format, with no conversion pass after it.
        SDL_Surface* png = decodePng(static_cast<const uint8_t*>(data), size, why);
        if (!png) {
            error = name + ": not a picture (" + why + ")";
            return {};
        }
        if (png->w != w || png->h != h) {
            SDL_FreeSurface(png);
            error = name + ": decoded size differs from its header";
            return {};
        }
        return Picture{std::shared_ptr<SDL_Surface>(png, SDL_FreeSurface)};
    }
    if (SDL_Surface* jpeg =
            decodeJpeg(static_cast<const uint8_t*>(data), size, kMaxPictureSide, why)) {
        if (jpeg->w == w && jpeg->h == h)
            return Picture{std::shared_ptr<SDL_Surface>(jpeg, SDL_FreeSurface)};
        SDL_FreeSurface(jpeg);
        error = name + ": decoded size differs from its header";
        return {};
    }
    // What the direct decoder does not take (CMYK, damage) goes the old way, which also words
    // the error. The decoder is chosen by the bytes just checked; every other format (GIF,
    // SVG, ...) is left to the game's own art.
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    SDL_Surface* s = IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!s) {
        error = name + ": not a picture (" + SDL_GetError() + ")";
        SDL_ClearError();
        return {};
    }
    if (s->w != w || s->h != h) {
        SDL_FreeSurface(s);
        error = name + ": decoded size differs from its header";
        return {};
    }
    if (!is32BitWithAlpha(s->format)) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!rgba) {
            error = name + ": cannot convert to RGBA (" + SDL_GetError() + ")";
            SDL_ClearError();
            return {};
        }
        s = rgba;
    }
    return Picture{std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface)};
}

Picture MediaLoader::fitPicture(Picture picture, int maxSide, std::string& error) {
    if (!picture || maxSide <= 0) return picture;
    const int w = picture.width(), h = picture.height();
    const int longest = std::max(w, h);
    if (longest <= maxSide) return picture;
    auto side = [&](int v) {
        return std::max(1, int((int64_t(v) * maxSide * 2 + longest) / (int64_t(longest) * 2)));
    };
    SDL_Surface* src = picture.surface.get();
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, side(w), side(h), 32, src->format->format);
    if (!out) {
        error = std::string("out of memory for a ") + std::to_string(side(w)) + " x " +
                std::to_string(side(h)) + " picture";
        SDL_ClearError();
        return {};
    }
    // The same filter as a stretched copy on the software renderer.
    if (SDL_SoftStretchLinear(src, nullptr, out, nullptr) != 0) {
        error = std::string("cannot reduce the picture (") + SDL_GetError() + ")";
        SDL_ClearError();
        SDL_FreeSurface(out);
        return {};
    }
    return Picture{std::shared_ptr<SDL_Surface>(out, SDL_FreeSurface)};
}

Picture MediaLoader::decodePicture(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes, error)) return {};
    return decodePictureMemory(bytes.data(), bytes.size(), path, error);
}

std::shared_ptr<PictureLoad> MediaLoader::loadPicture(const std::string& url,
                                                      std::function<void(PictureLoad&)> onLoaded,
                                                      int maxSide) {
    auto load = std::make_shared<PictureLoad>(url);
    LocalLoads::add();
    workers().run([load, url, maxSide, onLoaded = std::move(onLoaded)]() mutable {
        std::string error;
        Picture picture;
        const std::string path = pathFromUrl(url, error);
        try {
            if (!path.empty()) picture = decodePicture(path, error);
            if (picture) {
                std::string why;
                picture = fitPicture(std::move(picture), maxSide, why);
                if (!picture) error = url + ": " + why;
            }
        } catch (const std::exception& e) {
            // Out of memory or the like: a failed load, never the end of the program.
            picture = {};
            error = url + ": " + e.what();
        }
        MainThread::post([load, picture = std::move(picture), error = std::move(error),
                          onLoaded = std::move(onLoaded)]() mutable {
            load->finish(std::move(picture), std::move(error));
            if (onLoaded) onLoaded(*load);
            LocalLoads::remove();
        });
    });
    return load;
}

std::shared_ptr<SoundLoad> MediaLoader::loadSound(const std::string& url) {
    auto load = std::make_shared<SoundLoad>(url);
    LocalLoads::add();
    workers().run([load, url] {
        std::string error;
        std::shared_ptr<AudioClip> clip;
        const std::string path = pathFromUrl(url, error);
        try {
            if (!path.empty()) clip = AudioClip::loadFile(path, error);
        } catch (const std::exception& e) {
            clip = nullptr;
            error = url + ": " + e.what();
        }
        MainThread::post([load, clip = std::move(clip), error = std::move(error)]() mutable {
            load->finish(std::move(clip), std::move(error));
            LocalLoads::remove();
        });
    });
    return load;
}

int MediaLoader::workerCount() {
    return workers().count();
}

}  // namespace engine
