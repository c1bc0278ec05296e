/*
 * Carries the character right frame by frame while the shared `cross` flag is set; scaling by
 * frame time keeps its speed independent of frame rate.
 */
#include "game/activities/space_word/character.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace game::space_word {

bool platform3charCont::cross = false;

void platform3charCont::update() {
    if (!cross) return;
    auto& t = gameObject().transform();
    engine::Vec3 p = t.position();
    p.x += kSpeed * static_cast<float>(engine::Time::deltaTime());
    t.setPosition(p);
}

}  // namespace game::space_word
