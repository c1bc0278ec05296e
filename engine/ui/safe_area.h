#pragma once
// Keeps a UI container over the safe part of the screen: stretched over its parent (the canvas)
// minus Screen::safeInsets(), so what is anchored to its corners and edge centres (the HUD) is
// never under a camera cut-out or a rounded corner. With no insets (the desktop) it is the whole
// parent. Follows inset, resize and aspect changes every frame. Game thread.
#include "engine/core/component.h"
#include "engine/platform/screen.h"

namespace engine {

class SafeArea : public Component {
  public:
    const char* typeName() const override { return "SafeArea"; }
    void awake() override { apply(); }
    void onEnable() override { apply(); }
    void update() override { apply(); }
    /// Re-fits the object's RectTransform now (added if missing).
    void apply();

  private:
    PixelRect applied_{-1, -1, -1, -1};
    float appliedScale_ = -1;
};

}  // namespace engine
