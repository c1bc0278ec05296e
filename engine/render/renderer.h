#pragma once
// The frame's output. Two backends share one drawing path (an SDL_Renderer):
//  - Window: a hardware-accelerated, vsynced renderer on a window the program opened;
//  - Software: SDL's software renderer on an off-screen surface (headless runs, screenshots).
// Both draw a frame of logical size Screen::width() x Screen::height(). The software backend
// keeps it after the frame ends so screenshot() can save the last frame; the window backend
// draws straight into the window unless asked to keep its frames (keepFrames) or the output
// is letterboxed. Game thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/shape_cache.h"
#include "engine/render/text.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class Renderer {
  public:
    enum class Backend { Window, Software };

    /// A hardware renderer on `window` (vsync on request); falls back to SDL's software
    /// renderer for the window when no accelerated one exists. Null, logged, on failure.
    static std::unique_ptr<Renderer> createForWindow(SDL_Window* window, bool vsync = true);
    /// An off-screen software renderer of `width` x `height` pixels; with 0 it follows the
    /// Screen size at every beginFrame, as the window backend does.
    static std::unique_ptr<Renderer> createSoftware(int width = 0, int height = 0);

    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// The renderer components make textures on (set by the program; null if none).
    static Renderer* current();
    static void setCurrent(Renderer* renderer);
    /// current(), or a process-wide software renderer made on first use (headless and tests).
    static Renderer& currentOrHeadless();

    Backend backend() const { return backend_; }
    /// Whether pixels are drawn by the CPU (the software backend, or a window without an
    /// accelerated renderer): drawing then prefers copies to large triangles.
    bool drawsOnCpu() const { return cpuPixels_; }
    /// Draws as a GPU renderer would (shapes as tinted nine-slice masks, gradients as vertex
    /// colours) even on the CPU: the software picture of the GPU path, for checks.
    void drawAsGpu(bool on) { cpuPixels_ = !on; }
    SDL_Renderer* sdl() const { return renderer_; }
    /// A GPU renderer: a small white texture (made on first use) that untextured fills and
    /// meshes sample, so every draw goes through one shader (each new pipeline state costs
    /// milliseconds on a driver that compiles its shaders on first use). Null on the CPU.
    SDL_Texture* whiteTexel();
    /// Logical frame size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }

    /// Starts a frame: follows a Screen size change, then clears to `clear`.
    void beginFrame(Color clear);
    /// Ends the frame: the window backend shows it (the frame itself stays readable).
    void endFrame();

    /// Writes the last frame as a PNG. False, logged, on failure.
    bool screenshot(const std::string& path) const;
    /// A copy of the last frame in SDL_PIXELFORMAT_RGBA32 that the caller frees (null on failure).
    SDL_Surface* readPixels() const;
    /// Changes the logical size (beginFrame does this when Screen's size changes).
    void resize(int width, int height);
    /// Window backend: draw every frame into a texture of its own, so the last one can be read
    /// back (screenshots). Off by default: drawing straight into the window saves a frame-sized
    /// texture and a full-screen copy a frame. Takes effect at the next beginFrame.
    void keepFrames(bool on) { keepFrames_ = on; }
    /// Whether the last frame can be read back (readPixels, screenshot).
    bool frameKept() const { return lastFrameKept_; }

    /// Rendered text lines of this renderer (textures belong to one renderer).
    TextCache& textCache() { return *textCache_; }
    /// Drawn shapes kept as textures (see shapes.h).
    ShapeCache& shapeCache() { return *shapeCache_; }
    /// Frames begun so far (the text cache ages entries by it).
    uint64_t frameCount() const { return frames_; }

    /// Software backend: turn pictures at angles other than quarter turns with filtering. Off by
    /// default: it costs about four times the plain turn (edges are then stepped).
    bool smoothSoftwareRotation = false;

    /// Weak while the renderer lives; textures check it before freeing their SDL_Texture.
    std::weak_ptr<char> lifeToken() const { return life_; }

  private:
    Renderer() = default;
    bool makeTarget();
    void pace();

    Backend backend_ = Backend::Software;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // software backend: the surface the renderer was made on
    SDL_Texture* target_ = nullptr;   // the kept frame; the window backend copies it out
    SDL_Texture* white_ = nullptr;    // see whiteTexel()
    bool whiteFailed_ = false;
    int width_ = 0, height_ = 0;
    bool followScreen_ = true;  // the logical size tracks Screen
    bool keepFrames_ = false;
    bool drawingToTarget_ = true;  // this frame goes into target_, not straight to the window
    bool lastFrameKept_ = false;
    bool targetFailed_ = false;  // the frame texture could not be made at this size
    bool cpuPixels_ = true;
    // A window drawn on the CPU has no vsync: frames are paced to the display's refresh.
    bool paceFrames_ = false;
    double frameSeconds_ = 1.0 / 60;
    uint64_t nextFrameAt_ = 0;  // SDL performance counter
    uint64_t frames_ = 0;
    std::unique_ptr<TextCache> textCache_;
    std::unique_ptr<ShapeCache> shapeCache_;
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

}  // namespace engine
