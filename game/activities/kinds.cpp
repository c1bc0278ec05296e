/*
 * Keeps one constant row per activity code and serves that table as a span, as a lookup by code
 * and as scene registrations. Rows added at run time live in a separate list of pointers, which
 * findActivityKind reads after the constant table; activityKinds and registerActivityKinds do not
 * read it. The constant rows have static lifetime, so pointers to them can be kept, while a
 * pointer to an added row is good only as long as its ScopedActivityKind.
 */
#include "game/activities/kinds.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/scene_manager.h"
#include "game/activities/card_memory/controller.h"
#include "game/activities/cargo/controller.h"
#include "game/activities/drone_quiz/controller.h"
#include "game/activities/matching/controller.h"
#include "game/activities/platformer/controller.h"
#include "game/activities/sentence/controller.h"
#include "game/activities/slingshot/controller.h"
#include "game/activities/space_runner/controller.h"
#include "game/activities/space_word/controller.h"
#include "game/activities/voice_answer/controller.h"
#include "game/activities/word_board/controller.h"
#include "game/activity/placeholder_scene.h"
#include "game/catalogue/settings_keys.h"

namespace game {

namespace {

namespace key = settingsKey;
// The flags stand for picture, sound and text, in that order.
constexpr QuestionNeeds kPictureSoundText{true, true, true};
constexpr QuestionNeeds kSoundText{false, true, true};
constexpr QuestionNeeds kPictureText{true, false, true};

// code, needs, exact count, minimum, menu art, tutorial key, scene builder
const std::array<ActivityKind, 11> kKinds{{
    {"MGL01",
     kPictureText,
     0,
     4,
     {"flower-playing-cards", "Hafıza Kartları", "K", "#FF8A3D"},
     key::tutorialKart,
     card_memory::buildScene},
    {"HWL01",
     kPictureSoundText,
     0,
     1,
     {"puzzle-piece", "Eşleştirme", "E", "#3CCB6B"},
     key::tutorialEsbul,
     matching::buildScene},
    {"DQQ01",
     kPictureSoundText,
     0,
     3,
     {"helicopter", "Drone", "D", "#8B5CF6"},
     key::tutorialDrone,
     drone_quiz::buildScene},
    {"COW01",
     kSoundText,
     0,
     1,
     {"memo", "Cümle Kurma", "C", "#FF5A5F"},
     key::heceCumleTutorial,
     sentence::buildScene},
    {"KKW01",
     kPictureSoundText,
     0,
     1,
     {"package", "Kargo", "K", "#C85A17"},
     key::kargoTutorial,
     cargo::buildScene},
    {"PGG02",
     kPictureSoundText,
     0,
     1,
     {"brick", "Platform", "P", "#5CC24A"},
     key::marioPlatformTutorial,
     platformer::buildScene},
    {"SR01",
     kPictureSoundText,
     0,
     1,
     {"bullseye", "Sapan", "S", "#FF5A5F"},
     key::tutorialSlingShot,
     slingshot::buildScene},
    {"PGG01",
     kPictureSoundText,
     0,
     1,
     {"rocket", "Uzay Koşusu", "U", "#1B2440"},
     key::tutorialSpacePlatform,
     space_runner::buildScene},
    {"SWR01",
     kSoundText,
     0,
     1,
     {"ringed-planet", "Uzay Kelime", "U", "#8B5CF6"},
     key::spaceWordTutorial,
     space_word::buildScene},
    {"HSS01",
     kPictureSoundText,
     0,
     1,
     {"microphone", "Sesli Cevap", "S", "#3CCB6B"},
     key::sesKomuTutorial,
     voice_answer::buildScene},
    {"VL01",
     kPictureText,
     9,
     1,
     {"framed-picture", "Resimli Kelimeler", "R", "#FFD23F"},
     word_board::kTutorialKey,
     word_board::buildScene},
}};

// A function-local static is built on first use, so the list exists even if a ScopedActivityKind
// is constructed during static initialisation. It holds bare pointers and owns nothing.
std::vector<const ActivityKind*>& addedKinds() {
    static std::vector<const ActivityKind*> rows;
    return rows;
}

}  // namespace

ScopedActivityKind::ScopedActivityKind(const ActivityKind& row) : row_(row) {
    // The address is that of the object's own copy, so the caller's row may go away. It is also
    // why copying is deleted: the list would not know the second object.
    addedKinds().push_back(&row_);
}

ScopedActivityKind::~ScopedActivityKind() {
    auto& rows = addedKinds();
    // Removes by address, not by code, so two live rows with the same code do not take each other
    // out and may end in either order.
    rows.erase(std::remove(rows.begin(), rows.end(), &row_), rows.end());
}

std::span<const ActivityKind> activityKinds() {
    return kKinds;
}

// The constant table wins over an added row with the same code, and among added rows the oldest
// wins.
const ActivityKind* findActivityKind(std::string_view code) {
    for (const auto& k : kKinds)
        if (code == k.code) return &k;
    for (const ActivityKind* k : addedKinds())
        if (code == k->code) return k;
    return nullptr;
}

void registerActivityKinds() {
    for (const ActivityKind& k : kKinds) {
        // The scene builders run long after this loop, so they capture a pointer to the static row
        // by value.
        const ActivityKind* row = &k;
        if (row->build)
            engine::SceneManager::registerScene(row->code,
                                                [row](engine::Scene& s) { row->build(s, *row); });
        else
            engine::SceneManager::registerScene(
                row->code, [row](engine::Scene& s) { buildPlaceholderScene(s, *row); });
    }
}

}  // namespace game
