#pragma once
// The slingshot activity ("SR01"): a word is shown and spoken, two picture targets open side by
// side, one with the word's picture and one with another question's. The pupil pulls the sling
// back, aims and lets go; the ball flies under gravity. Hitting the right target scores, the
// wrong one costs one of three hearts; either way both targets close and the next word comes
// with two new ones. A ball that lands on the ground bursts and the pupil shoots again at the
// same targets. It ends when every question has been asked or the third heart is lost. Game
// thread.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/text.h"
#include "game/activity/hearts.h"
#include "game/activity/question_controller.h"

namespace game::slingshot {

/// One question of the slingshot (silingShotController::soruClass).
struct slingSoruClass {
    /// The picture of the question's word, once loaded.
    engine::SpritePtr soruSprite;
    /// The spoken word, once loaded.
    std::shared_ptr<engine::AudioClip> soruSesi;
    /// The word shown, and the name its target carries: the answer key.
    std::optional<std::string> soru;
    std::optional<std::string> key;
    bool isSprite = false;
    bool isSound = false;
};

class silingShotController : public ActivityControllerOf<slingSoruClass> {
  public:
    using soruClass = slingSoruClass;
    using SoruPtr = std::shared_ptr<soruClass>;

    /// Seconds between a turn's targets appearing and the word being asked.
    static constexpr double kAskDelaySec = 0.5;
    /// Seconds the hit and heart bursts stay.
    static constexpr double kFxLifeSec = 2.0;

    explicit silingShotController(const ActivityKind& kind);
    const char* typeName() const override { return "silingShotController"; }

    // ---- Questions ----

    /// Questions not yet asked.
    std::vector<SoruPtr> soruList;
    /// The distractor pool: every prepared question but the one being asked.
    std::vector<SoruPtr> soruListTmp;
    /// Index in soruList of the word being asked, its text and the question itself.
    int rndSoru = 0;
    std::optional<std::string> dogruCevap;
    SoruPtr oldItem;

    // ---- Targets ----

    /// A target: tagged "Item", a trigger area, the state "itemOpenAnim", and the picture on the
    /// image of its second child.
    engine::Template item;
    engine::Handle<engine::GameObject> itemParent;
    /// Where the two targets of a turn stand (world positions).
    std::array<engine::Vec3, 2> itemParentPos{};
    /// The current turn's targets still to be filled; every target made so far.
    std::vector<engine::Handle<engine::GameObject>> objList, objListTmp;

    // ---- Sounds, texts, effects ----

    /// Speaks the word; `sfx` plays `yes` or `no`.
    engine::Handle<engine::AudioSource> soruAS, sfx;
    std::shared_ptr<engine::AudioClip> yes, no;
    engine::Handle<engine::Text> soruText;
    /// The start panel, under this activity's name.
    engine::Handle<engine::GameObject>& PlayPanel = playPanel;
    /// Bursts where the ball hit: a right and a wrong target (canvas reference units).
    engine::Template correctFx, wrongFx;

    // ---- Play state ----

    /// Three hearts, lost in the order h1, h2, h3.
    Hearts hearts{3};
    int& lifeCounter = hearts.left;
    engine::Handle<engine::GameObject> h1, h2, h3;
    /// The burst at a lost heart (a root effect, removed after 2 s).
    engine::Template& kalpExpFx = hearts.burst;
    int dogruSay = 0;
    /// A word is asked and its targets are open: a hit is judged. Hits on targets still closed
    /// (the half second before the word, or behind the scoreboard) pass through.
    bool cevapBekleniyor = false;

    // ---- Operations ----

    /// The play entry: the start panel leaves and the first turn begins.
    void playButton();
    /// Makes the two targets of a turn and starts `next`.
    void itemAdd();
    /// After 0.5 s asks a word and fills both targets (the end when no word is left).
    engine::Task next();
    /// Judges a hit: `data` is the name of the target hit, `ball` the ball.
    void cevapVer(const std::string& data, engine::GameObject& ball);
    /// Rebuilds the distractor pool from the questions not yet asked.
    void offlineSoruTemp();
    /// Bound to the repeat button: says the word again.
    void soruTekrar();

  protected:
    void afterPrune() override;
    void playEntry() override { playButton(); }
    int computeScore() override;

  private:
    void fillTarget(engine::GameObject& target, const soruClass& q);
    void loseHeart();
};

/// The image that shows a target's picture: the one on its second child (null if absent).
engine::Image* targetPicture(engine::GameObject& target);

/// Builds the "SR01" scene (the kinds table registers it).
void buildScene(engine::Scene& scene, const ActivityKind& kind);

}  // namespace game::slingshot
