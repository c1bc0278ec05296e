#pragma once
// What the program knows of the game: its scenes, its first scene, its options.
#include <string>

#include "app/options.h"

namespace engine {
class Scene;
}

/// Registers every scene of the build (the game's and the QA fixture).
void registerScenes();
/// The scene a normal start opens.
std::string firstSceneName();
/// Hands the game's options (server, project, probe, speech addresses) to the game.
void applyGameOptions(const Options& opts);
/// Input dispatch of one frame: UI events (hit test, taps, drags).
void dispatchInput(engine::Scene& scene);
