#pragma once
// The output surface of the game: the window (or the off-screen surface when headless).
//
// Two sizes, both in pixels: the output (the window's drawable area, which on a HiDPI display has
// more pixels than the window has points) and the game frame that scenes are laid out and drawn
// in. A landscape output is the frame itself. A portrait output shows the game as a device turned
// to landscape would: the frame is the output's size turned (800x1280 -> 1280x800), shown
// letterboxed in the output, so nothing is clipped. The program sets the output size at start and
// on every resize; everything else reads the frame.
#include "engine/core/math.h"

namespace engine {

enum class ScreenOrientation { LandscapeLeft, LandscapeRight, Portrait, PortraitUpsideDown };

/// A rectangle of output pixels (origin top-left).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

class Screen {
  public:
    /// Game frame size in pixels (what cameras, canvases, input and the dump use).
    static int width() { return width_; }
    static int height() { return height_; }
    static float aspect() { return height_ > 0 ? float(width_) / float(height_) : 16.0f / 9.0f; }
    /// Loop-facing: the output (window drawable or surface) is now `w` x `h` pixels.
    static void setSize(int w, int h);
    /// Output size in pixels.
    static int outputWidth() { return outputWidth_; }
    static int outputHeight() { return outputHeight_; }
    /// Where the frame is shown in the output, in output pixels (the whole output when landscape).
    static PixelRect viewport() { return viewport_; }
    /// True when the frame is letterboxed in the output (a portrait output).
    static bool letterboxed() { return width_ != outputWidth_ || height_ != outputHeight_; }
    /// An output pixel position in frame pixels (points outside the viewport map outside the
    /// frame).
    static Vec2 outputToFrame(Vec2 outputPx);
    /// The frame's edges that the display keeps clear of (a camera cut-out, rounded corners, a
    /// gesture bar), in frame pixels; all 0 on the desktop. A phone build sets them.
    static PixelRect safeInsets() { return safeInsets_; }
    /// x: left, y: top, w: right, h: bottom (each clamped to 0 or more).
    static void setSafeInsets(PixelRect insets);
    /// On the desktop the orientation is a recorded setting; a phone build would apply it.
    static ScreenOrientation orientation() { return orientation_; }
    static void setOrientation(ScreenOrientation o) { orientation_ = o; }
    /// Keeps the display awake while the game runs (SDL_DisableScreenSaver on the desktop).
    static void setKeepAwake(bool on);
    static bool keepAwake() { return keepAwake_; }

  private:
    static inline int width_ = 1280;
    static inline int height_ = 720;
    static inline int outputWidth_ = 1280;
    static inline int outputHeight_ = 720;
    static inline PixelRect viewport_{0, 0, 1280, 720};
    static inline PixelRect safeInsets_{};
    static inline ScreenOrientation orientation_ = ScreenOrientation::LandscapeLeft;
    static inline bool keepAwake_ = false;
};

}  // namespace engine
