#pragma once
// What the cache puts into the start scene.

namespace game {

/// Adds the keeper of the update records (object "lastUpdate", wired to the catalogue object's
/// `lastUpdate`) to every later build of the start scene. Call once, after
/// registerCatalogueScenes(). Game thread.
void registerCacheStartSceneParts();

}  // namespace game
