#pragma once
// The hearts of the activities that have lives: the counter, its row of icons (a full heart over
// an empty one) and the loss, which hides the full heart and bursts at it. Game thread.
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/scene.h"

namespace engine {
class GameObject;
}

namespace game {

/// Hearts left and the full heart icons that show them: icon i is shown while more than i
/// hearts are left, so hearts are lost from the last icon to the first.
class Hearts {
  public:
    explicit Hearts(int count = 0) : left(count) {}

    int left;
    std::vector<engine::Handle<engine::GameObject>> icons;
    /// The burst where a heart is lost, made as a root object.
    engine::Template burst;
    double burstLifeSec = 2.0;

    /// `count` hearts left, every icon shown.
    void reset(int count);
    /// One heart less (never below 0): its icon is hidden with a burst. Returns the hearts left.
    int lose(engine::Scene& scene);
    bool gone() const { return left <= 0; }
};

/// Object names of a heart row: the row, each slot with its empty heart (`slotPrefix` + i) and
/// the full heart over it (`fullPrefix` + i), i counted from `firstIndex`.
struct HeartNames {
    std::string row = "hearts";
    std::string slotPrefix = "kalpYeri";
    std::string fullPrefix = "lc";
    int firstIndex = 0;
};

/// A row of `count` hearts under `parent` (placed by the caller), each `side` square with `gap`
/// between; `hearts` gets the full icons, the burst and `count` hearts left.
engine::GameObject& buildHearts(engine::Scene& scene, engine::GameObject* parent, Hearts& hearts,
                                int count, const HeartNames& names = {}, float side = 88,
                                float gap = 14);

}  // namespace game
