#pragma once
// One activity kind as data: its code, what a complete question carries, how many questions it
// needs, its menu art, its tutorial key and its scene builder. The kinds table
// (game/activities/kinds.h) holds one row per code; the menu's launch count and the activity's
// own pruning both read the row, so what the menu counts is always what the activity keeps.
#include <optional>
#include <string>

#include "game/catalogue/firebase_controller.h"

namespace engine {
class Scene;
}

namespace game {

struct ActivityKind;

/// Builds the scene of `kind` (its controller takes the row, so it reads the same rules).
using ActivitySceneBuilder = void (*)(engine::Scene& scene, const ActivityKind& kind);

/// What a question of a kind must carry to take part.
struct QuestionNeeds {
    bool picture = false;
    bool sound = false;
    bool text = false;
};

/// The menu button's picture: an art slug, and a letter in a colour for the drawn stand-in.
struct KindArt {
    const char* slug = "";
    const char* title = "";
    const char* letter = "";
    const char* colour = "#FF8A3D";
};

struct ActivityKind {
    /// The activity code, also the scene's name ("MGL01").
    const char* code = "";
    QuestionNeeds needs;
    /// The activity must have exactly this many questions (0: any number).
    int exactQuestionCount = 0;
    /// Fewest kept questions the activity plays with; fewer reload its scene.
    int minimumToPlay = 1;
    KindArt art;
    /// Settings key that records the kind's tutorial as seen ("" when it has none).
    const char* tutorialKey = "";
    /// Null while the kind has no scene of its own: the placeholder scene stands in.
    ActivitySceneBuilder build = nullptr;

    /// The catalogue question carries what the kind needs (names and text neither null nor
    /// empty). The count looks at the catalogue only, not at the files.
    bool complete(const firebaseController::questionsModel& q) const;
    /// A question whose media have been loaded (`picture`, `sound`) and whose text is `text`
    /// takes part in the activity. Every question `complete` counts is kept once its media load.
    bool keeps(bool picture, bool sound, const std::optional<std::string>& text) const;
    /// Questions of `activity` that the menu counts for this kind (0 when the activity's
    /// question count breaks `exactQuestionCount`).
    int countComplete(const firebaseController::csmModel& activity) const;
};

}  // namespace game
