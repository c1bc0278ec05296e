#pragma once
// The scenes of the menu subsystem.

namespace game {

/// Name of the about scene (credits and version), reached from the unit list.
inline constexpr const char* kAboutScene = "hakkinda";

/// Registers "menu", "loadingScene", the about scene, a plain placeholder for every activity
/// code that has no scene yet (activity scenes registered later replace them), and puts the
/// bulk downloader into the start scene. Call after registerCatalogueScenes(). Game thread,
/// before the first scene opens.
void registerMenuScenes();

/// Every activity code the menu knows, in the order of its table ("VL01" last).
extern const char* const kActivityCodes[11];

}  // namespace game
