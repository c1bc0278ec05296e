#pragma once
// Who holds the game still: the side menu, an information panel, the tutorial. Each holder
// takes and lets go of its own hold; the time scale is 0 while any hold is taken and 1 once the
// last is released, so closing one never unfreezes a game another still holds. One per scene.
#include <set>

#include "engine/core/scene.h"

namespace game {

class TimeHolds : public engine::SceneService {
  public:
    /// The holds of the scene `of` (made with the scene, dropped with it).
    static TimeHolds& of(engine::Scene& scene) { return scene.service<TimeHolds>(); }

    /// Takes `holder`'s hold (a second take by the same holder changes nothing).
    void hold(const void* holder);
    /// Lets go of `holder`'s hold; the game runs again when no hold is left.
    void release(const void* holder);
    bool held() const { return !holders_.empty(); }
    bool holds(const void* holder) const { return holders_.count(holder) > 0; }

  private:
    void apply() const;
    std::set<const void*> holders_;
};

}  // namespace game
