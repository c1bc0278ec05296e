#pragma once
// The space platform runner ("PGG01"): a character floats between a floor and a ceiling while
// platforms scroll in from the right, each carrying two things: a picture, an alien or a
// battery. A word is heard; a tap makes the character jump up so that it touches that word's
// picture (10 points, then a new word). A wrong picture or an alien costs one of three hearts; a
// battery recharges. The battery drains by one unit per second of play and the activity ends
// when it is empty or the third heart is lost; the points are the score. Game thread.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/activity/hearts.h"
#include "game/activity/question_controller.h"

namespace game::space_runner {

/// One question of the runner (spacePlatformController::soruClass).
struct spacePlatformSoruClass {
    /// The question's text: the answer key, and the name its picture items carry.
    std::optional<std::string> soru;
    std::optional<std::string> key;
    engine::SpritePtr soruSprite;
    std::shared_ptr<engine::AudioClip> soruSesi;
    bool isSprite = false;
    bool isSound = false;
};

class spacePlatformController : public ActivityControllerOf<spacePlatformSoruClass> {
  public:
    using soruClass = spacePlatformSoruClass;
    using SoruPtr = std::shared_ptr<soruClass>;

    /// Names and tags the scene and the rules share.
    static constexpr const char* kPictureTag = "SpacePlatformSoru";
    static constexpr const char* kPlatformTag = "Platform";
    static constexpr const char* kEnemyName = "Enemy";
    static constexpr const char* kBatteryName = "Batarya";
    /// Seconds a platform lives, and the wait before its items come.
    static constexpr double kPlatformLifeSec = 25;
    static constexpr double kItemWaitSec = 0.1;

    explicit spacePlatformController(const ActivityKind& kind);
    const char* typeName() const override { return "spacePlatformController"; }

    // ---- Scene ----

    /// Parent of platforms and effects (the play field).
    engine::Handle<engine::GameObject> canvas;
    engine::Handle<engine::GameObject> player;
    /// Platform kinds, one picked at random per platform.
    std::vector<engine::Template> platformItems;
    /// Where platforms and items are created, right of the screen.
    engine::Handle<engine::GameObject> preFabPos;
    /// What a platform can carry: 0 a picture, 1 an alien, 2 a battery.
    std::array<engine::Template, 3> items;
    engine::Template soruCorrectFx, soruWrongFx, kalpExpFx, playerDeadFx;

    // ---- Clock, speed, battery ----

    /// Seconds played.
    float gameTime = 0;
    /// Leftward speed (world units per second) given to new platforms.
    float gameSpeed = 3;
    /// Gauge pictures, fullest first, and the gauge (state "bataryaUp").
    std::vector<engine::SpritePtr> bataryaSprite;
    engine::Handle<engine::Image> bataryaImg;
    float bataryaPower = 100;
    bool bataryaAnim = false;
    /// The battery countdown in its last units (state "geriSayimAnim").
    engine::Handle<engine::Text> geriSayimText;

    // ---- Hearts and points ----

    int playerCan = 3;
    /// Heart icons, lost from the first to the last.
    std::vector<engine::Handle<engine::GameObject>> playerCanSprite;
    int playerPuan = 0;
    /// The heart row as built (its icons and burst); the rules use playerCanSprite.
    Hearts kalpler{3};
    /// The points as the pupil sees them while playing.
    engine::Handle<engine::Text> puanText;

    // ---- Sounds ----

    engine::Handle<engine::AudioSource> sfxAS;
    std::shared_ptr<engine::AudioClip> yes, no;
    /// Plays the current word; `questionSBtn` plays it again.
    engine::Handle<engine::AudioSource> questionSource;
    engine::Handle<engine::GameObject> questionSBtn;
    engine::Handle<engine::GameObject> soruBg;

    // ---- Questions ----

    /// The current word ("" when none is asked) and its picture.
    std::string dogruCevap;
    engine::SpritePtr dogruCevapSprite;
    bool soruSorulduMu = false;
    int rndSoru = 0;
    /// The right picture went by uncaught: the next picture item shows it again.
    bool soruDeleteTetik = false;
    SoruPtr oldSoruItem;
    /// Words still to ask in this cycle.
    std::vector<SoruPtr> soruList;
    /// Every prepared word but the one being asked.
    std::vector<SoruPtr> soruListTmp;
    /// Every prepared word; refills soruList when it runs empty.
    std::vector<SoruPtr> soruListBackup;

    // ---- Operations ----

    /// Starts the next platform.
    void netxPlatform();
    /// Creates a random platform at preFabPos and, 0.1 s later, its items.
    engine::Task platformAdd();
    /// Puts two items on the platform `obj`.
    engine::Task itemAdd(engine::Handle<engine::GameObject> obj);
    /// Closes the current word after a right answer.
    void soruSor();
    /// Judges a touched picture item.
    void cevapVer(engine::GameObject& other);
    /// Removes the alien `other` and costs a heart.
    void EnemyTemas(engine::GameObject& other);
    /// One heart less; the third ends the activity.
    void canAzalt();
    /// A battery pickup.
    void bataryaTemas();
    /// The gauge by the charge; an empty battery ends the activity.
    void bataryaControl();
    /// Bound to questionSBtn: the word again.
    void playQuestionSound();
    /// Starts play (the play entry).
    void playButton();

    /// Leftward speed of a platform created at `gameTime` seconds of play.
    static float speedFor(float gameTime);
    /// The charge after a pickup at `power`: +25 up to 100, back to 100 above it.
    static float chargeAfterPickup(float power);
    /// The countdown text at `power`: the nearest integer, halves to the even one.
    static std::string countdownText(float power);
    /// Index of the gauge picture for `power` (-1: unchanged).
    static int gaugeIndex(float power);

    /// Platforms are running (from the play button on, behind the scoreboard too) and no
    /// tutorial holds them: the floor scrolls with them.
    bool fieldMoves();

    void update() override;
    void endGame() override;

  protected:
    void afterStart() override;
    void afterPrune() override;
    void playEntry() override { playButton(); }
    int computeScore() override { return playerPuan; }
    void onPause() override;
    void onResume() override;
    engine::Task beforeScoreboard() override;

  private:
    /// The clock and the drain run: play started, not paused, no tutorial explaining.
    bool clockRuns();
    void askNewWord(engine::GameObject& item);
    void showPicture(engine::GameObject& item, const std::string& name,
                     const engine::SpritePtr& sprite);
    void refillIfEmpty();
    engine::GameObject* fxSpawn(const engine::Template& tmpl, engine::Vec3 at, double lifeSec,
                                float scale = 1);
    bool playing_ = false;
    bool ended_ = false;
};

/// The picture of a picture item: the Image of its child "resim" (null if absent).
engine::Image* itemPicture(engine::GameObject& item);

/// Builds the "PGG01" scene (the kinds table registers it).
void buildScene(engine::Scene& scene, const ActivityKind& kind);

}  // namespace game::space_runner
