#pragma once
// The spoken tutorial of an activity scene: lines typed into a panel while a voice reads them,
// with an optional animation object per line, until a line marked as the last one, when the
// tutorial's settings key is set to 1 and it never starts again. One implementation; the ten
// tutorial classes (tutorials.h) differ only in their key and their information panel.
//
// Game thread. All waits are game time, so a time scale of 0 holds the typing too.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

namespace game {

/// What the information panel's buttons do besides showing and hiding it.
enum class TutorialInfo {
    None,          ///< the tutorial has no information panel
    ShowHide,      ///< "open" shows it, "close" hides it
    ShowHideHold,  ///< the same, and the time scale is 0 while it is open
};

class TutorialController : public engine::Behaviour {
  public:
    /// One line of a script.
    struct lettesStop {
        std::string metinler;                         ///< the text, UTF-8
        std::shared_ptr<engine::AudioClip> metinSes;  ///< its voice; may be null
        /// The voice's file, when metinSes is null: decoded as the line comes and let go after
        /// it, so a script's seconds of speech are never all held at once.
        std::string metinSesDosyasi;
        engine::Handle<engine::GameObject>
            animasyon;        ///< shown while the line finishes; may be null
        bool isStop = false;  ///< the line ends the tutorial
    };
    /// One script.
    struct konusmaMetni {
        std::vector<lettesStop> _lettersList;
    };

    /// Seconds between two typed characters.
    static constexpr double kTypingSec = 0.04;

    /// Scripts; only the first is played.
    std::vector<konusmaMetni> _konusmaMetniList;
    /// Index of the current line in the first script.
    int metinIndex = 0;
    engine::Handle<engine::GameObject> tutorialPanel;
    engine::Handle<engine::Text> tutorialText;
    engine::Handle<engine::AudioSource> tutorialAS;
    engine::Handle<engine::GameObject> infoPanel;

    /// The settings key that records that this tutorial has been seen.
    const std::string& settingsKey() const { return key_; }
    TutorialInfo infoMode() const { return info_; }

    /// Starts the tutorial when its settings value is 0 or less (a missing key reads 0).
    void start() override;
    /// Opens the panel after 0.01 s and runs the lines.
    engine::Task tutorial();
    /// Plays the current line and goes on with the next until a line with isStop.
    engine::Task lettersContinue();
    /// Bound to the information panel's buttons: an item named "open" shows it, "close" hides it.
    void info(engine::GameObject& item);
    /// The skip button: ends the tutorial at once as if every line had been heard (its key is
    /// written, the voice stops, the panel goes).
    void skip();
    /// True from the start of the tutorial until it has been heard to its end or skipped.
    bool explaining() const { return explaining_; }
    /// True while a tutorial of `scene` is still explaining: the activity's hazards wait for it.
    static bool explainingIn(engine::Scene& scene);

  protected:
    TutorialController(std::string key, TutorialInfo info) : key_(std::move(key)), info_(info) {}

  private:
    bool voicePlaying() const { return tutorialAS && tutorialAS->isPlaying(); }
    void finish();
    std::string key_;
    TutorialInfo info_;
    bool explaining_ = false;
    engine::CoroutineId run_ = 0;
};

}  // namespace game
