/*
 * Groups wrong answers in threes and shuffles objects by swapping their positions.
 */
#include "game/activity/mechanics.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"

namespace game {

bool countWrong(int& yanlisSay, int& ucluYanlisSay) {
    // From 2 and 4, another wrong answer leaves 0 and 5 and returns true.
    if (++yanlisSay < 3) return false;
    yanlisSay = 0;
    ++ucluYanlisSay;
    return true;
}

// Positions are local, so the objects should share a parent; null entries are skipped.
void tradePlaces(const std::vector<engine::GameObject*>& objects) {
    const int count = static_cast<int>(objects.size());
    for (int i = 0; i < count; ++i) {
        const int j = engine::Random::range(0, count);
        engine::GameObject* a = objects[static_cast<size_t>(i)];
        engine::GameObject* b = objects[static_cast<size_t>(j)];
        if (!a || !b) continue;
        const engine::Vec3 from = a->transform().localPosition;
        a->transform().localPosition = b->transform().localPosition;
        b->transform().localPosition = {from.x, from.y, 0};
    }
}

}  // namespace game
