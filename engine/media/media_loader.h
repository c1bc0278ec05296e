#pragma once
// Loads cached pictures and sounds off the game thread. A request is "file://" + directory +
// "/" + name, or a plain path; the file is read and decoded on one of 2-4 worker threads and the
// result handed to the game thread (MainThread::post), where the load turns done. Every load in
// flight counts in LocalLoads from the request until its result has been applied, so a headless
// frame waits for it. Bad files end in an error text, never a crash.
#include <SDL_surface.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/media/media_load.h"

namespace engine {

/// A decoded picture: a 32-bit surface with alpha (kept as decoded when it already is one,
/// else converted to SDL_PIXELFORMAT_RGBA32). The surface is shared and freed with its last owner.
struct Picture {
    std::shared_ptr<SDL_Surface> surface;
    int width() const { return surface ? surface->w : 0; }
    int height() const { return surface ? surface->h : 0; }
    explicit operator bool() const { return bool(surface); }
};

using PictureLoad = MediaLoad<Picture>;
using SoundLoad = MediaLoad<std::shared_ptr<AudioClip>>;

class MediaLoader {
  public:
    /// Game thread: starts loading a picture (PNG or JPEG). `onLoaded`, if given, runs on the
    /// game thread with the finished load as it turns done, before any coroutine awaiting it
    /// resumes, so the caller can make its texture there (textures need the game thread). With
    /// `maxSide` > 0 a larger picture is reduced on the worker (fitPicture) before it is handed
    /// over, so only the pixels that can be shown are ever kept.
    static std::shared_ptr<PictureLoad> loadPicture(const std::string& url,
                                                    std::function<void(PictureLoad&)> onLoaded = {},
                                                    int maxSide = 0);
    /// Game thread: starts loading a sound (MP3, OGG or WAV) into a clip in the mixer's format.
    static std::shared_ptr<SoundLoad> loadSound(const std::string& url);

    /// The file path a request names: the rest after "file://", or the request itself when it
    /// has no scheme. Names are taken literally (no %-decoding). Empty with `error` set for
    /// another scheme, an empty path, or a file URL with a ".." segment (names come from the
    /// catalogue and must stay inside the directory they are joined to).
    static std::string pathFromUrl(const std::string& url, std::string& error);

    /// Longest side, in pixels, of a picture that is decoded at all.
    static constexpr int kMaxPictureSide = 4096;
    enum class PictureKind { None, Png, Jpeg };
    /// Any thread: what the bytes are, told by their content, and the size their header gives.
    /// None with `error` set for anything but PNG and JPEG, or a size over kMaxPictureSide.
    static PictureKind probePicture(const void* data, size_t size, int& width, int& height,
                                    std::string& error);
    /// Any thread: reads and decodes a picture now (what the workers run). Only PNG and JPEG
    /// are decoded, whatever the name, and only after probePicture has passed their header.
    static Picture decodePicture(const std::string& path, std::string& error);
    /// The same from bytes in memory; `name` starts the error text.
    static Picture decodePictureMemory(const void* data, size_t size, const std::string& name,
                                       std::string& error);

    /// Any thread: `picture` itself when its longer side is at most `maxSide` (or `maxSide` <= 0),
    /// else a copy whose longer side is `maxSide`, the aspect kept, sampled as the renderer
    /// samples a stretched picture, so a copy drawn at its own size shows the same pixels as
    /// the original stretched to that size. Null with `error` set when out of memory.
    static Picture fitPicture(Picture picture, int maxSide, std::string& error);

    /// Worker threads in use (2 to 4, from the machine's cores).
    static int workerCount();
};

}  // namespace engine
