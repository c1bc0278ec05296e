#pragma once
// The scene of an activity kind that has no game of its own yet: the activity's name, its code,
// a "coming soon" line and the way back to the menu.
namespace engine {
class Scene;
}

namespace game {

struct ActivityKind;

/// Builds the placeholder for `kind`. Game thread.
void buildPlaceholderScene(engine::Scene& s, const ActivityKind& kind);

}  // namespace game
