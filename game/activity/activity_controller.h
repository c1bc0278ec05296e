#pragma once
// The skeleton every activity controller shares: scene start, the side menu with pause and
// resume, the music setting, retry and main menu, the countdown, and the end of the activity
// with its score, scoreboard, confetti and stars. The question list lives in the typed layer
// above (ActivityControllerOf, question_controller.h); what differs between the ten controllers
// is data (ActivityTraits) or one of the small virtual hooks below.
//
// Everything here runs on the game thread. Waits are game time: the side menu sets the time
// scale to 0 half a second after it opens, which holds every wait of the scene.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/activity/activity_traits.h"
#include "game/activity/time_bar.h"
#include "game/catalogue/firebase_controller.h"

namespace game {

class ActivityController : public engine::Behaviour {
  public:
    using csmModel = firebaseController::csmModel;
    using questionsModel = firebaseController::questionsModel;

    explicit ActivityController(ActivityTraits traits) : traits_(std::move(traits)) {}

    const char* typeName() const override { return "ActivityController"; }
    const ActivityTraits& traits() const { return traits_; }

    // ---- Selection and question list (filled by jsonParse) ----

    /// Copies of the selection state used for the lookup.
    std::optional<std::string> unitName, csmsName, csmsKey;
    /// The activity found in the catalogue (the last match); empty until then.
    csmModel csm;
    /// Questions taking part, set after pruning (controllers that count them).
    int soruSayisi = 0;

    // ---- Scene objects (set by the scene builder) ----

    engine::Handle<engine::GameObject> playbutton;
    /// Start and game panels; "play" / "gamePanel" are played on them when play starts.
    engine::Handle<engine::GameObject> playPanel, gamePanel;
    /// The side menu: child 0 shown only while open; children 1 .. n-2 carry its buttons.
    engine::Handle<engine::GameObject> solMenu;
    /// The side menu's music button; its object name mirrors the music state.
    engine::Handle<engine::GameObject> sesKontrolButton;
    /// The activity ended because its time ran out.
    bool timedOut_ = false;
    /// The HUD layer (pause, hearts, banner, repeat) and the dim cover behind the scoreboard.
    engine::Handle<engine::GameObject> hudLayer, scoreboardDim;
    /// The HUD's pause button; hidden once the activity has ended.
    engine::Handle<engine::GameObject> pauseButton;
    engine::SpritePtr acikSprite, kapaliSprite;
    /// The theme music.
    engine::Handle<engine::AudioSource> temeAS;
    /// The confetti effect, for the play button and the end.
    engine::Template confetiFX;
    /// Where effect instances are placed in the tree (null: roots). Positions stay world.
    engine::Handle<engine::GameObject> fxParent;
    /// Where the scoreboard's own bursts go (its confetti, the stars' sparkles): over the
    /// scoreboard, while every other effect stays under the panels. Null: fxParent.
    engine::Handle<engine::GameObject> panelFxParent;
    /// The countdown of timed activities.
    engine::Handle<game::timeBar> timeBar;
    float maxTime = 60;
    float currentTime = 0;

    // ---- Flags ----

    bool isPuause = false;
    bool solMenuIsOpen = false;
    bool oyunBitti = false;
    /// True while play runs (controllers whose traits have hasOyunBasladiMi).
    bool oyunBasladiMi = false;
    /// The theme music is wanted.
    bool temeSesActive = true;
    /// Screen width in pixels, taken at scene start.
    float screenWidth = 0;

    // ---- End of activity ----

    int score = 0;
    engine::Handle<engine::Text> scoreText;
    /// The grading picture; may be absent.
    engine::Handle<engine::Image> scoreImage;
    /// Grading pictures: 0 high (above 79), 1 middle (above 49), 2 low.
    std::vector<engine::SpritePtr> scoreSprite;
    engine::Handle<engine::GameObject> scoreboard;
    engine::Handle<engine::GameObject> confetiFxPos1, confetiFxPos2;
    /// The burst sound, also played for every star.
    engine::Handle<engine::AudioSource> confettiSound;
    /// The end's own sounds, one-shots: the time-out, the scoreboard arriving, each star.
    engine::Handle<engine::AudioSource> outcomeSound;
    /// Child 0 the group's base, children 1.. the stars in order.
    engine::Handle<engine::GameObject> stars;
    engine::Template starsFX;

    // ---- Operations ----

    /// The score for `soruSayisi` questions with `dogruCevapSayisi` right answers (after any
    /// penalty; may be 0 or negative): 100 / n * right in single precision, rounded to the
    /// nearest integer with halves to even. `soruSayisi` must be at least 1.
    static int scoreHesaplaQuiz(int soruSayisi, int dogruCevapSayisi);

    /// Bound to the play button: plays with at least the minimum of questions, else reloads.
    void checkPlayable();
    /// Bound to the pause button: opens the side menu.
    void pause();
    /// The program went to the background (focus lost, minimised): an activity in play opens
    /// its side menu, as the pause button would, so nothing runs on while the pupil is away;
    /// on return it waits there for "Devam".
    void onApplicationPause(bool paused) override;
    /// Bound to the side menu's close button (and the touch outside it): closes the side menu.
    /// After the end it does nothing beyond the controller's first resume step.
    void resume();
    /// Switches the side menu's buttons on (x = 1, after 0.5 s, then freezes the game) or off
    /// (x = 0, at once).
    engine::Task buttonOpenAndClose(int x);
    /// Applies the stored music setting ("kq4Ses") to the music button and the theme.
    void sesOpenAndClose();
    /// Bound to the music button: toggles and stores the music setting. Turning it on only
    /// arms the loop; the theme starts again at resume.
    void muzikKapat();
    /// Bound to the main-menu buttons: opens "menu".
    void anaMenu();
    /// Bound to retry buttons: reloads the controller's own scene.
    void retryGame();
    /// The countdown of timed activities, once per frame.
    void sureBar();
    /// Ends the activity: score, scoreboard, confetti, stars (a timed sequence where the traits
    /// ask for waits; otherwise everything happens in this call). `oyunBitti` is set at once and
    /// a second call is ignored.
    virtual void endGame();
    /// The star sequence started by endGame when the score is above 0.
    engine::Task starsParticle();

    void start() override;
    void update() override;
    /// The back key (Escape): closes the side menu, opens it in play, goes home after the end.
    void onBack();

    /// The question list's length (the typed layer knows the list): after pruning, the
    /// questions that take part.
    virtual size_t questionCount() const = 0;

    /// Pixels of the longest side a question picture is shown at on the screen in use (the
    /// kind's pictureSide through the canvas scale), rounded up; 0 when the kind sets none.
    int pictureSidePixels() const;

  protected:
    /// Catalogue lookup and question list; starts gotoEdit.
    virtual void jsonParse() = 0;
    /// The controller's play entry (playButton, oyunBaslat, baslat ...).
    virtual void playEntry() = 0;
    /// The counts of the activity turned into the score (before the display rule).
    virtual int computeScore() = 0;

    /// Scene start: before the common steps, and after them.
    virtual void beforeStart() {}
    virtual void afterStart() {}
    /// Activity steps inside pause (after the menu is shown, before its animation) and resume
    /// (after the menu is hidden, before the music).
    virtual void onPause() {}
    virtual void onResume() {}
    /// First steps of pause and resume, run before anything else (resume: even after the end).
    virtual void beforePause() {}
    virtual void beforeResume() {}
    /// A per-question countdown ran out.
    virtual void onQuestionTimeUp() {}
    /// First step of anaMenu and retryGame, before the scene changes.
    virtual void beforeLeave() {}

    // ---- Steps of the end a kind may replace ----

    /// Runs after the score is known and before the scoreboard shows (a word walk, a death
    /// effect); the end waits for it.
    virtual engine::Task beforeScoreboard() { co_return; }
    /// Puts the grading picture on `scoreImage` (by default from `scoreSprite` by threshold).
    virtual void showGrade();
    /// Whether resume may close the side menu; by default not once the activity has ended.
    virtual bool resumeAllowed() const { return !oyunBitti; }

    /// Plays the traits' play states ("play" on the start panel, "gamePanel" on the game panel,
    /// those present) and marks play as running: the shared first part of every play entry.
    void startPlayPanels(bool playPanelAnim, bool gamePanelAnim);
    /// Spawns the confetti on the play button once the list is ready.
    void playButtonEffect();
    /// A new effect instance from `tmpl` at the world `pos` under `fxParent`, at `scale` effect
    /// units whatever that parent is (effects.h; nullopt: the template's own scale), removed
    /// after `lifeSec`. Null when the template is empty.
    engine::GameObject* spawnEffect(const engine::Template& tmpl, engine::Vec3 pos,
                                    std::optional<float> scale, double lifeSec);
    /// The same under `panelFxParent`: a burst that belongs to the scoreboard itself.
    engine::GameObject* spawnPanelEffect(const engine::Template& tmpl, engine::Vec3 pos,
                                         std::optional<float> scale, double lifeSec);
    /// A new effect instance from `tmpl` at `beside`'s position, under `beside`'s parent and
    /// drawn just over it (effects of an object that flies in a layer), at `scale` effect units,
    /// removed after `lifeSec`. Null when the template is empty.
    engine::GameObject* spawnEffectBeside(const engine::Template& tmpl, engine::GameObject& beside,
                                          float scale, double lifeSec);
    /// Hides or shows the side menu's first child.
    void setMenuCover(bool shown);

    ActivityTraits traits_;

  private:
    engine::Task endGameSequence();
    void scoreboardShow();
    bool endStarted_ = false;
    void confettiBurst(const engine::Handle<engine::GameObject>& where);
    /// Plays one of the shipped effects (sounds.h) on outcomeSound.
    void playOutcome(const char* effect);
    engine::Task starStep(size_t index, size_t sparkleAt);
    bool playStarted_ = false;
    engine::CoroutineId openSequence_ = 0;
};

}  // namespace game
