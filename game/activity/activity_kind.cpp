/*
 * Decides which questions count for an activity kind, from the needs in its row. complete() tests
 * catalogue fields, keeps() tests loaded media, and countComplete() runs complete() over an
 * activity's list.
 */
#include "game/activity/activity_kind.h"

namespace game {

namespace {

bool filled(const std::optional<std::string>& s) {
    return s && !s->empty();
}

}  // namespace

bool ActivityKind::complete(const firebaseController::questionsModel& q) const {
    if (needs.picture && !filled(q.imageName)) return false;
    if (needs.sound && !filled(q.soundName)) return false;
    if (needs.text && !filled(q.text)) return false;
    return true;
}

bool ActivityKind::keeps(bool picture, bool sound, const std::optional<std::string>& text) const {
    if (needs.picture && !picture) return false;
    if (needs.sound && !sound) return false;
    // The text must be present here, but an empty string passes; complete() turns it down.
    if (needs.text && !text) return false;
    return true;
}

int ActivityKind::countComplete(const firebaseController::csmModel& activity) const {
    if (!activity.questions) return 0;
    const auto& questions = *activity.questions;
    // With exactQuestionCount 6, a list of 7 gives 0 even when all 7 are complete.
    if (exactQuestionCount > 0 && static_cast<int>(questions.size()) != exactQuestionCount)
        return 0;
    int n = 0;
    for (const auto& q : questions)
        if (complete(q)) ++n;
    return n;
}

}  // namespace game
