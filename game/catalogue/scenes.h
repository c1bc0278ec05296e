#pragma once
// The start scene: the first scene of the program.
#include <functional>

#include "engine/core/scene.h"
#include "game/catalogue/firebase_controller.h"

namespace game {

/// Name of the start scene.
inline constexpr const char* kStartScene = "baslangic";

/// Registers the start scene under kStartScene. Game thread, before the first scene opens.
void registerCatalogueScenes();

/// Something a later subsystem puts into the start scene, next to the catalogue object (the
/// keeper of the update records, the bulk downloader). Called by the scene's builder, in the order
/// added, after the start scene's own objects exist and before any component starts; `canvas` is
/// the scene's UI root (UI added there lies above the waiting and warning panels).
using StartScenePart =
    std::function<void(engine::Scene&, engine::GameObject& canvas, firebaseController&)>;
/// Adds a part to every later build of the start scene. Game thread.
void addStartScenePart(StartScenePart part);

}  // namespace game
