/*
 * Holds the process-wide settings, built with defaults on the first call.
 */
#include "game/catalogue/game_config.h"

namespace game {

GameConfig& gameConfig() {
    static GameConfig config;
    return config;
}

}  // namespace game
