/*
 * Checks that the state exists before playing it: a null object is passed over silently, while a
 * missing Animator or state is logged with the object's path.
 */
#include "game/activity/animation.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace game {

void playAnimation(engine::GameObject* obj, std::string_view state) {
    if (!obj) return;
    auto* animator = obj->getComponent<engine::Animator>();
    const std::string name(state);
    if (!animator || !animator->hasState(name)) {
        engine::log::warning(obj->path() + " has no animation state " + name);
        return;
    }
    animator->play(name);
}

}  // namespace game
