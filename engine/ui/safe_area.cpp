/*
 * Converts the screen's insets from frame pixels to the parent's units and writes them as margins
 * of a fully stretched rect, skipping the write while insets, scale and anchors still match.
 */
#include "engine/ui/safe_area.h"

#include "engine/ui/rect_transform.h"

namespace engine {

void SafeArea::apply() {
    RectTransform& rt = RectTransform::of(gameObject());
    const PixelRect in = Screen::safeInsets();
    // Reference units per frame pixel: the parent's rect spans the frame's height.
    const Rect parent = rt.parentRect();
    const float perPixel = Screen::height() > 0 && parent.h > 0 ? parent.h / Screen::height() : 1;
    if (in == applied_ && perPixel == appliedScale_ && rt.anchorMin == Vec2(0, 0) &&
        rt.anchorMax == Vec2(1, 1))
        return;
    rt.pivot = {0.5f, 0.5f};
    // The inset rect carries four margins, not a box: x left, h bottom, w right, y top. With a
    // parent 1080 high on a 2160-pixel frame, 90 pixels become 45 units.
    rt.setOffsets({0, 0}, {1, 1}, {in.x * perPixel, in.h * perPixel},
                  {-in.w * perPixel, -in.y * perPixel});
    applied_ = in;
    appliedScale_ = perPixel;
}

}  // namespace engine
