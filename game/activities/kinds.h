#pragma once
// The kinds table: one row per activity code, in the order of the menu's table. Adding a kind is
// its folder under game/activities/ and its row here (kinds.cpp).
#include <span>
#include <string_view>

#include "game/activity/activity_kind.h"

namespace game {

/// Every activity kind, "MGL01" first and "VL01" last.
std::span<const ActivityKind> activityKinds();
/// The row of `code`, or null for a code no kind has.
const ActivityKind* findActivityKind(std::string_view code);
/// Registers one scene per kind under its code: the kind's own builder, or the placeholder
/// while it has none. Game thread, before the first scene opens.
void registerActivityKinds();

}  // namespace game
