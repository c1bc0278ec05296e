/*
 * Recomputes the global time scale from the holder set after each change, so an unmatched release
 * leaves other holds standing.
 */
#include "game/activity/time_holds.h"

#include "engine/core/time.h"

namespace game {

void TimeHolds::hold(const void* holder) {
    holders_.insert(holder);
    apply();
}

void TimeHolds::release(const void* holder) {
    holders_.erase(holder);
    apply();
}

void TimeHolds::apply() const {
    engine::Time::setTimeScale(holders_.empty() ? 1 : 0);
}

}  // namespace game
