#pragma once
// The output surface of the game: the window (or the off-screen surface when headless).
// The program sets the size at start and on every resize; everything else reads it.
namespace engine {

enum class ScreenOrientation { LandscapeLeft, LandscapeRight, Portrait, PortraitUpsideDown };

class Screen {
  public:
    /// Output size in pixels.
    static int width() { return width_; }
    static int height() { return height_; }
    static float aspect() { return height_ > 0 ? float(width_) / float(height_) : 16.0f / 9.0f; }
    /// Loop-facing: the window or surface changed size.
    static void setSize(int w, int h) {
        width_ = w;
        height_ = h;
    }
    /// On the desktop the orientation is a recorded setting; a phone build would apply it.
    static ScreenOrientation orientation() { return orientation_; }
    static void setOrientation(ScreenOrientation o) { orientation_ = o; }
    /// Keeps the display awake while the game runs (SDL_DisableScreenSaver on the desktop).
    static void setKeepAwake(bool on);
    static bool keepAwake() { return keepAwake_; }

  private:
    static inline int width_ = 1280;
    static inline int height_ = 720;
    static inline ScreenOrientation orientation_ = ScreenOrientation::LandscapeLeft;
    static inline bool keepAwake_ = false;
};

}  // namespace engine
