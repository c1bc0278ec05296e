#pragma once
// Playing a named animation state on a scene object, the way the activity code asks for it
// ("solMenuOpen", "play", "scoreStarsAnim", "itemKapakOpen" ...).
#include <string_view>

namespace engine {
class GameObject;
}

namespace game {

/// Plays `state` from its start on the Animator of `obj`. A null object, or one without an
/// Animator or without that state, is logged as a warning and left alone. Game thread.
void playAnimation(engine::GameObject* obj, std::string_view state);

}  // namespace game
