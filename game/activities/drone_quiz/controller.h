#pragma once
// The drone quiz activity ("DQQ01"): a word is spoken and three drones rise, each carrying a
// picture; the pupil taps the drone with the spoken word's picture. A right tap scores and drops
// the other drones, a wrong tap costs a heart, and a question whose drones all fly out of the
// field unanswered costs a heart too. It ends when every question has been asked or the third
// heart is lost. Game thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/activity/hearts.h"
#include "game/activity/question_controller.h"

namespace game::drone_quiz {

/// A drone's picture, in reference units: the only place a question picture is shown.
inline constexpr float kPictureSide = 180;

/// One question of the drone quiz (gameManager::soruClass).
struct droneSoruClass {
    /// The question's text; not shown.
    std::optional<std::string> soru;
    std::optional<std::string> key;
    /// The answer picture, once loaded.
    engine::SpritePtr Cevap;
    /// The spoken word, once loaded.
    std::shared_ptr<engine::AudioClip> soruSesi;
    bool isSprite = false;
    bool isSound = false;
};

/// One picture of the pool drones may show (gameManager::otherItems).
struct droneOtherItems {
    engine::SpritePtr _sprite;
    /// May still be drawn as a distractor for the current question.
    bool available = true;
};

class gameManager : public ActivityControllerOf<droneSoruClass> {
  public:
    using soruClass = droneSoruClass;
    using otherItems = droneOtherItems;

    explicit gameManager(const ActivityKind& kind);
    const char* typeName() const override { return "gameManager"; }

    // ---- Questions ----

    /// Questions not yet asked, in catalogue order after pruning.
    std::vector<std::shared_ptr<soruClass>> soruList;
    /// The question being asked, at index 0 between its launch and its answer.
    std::vector<std::shared_ptr<soruClass>> soruListTMP;
    /// The picture pool, one entry per prepared question, built when play starts.
    std::vector<otherItems> otherSprites;
    /// The two distractor pictures of the current question.
    std::vector<otherItems> tempOtherItems;
    /// Index in soruList of the question drawn next, and that question.
    int rnd = 0;
    std::shared_ptr<soruClass> dogruCevap;
    /// The current question's picture.
    engine::SpritePtr correctSprite;

    // ---- Drones ----

    /// The current question's drones still in play.
    std::vector<engine::Handle<engine::GameObject>> dronlar;
    /// The three drone templates and where each starts (its local position under the canvas).
    engine::Template hedef1, hedef2, hedef3;
    engine::Handle<engine::GameObject> spawnPoint1, spawnPoint2, spawnPoint3;

    // ---- Play state ----

    bool firstQuestion = true;
    /// The current question has been answered, right or wrong.
    bool cevaplandiMi = false;
    /// Counted escapes of the current question's drones.
    int cevaplanmadiSayac = 0;
    /// Launches so far: the number of the question whose drones are in play.
    int soruNo = 0;
    /// Three hearts, shown by lc0, lc1, lc2 and lost in the order lc2, lc1, lc0.
    Hearts hearts{3};
    /// Hearts left; 3 at start.
    int& lifeCounter = hearts.left;
    engine::Handle<engine::GameObject> lc2, lc1, lc0;
    /// The burst where a heart is lost (a root effect, removed after 2 s).
    engine::Template& kalpExpFx = hearts.burst;
    /// `gs` speaks the word; `es` plays the right and wrong sounds.
    engine::Handle<engine::AudioSource> gs, es;
    std::shared_ptr<engine::AudioClip> dogruClip, yanlisClip;
    /// Burst and puff on a wrong or dropped drone, in canvas reference units.
    engine::Template wrongFX, poofFX;
    /// The instruction's player, voice and label.
    engine::Handle<engine::AudioSource> yonergeAS;
    std::shared_ptr<engine::AudioClip> yonergeSes;
    engine::Handle<engine::Text> yonergeText;
    /// The scoreboard and its score label, under this activity's names.
    engine::Handle<engine::GameObject>& gameOverCanvas = scoreboard;
    engine::Handle<engine::Text>& scoreTxt = scoreText;
    /// Grading pictures in this activity's order: 0 low, 1 middle, 2 high.
    std::vector<engine::SpritePtr> scoreSprites;
    /// The play HUD, shown 0.2 s after play starts.
    engine::Handle<engine::GameObject> playcanvas;
    /// The score's denominator (the prepared questions).
    int nbrofqs = 0;
    int dogruSayisi = 0;
    /// Set as soon as the last heart is lost (oyunBitti follows with the end).
    bool oyunBittii = false;

    // ---- Operations ----

    /// Puts the instruction voice and text in place once the tutorial has been seen.
    void yonergeAta();
    /// Starts play (the play entry).
    void baslat();
    /// Draws, announces and launches one question (1 s before the first, 7 s before the others).
    engine::Task nextQuestion();
    /// One distractor picture from the pool (never its last entry).
    otherItems getItem();
    /// Marks every pool entry available.
    void clearOtherSprites();
    /// Judges a tap on a drone; `clickedBtn` is the drone's button.
    void clickItem(engine::Button& clickedBtn);
    /// Drops the drones still in play, then starts the next question.
    engine::Task droneDusur();
    /// A drone counted an escape.
    void cevaplanmadiDrone();
    /// Bound to the repeat button: speaks the word again.
    void playQuestionSound();
    /// The end of the activity; the grading picture comes with the stars.
    void endGame() override;

    void start() override;
    void update() override;

  protected:
    void afterPrune() override;
    void playEntry() override { baslat(); }
    int computeScore() override;
    void afterStart() override;

  private:
    engine::GameObject* launch(const engine::Template& tmpl,
                               const engine::Handle<engine::GameObject>& spawn);
    void loseHeart();
    void setGrade();
    engine::GameObject* canvasObject() const;
};

/// The picture a drone shows: the image of its third child's second child (null if absent).
engine::Image* dronePicture(engine::GameObject& drone);

/// Builds the "DQQ01" scene (the kinds table registers it).
void buildScene(engine::Scene& scene, const ActivityKind& kind);

}  // namespace game::drone_quiz
