#pragma once
// A piece the pupil drags (a word card, a syllable): it follows the pointer, in front of the rest
// while dragged, and glides back to its home when it is let go where it does not belong. The
// kind's drag behaviour derives from it and keeps only its judging: `canDrag`, `onLift` and
// `onRelease`, where it either places the piece or calls glideHome(). `ba` (home) and `bi` (where
// it was let go) are in the piece's parent's space. Game thread; the glide runs in game time.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
}

namespace game {

class DragGlide : public engine::Behaviour {
  public:
    /// Home position and release position, in the parent's space.
    engine::Vec2 ba, bi;
    /// Gliding home since timeStartedLerping (game seconds), for lerpTime seconds.
    bool shouldLerp = false;
    float timeStartedLerping = 0;
    float lerpTime = 0.5f;
    /// Carried for the scene; the glide is timed by lerpTime.
    float speed = 0.05f;
    /// While dragged the piece is moved under this object (kept where it is on screen), so it is
    /// drawn over the rest; none: it stays under its parent.
    engine::Handle<engine::GameObject> front;

    /// Starts the glide home from bi.
    void startLerping();
    /// start + (end - start) * clamp01((now - timeStartedLerping) / lerpTime), now in game seconds.
    static engine::Vec2 Lerp(engine::Vec2 start, engine::Vec2 end, float timeStartedLerping,
                             float lerpTime);
    /// Moves the piece back under `home` (kept where it is on screen; none: its parent stays),
    /// takes its place there as bi and starts the glide to ba.
    void glideHome(engine::GameObject* home);
    bool dragging() const { return dragging_; }

    bool wantsPointer() const override { return true; }
    void onBeginDrag(const engine::PointerEvent& e) override;
    void onDrag(const engine::PointerEvent& e) override;
    void onEndDrag(const engine::PointerEvent& e) override;
    /// Moves the piece along the glide while it runs.
    void update() override;

  protected:
    /// Whether a drag may start now.
    virtual bool canDrag() const { return true; }
    /// The drag has started, before the piece is brought to the front.
    virtual void onLift() {}
    /// The piece was let go: place it or glideHome().
    virtual void onRelease() { glideHome(nullptr); }

  private:
    bool dragging_ = false;
};

}  // namespace game
