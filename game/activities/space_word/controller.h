#pragma once
// The space word activity ("SWR01"): a character waits at one end of a bridge in space that
// rests on three supports. A word is spoken and two word buttons appear, one with that word and
// one with another question's word; the pupil taps the word heard before the time bar runs out.
// A right tap scores; a wrong tap or a timeout knocks out a support, and the third lost support
// brings the bridge down and ends the activity. When every word has been asked with the bridge
// standing and the score above 0, the character walks across before the scoreboard. Game thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/text.h"
#include "game/activity/question_controller.h"

namespace game::space_word {

/// One question of the space word activity (spaceWordController::soruClass).
struct spaceWordSoruClass {
    /// The question's text.
    std::optional<std::string> soru;
    std::optional<std::string> key;
    /// Also the question's text: the word shown on a button and the answer key.
    std::optional<std::string> dogruCevap;
    /// The spoken word, once loaded.
    std::shared_ptr<engine::AudioClip> soruSesi;
    bool isSound = false;
};

class spaceWordController : public ActivityControllerOf<spaceWordSoruClass> {
  public:
    using soruClass = spaceWordSoruClass;
    using SoruPtr = std::shared_ptr<soruClass>;

    explicit spaceWordController(const ActivityKind& kind);
    const char* typeName() const override { return "spaceWordController"; }

    // ---- Questions ----

    /// Words not yet asked.
    std::vector<SoruPtr> soruList;
    /// The distractor pool: every prepared word but the one being asked.
    std::vector<SoruPtr> soruListTMP;
    /// Copies of the word just asked, returned to the pool when the next word starts.
    std::vector<SoruPtr> tmpList;
    /// The word being asked, and its index in soruList when it was drawn.
    std::string dogruCevap;
    int rndSoru = 0;
    /// Right answers. `soruSayisi` (the base's) counts every answer given: right, wrong or
    /// timed out.
    int dogruSayisi = 0;

    // ---- Scene ----

    /// The word button: its first child is a text label; made without press handling.
    engine::Template item;
    /// Holds the word buttons and lays them out side by side in creation order.
    engine::Handle<engine::GameObject> itemParent;
    /// Where the answer bursts and the support bursts go.
    engine::Handle<engine::GameObject> gameCanvas;
    /// `sfx` plays `yes` and `no`; `soruAS` speaks the word.
    engine::Handle<engine::AudioSource> sfx, soruAS;
    std::shared_ptr<engine::AudioClip> yes, no;
    /// Bursts at the tapped button (removed after 3 s) and at a demolished support.
    engine::Template correctFX, wrongFX, poofFX;
    /// Effect scales (effects.h) of the answer bursts and of the support burst.
    float answerFxScale = 1, poofFxScale = 5;
    /// Supports (lives) left: 3 at start.
    int can = 3;
    /// The character's animation: triggers "Jump" and "Idle".
    engine::Handle<engine::Animator> anim;
    /// The three supports, knocked out in this order: each has the trigger "demolish" and a
    /// first child that marks where its burst goes.
    std::vector<engine::Handle<engine::GameObject>> supportItems;
    /// The bridge's animation: triggers "shake" and "demolish".
    engine::Handle<engine::Animator> bridgeAnim;
    /// Extra sounds of the bridge (a support breaking, the deck falling, the walk).
    engine::Handle<engine::AudioSource> bridgeAS;
    /// The start panel under this activity's name.
    engine::Handle<engine::GameObject>& PlayPanel = playPanel;
    /// The score on the scoreboard, under this activity's name.
    engine::Handle<engine::Text>& ScoreBoardScore = scoreText;
    /// What a timeout judges: an answer that never matches a word.
    engine::Handle<engine::GameObject> yanliscevap;
    /// The walk across the bridge has finished.
    bool gameFinish = false;

    // ---- Operations ----

    /// The play entry: panels, a full time bar, then the first word.
    void playButton();
    /// Returns the word just asked to the pool, waits 1 s, then asks the next word with two
    /// buttons (or ends when every word has been asked).
    engine::Task next();
    /// Judges the button `other` (or `yanliscevap` on a timeout).
    void cevapVer(engine::GameObject& other);
    /// The bridge falls, then the end.
    engine::Task collapse();
    /// 0.1 s later the character's animation gets "Jump".
    engine::Task animTrigger();
    /// Bound to the repeat button: says the word again.
    void sesTekrar();
    /// Appends copies of every word not yet asked to the distractor pool.
    void offlineTempList();

    /// Whether the buttons of a word are up and waiting for an answer.
    bool asking() const { return asking_; }

  protected:
    void beforeStart() override;
    void afterPrune() override;
    void playEntry() override { playButton(); }
    int computeScore() override;
    void onQuestionTimeUp() override;
    engine::Task beforeScoreboard() override;
    bool resumeAllowed() const override;
    void beforeLeave() override;

  private:
    engine::GameObject* makeButton(const std::string& word);
    void knockOutSupport(size_t index);
    bool asking_ = false;
};

/// Builds the "SWR01" scene (the kinds table registers it).
void buildScene(engine::Scene& scene, const ActivityKind& kind);

}  // namespace game::space_word
