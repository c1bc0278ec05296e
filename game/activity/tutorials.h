#pragma once
// The ten tutorial controllers, one per activity scene: the shared tutorial with its kind's
// settings key (the row's `tutorialKey`) and each one's information panel.
#include "game/activity/activity_kind.h"
#include "game/activity/tutorial_controller.h"

namespace game {

#define KELIME_TUTORIAL(cls, infoMode)                                                             \
    /** The spoken tutorial of its activity scene; seen once it writes its kind's key. */          \
    class cls : public TutorialController {                                                        \
      public:                                                                                      \
        explicit cls(const ActivityKind& kind) : TutorialController(kind.tutorialKey, infoMode) {} \
        const char* typeName() const override { return #cls; }                                     \
    };

KELIME_TUTORIAL(kartTutorial, TutorialInfo::None)
KELIME_TUTORIAL(esbulTutorial, TutorialInfo::ShowHide)
KELIME_TUTORIAL(heceCumleTutorial, TutorialInfo::ShowHide)
KELIME_TUTORIAL(kargoTutorial, TutorialInfo::ShowHide)
KELIME_TUTORIAL(marioPlatformTutorial, TutorialInfo::ShowHide)
KELIME_TUTORIAL(silingShotTutorial, TutorialInfo::ShowHide)
KELIME_TUTORIAL(spacePlatformTutorial, TutorialInfo::ShowHide)
KELIME_TUTORIAL(spaceWordTutorial, TutorialInfo::ShowHide)
KELIME_TUTORIAL(sesKomuTutorial, TutorialInfo::ShowHideHold)

#undef KELIME_TUTORIAL

/// The drone quiz's tutorial: holds the game while its information panel is open. `controller`
/// is a reference to the activity's controller object that the tutorial never uses.
class droneTutorial : public TutorialController {
  public:
    explicit droneTutorial(const ActivityKind& kind)
        : TutorialController(kind.tutorialKey, TutorialInfo::ShowHideHold) {}
    const char* typeName() const override { return "droneTutorial"; }
    engine::Handle<engine::GameObject> controller;
};

}  // namespace game
