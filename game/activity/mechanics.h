#pragma once
// Small rules several activities share: the penalty of every third wrong answer, trading the
// places of cards. Game thread.
#include <vector>

#include "engine/core/scene.h"

namespace engine {
class GameObject;
}

namespace game {

/// Counts one wrong answer in `yanlisSay`; the third since the last penalty resets it and adds
/// a penalty to `ucluYanlisSay`. True when this answer was such a third one.
bool countWrong(int& yanlisSay, int& ucluYanlisSay);

/// Each object in turn trades its local position with one picked at random among all of them
/// (itself included). Null entries are skipped, but still take their draw.
void tradePlaces(const std::vector<engine::GameObject*>& objects);

}  // namespace game
