#pragma once
// The ten tutorial controllers, one per activity scene: the shared tutorial with each one's
// settings key and information panel.
#include "game/activity/tutorial_controller.h"
#include "game/catalogue/settings_keys.h"

namespace game {

#define KELIME_TUTORIAL(cls, key, infoMode)                                    \
    /** The spoken tutorial of its activity scene; seen once it writes key. */ \
    class cls : public TutorialController {                                    \
      public:                                                                  \
        cls() : TutorialController(key, infoMode) {}                           \
        const char* typeName() const override { return #cls; }                 \
    };

KELIME_TUTORIAL(kartTutorial, settingsKey::tutorialKart, TutorialInfo::None)
KELIME_TUTORIAL(esbulTutorial, settingsKey::tutorialEsbul, TutorialInfo::ShowHide)
KELIME_TUTORIAL(heceCumleTutorial, settingsKey::heceCumleTutorial, TutorialInfo::ShowHide)
KELIME_TUTORIAL(kargoTutorial, settingsKey::kargoTutorial, TutorialInfo::ShowHide)
KELIME_TUTORIAL(marioPlatformTutorial, settingsKey::marioPlatformTutorial, TutorialInfo::ShowHide)
KELIME_TUTORIAL(silingShotTutorial, settingsKey::tutorialSlingShot, TutorialInfo::ShowHide)
KELIME_TUTORIAL(spacePlatformTutorial, settingsKey::tutorialSpacePlatform, TutorialInfo::ShowHide)
KELIME_TUTORIAL(spaceWordTutorial, settingsKey::spaceWordTutorial, TutorialInfo::ShowHide)
KELIME_TUTORIAL(sesKomuTutorial, settingsKey::sesKomuTutorial, TutorialInfo::ShowHideHold)

#undef KELIME_TUTORIAL

/// The drone quiz's tutorial: holds the game while its information panel is open. `controller`
/// is a reference to the activity's controller object that the tutorial never uses.
class droneTutorial : public TutorialController {
  public:
    droneTutorial() : TutorialController(settingsKey::tutorialDrone, TutorialInfo::ShowHideHold) {}
    const char* typeName() const override { return "droneTutorial"; }
    engine::Handle<engine::GameObject> controller;
};

}  // namespace game
