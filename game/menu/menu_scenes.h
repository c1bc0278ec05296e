#pragma once
// The scenes of the menu subsystem.

namespace game {

/// Name of the about scene (credits and version), reached from the unit list.
inline constexpr const char* kAboutScene = "hakkinda";

/// Registers "menu", "loadingScene", the about scene, and a plain placeholder for every
/// activity code that has no scene yet (call after the activity scenes are registered, or the
/// placeholders stand in for them). Game thread, before the first scene opens.
void registerMenuScenes();

/// Every activity code the menu knows, in the order of its table ("VL01" last).
extern const char* const kActivityCodes[11];

}  // namespace game
