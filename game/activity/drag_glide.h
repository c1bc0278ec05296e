#pragma once
// A piece the pupil drags (a word card, a syllable) that glides back to its home when it is let
// go where it does not belong. The kind's drag behaviour derives from it, sets `ba` (home) and
// `bi` (where it was let go), both in the piece's parent's space, and calls startLerping().
// Game thread; the glide runs in game time.
#include "engine/core/component.h"
#include "engine/core/math.h"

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

    /// Starts the glide home from bi.
    void startLerping();
    /// start + (end - start) * clamp01((now - timeStartedLerping) / lerpTime), now in game seconds.
    static engine::Vec2 Lerp(engine::Vec2 start, engine::Vec2 end, float timeStartedLerping,
                             float lerpTime);

    /// Moves the piece along the glide while it runs.
    void update() override;
};

}  // namespace game
