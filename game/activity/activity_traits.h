#pragma once
// What sets one activity controller apart from the others in the shared skeleton: which scene it
// reloads, how many questions it needs, how its countdown and side menu behave, how it ends.
// Each controller fills one of these in its constructor; the skeleton reads it, never the class.
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "game/activity/activity_kind.h"

namespace game {

/// Which countdown a timed activity runs (sureBar).
enum class Countdown {
    None,         ///< no time bar
    PerActivity,  ///< running out ends the activity
    PerQuestion,  ///< running out answers the current question wrongly (onQuestionTimeUp)
};

/// How the final score is turned into what the scoreboard shows.
enum class ScoreDisplay {
    NegativeToZero,     ///< `score` itself is raised to 0 when negative
    ClampScore,         ///< `score` itself is limited to 0 ... 100
    LabelZeroBelowOne,  ///< `score` is kept; the label shows "0" when it is below 1
    LabelClamp,         ///< `score` is kept; the label shows "0" below 1 and "100" above 100
};

struct ActivityTraits {
    /// Traits that take the scene name, the question needs and the minimum from the kind's row.
    static ActivityTraits of(const ActivityKind& kind) {
        ActivityTraits t;
        t.sceneName = kind.code;
        t.needs = kind.needs;
        t.minimumToPlay = kind.minimumToPlay;
        t.usesPictures = kind.needs.picture;
        t.usesSounds = kind.needs.sound;
        t.tutorialKey = kind.tutorialKey;
        return t;
    }

    /// The controller's own scene, reloaded by retryGame ("MGL01", ...).
    std::string sceneName;
    /// Settings key of the kind's tutorial ("" when it has none): 1 once it has been seen.
    std::string tutorialKey;
    /// What a question must carry to be kept (the kind's row).
    QuestionNeeds needs{true, true, true};
    /// The keep rule of the row: every needed medium loaded, the needed text set.
    bool keeps(bool picture, bool sound, const std::optional<std::string>& text) const {
        ActivityKind k;
        k.needs = needs;
        return k.keeps(picture, sound, text);
    }

    // ---- Preparing ----
    /// Sets the screen to landscape-left at scene start.
    bool setsOrientation = true;
    /// Sets the time scale to 1 at scene start.
    bool resetsTimeScale = false;
    /// Takes `screenWidth` at scene start (needed by the touch outside the side menu).
    bool takesScreenWidth = true;
    /// Applies the stored music setting at scene start (sesOpenAndClose).
    bool appliesMusicSetting = true;
    /// Hides the side menu's first child at scene start.
    bool hidesMenuCoverAtStart = true;
    /// Loads the questions' pictures (spriteAdd); off for kinds with sounds only.
    bool usesPictures = true;
    /// Loads the questions' sounds (soundAdd).
    bool usesSounds = true;
    /// Longest side, in canvas reference units (1920 x 1080), a question picture is ever shown
    /// at in this kind, animations included: pictures are kept no larger than that on the screen
    /// in use. 0: kept at the size of their files.
    float pictureSide = 0;
    /// Sets `soruSayisi` to the pruned list's length (card memory keeps its fixed card count).
    bool setsSoruSayisi = true;
    /// Effect scale (effects.h) of the confetti spawned on the play button once the list is
    /// ready; nullopt: no effect at all.
    std::optional<float> playEffectScale = 0.5f;
    /// The play-button confetti keeps the template's own scale (playEffectScale is ignored).
    bool playEffectTemplateScale = false;

    // ---- Playing ----
    /// Fewest questions that let play start; fewer reload the scene.
    int minimumToPlay = 1;
    /// Writes "count :" and the list length before deciding.
    bool logsCountBeforePlay = false;
    /// States the play entry plays on the start panel and on the game panel.
    std::string playPanelState = "play";
    std::string gamePanelState = "gamePanel";
    /// The controller tracks `oyunBasladiMi` (set by the play entry).
    bool hasOyunBasladiMi = true;
    Countdown countdown = Countdown::None;
    /// The countdown also stands still while the side menu is open.
    bool countdownHoldsInMenu = false;

    // ---- Side menu ----
    /// A touch in the right two thirds of the screen closes the open side menu.
    bool touchOutsideCloses = true;
    /// Opening the side menu freezes the game (time scale 0 after 0.5 s); off in voice answer.
    bool menuFreezesGame = true;

    // ---- End ----
    /// Game seconds endGame waits before it does anything (0: it runs at once).
    double endInitialWaitSec = 0;
    /// Game seconds waited after each confetti burst (0: both bursts come at once).
    double waitAfterBurstSec = 0;
    ScoreDisplay scoreDisplay = ScoreDisplay::LabelZeroBelowOne;
    /// Effect scales (effects.h) of the end's confetti bursts and of the star sparkles.
    float confettiScale = 1;
    float starsScale = 1;
};

}  // namespace game
