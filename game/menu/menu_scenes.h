#pragma once
// The scenes of the menu subsystem.

namespace game {

/// Name of the about scene (credits and version), reached from the unit list.
inline constexpr const char* kAboutScene = "hakkinda";

/// Registers "menu", "loadingScene" and the about scene, and puts the bulk downloader into the
/// start scene. Call after registerCatalogueScenes(). Game thread, before the first scene opens.
void registerMenuScenes();

}  // namespace game
