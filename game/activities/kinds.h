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
/// A row added to the table while it lives: findActivityKind finds it like the real rows, but
/// registerActivityKinds never sees it. For checking what the table decides about a kind the
/// real table may no longer have (one without a scene). Game thread.
class ScopedActivityKind {
  public:
    explicit ScopedActivityKind(const ActivityKind& row);
    ~ScopedActivityKind();
    ScopedActivityKind(const ScopedActivityKind&) = delete;
    ScopedActivityKind& operator=(const ScopedActivityKind&) = delete;
    const ActivityKind& row() const { return row_; }

  private:
    ActivityKind row_;
};
/// Registers one scene per kind under its code: the kind's own builder, or the placeholder
/// while it has none. Game thread, before the first scene opens.
void registerActivityKinds();

}  // namespace game
