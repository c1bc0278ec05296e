/*
 * Derives the frame size and its viewport from the output size, maps output positions back into
 * the frame, and records display settings in shared static state.
 */
#include "engine/platform/screen.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

void Screen::setSize(int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    outputWidth_ = w;
    outputHeight_ = h;
    if (h <= w) {
        width_ = w;
        height_ = h;
        viewport_ = {0, 0, w, h};
        return;
    }
    // Portrait: the frame is the turned output, scaled down to the output's width.
    width_ = h;
    height_ = w;
    // An 800x1280 output gives 800 * 800 / 1280 = 500 rows, centred from y = 390; the double keeps
    // w * w from overflowing int.
    const int shownH = std::max(1, int(std::lround(double(w) * w / h)));
    viewport_ = {0, (h - shownH) / 2, w, shownH};
}

Vec2 Screen::outputToFrame(Vec2 p) {
    if (viewport_.w <= 0 || viewport_.h <= 0) return p;
    // With that 800x1280 output, the point (400, 640) maps to (640, 400), the centre of the
    // 1280x800 frame.
    return {(p.x - float(viewport_.x)) * float(width_) / float(viewport_.w),
            (p.y - float(viewport_.y)) * float(height_) / float(viewport_.h)};
}

void Screen::setSafeInsets(PixelRect insets) {
    safeInsets_ = {std::max(0, insets.x), std::max(0, insets.y), std::max(0, insets.w),
                   std::max(0, insets.h)};
}

void Screen::setKeepAwake(bool on) {
    keepAwake_ = on;
    // Without SDL video the choice is still recorded, but the screen saver is left alone.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (on)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

}  // namespace engine
