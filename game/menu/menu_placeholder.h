#pragma once
// A plain "menu" scene that lists the catalogue's unit names, until the real menu exists.

namespace game {

/// Registers the placeholder under "menu". Game thread.
void registerPlaceholderMenu();

}  // namespace game
