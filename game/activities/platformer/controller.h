#pragma once
// The platformer activity ("PGG02"): a side-view character walks and jumps through three levels
// of platforms. Each level holds the pictures of its share of the questions; a word is shown and
// spoken, and touching its picture collects it, while a wrong picture or an enemy costs one of
// three hearts. When a level's last picture is collected its exit door opens and leads to the
// next level; the third level ends the activity, as do the last heart and the countdown. Game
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

namespace game::platformer {

/// The markers of one level object: its doors and where the character enters it.
class marioGameLevelController : public engine::Component {
  public:
    const char* typeName() const override { return "marioGameLevelController"; }
    /// The entry door (scenery only).
    engine::Handle<engine::GameObject> girisDoor;
    /// The exit door; the door-open effect appears at its position.
    engine::Handle<engine::GameObject> cikisDoor;
    /// Where the character starts the level, and returns to after an enemy on levels 1 and 2.
    engine::Handle<engine::GameObject> girisPos;
};

/// One question (marioGameController::soruClass).
struct marioSoruClass {
    /// The word shown and spoken; a picture is right when its object name equals it.
    std::optional<std::string> soru;
    std::optional<std::string> key;
    engine::SpritePtr soruSprite;
    std::shared_ptr<engine::AudioClip> soruSesi;
    bool isSprite = false;
    bool isSound = false;
};

class marioGameController : public ActivityControllerOf<marioSoruClass> {
  public:
    using soruClass = marioSoruClass;

    /// The places where one level's pictures may appear; used places are removed.
    struct spawnClass {
        std::string levelName;
        std::vector<engine::Handle<engine::GameObject>> spawnPos;
    };
    /// The questions dealt to one level; answered ones are removed.
    struct levelSoruClass {
        std::string levelName;
        std::vector<std::shared_ptr<soruClass>> levelSoru;
    };

    /// The most questions an activity plays; the rest are left out in catalogue order.
    static constexpr size_t kMaxQuestions = 15;
    static constexpr int kLevelCount = 3;

    explicit marioGameController(const ActivityKind& kind);
    const char* typeName() const override { return "marioGameController"; }

    // ---- Questions and levels ----

    std::vector<std::shared_ptr<soruClass>> soruList;
    /// Index = level; exactly three entries each.
    std::vector<spawnClass> spawnList;
    std::vector<levelSoruClass> levelSoruList;
    /// The three level objects; only the current one is active.
    std::vector<engine::Handle<engine::GameObject>> levelList;
    /// The current level's markers.
    engine::Handle<marioGameLevelController> _levelController;
    /// The picture item: an image, a trigger area, tag "marioSoruItem".
    engine::Template soruItem;
    engine::Handle<engine::GameObject> player;
    int levelIndex = 0;
    /// Right answers in the current level (reset on each level change) and in the activity.
    int cevapSayisi = 0;
    int dogruSayisi = 0;
    /// Wrong pictures since the last penalty, and the penalties (every wrong picture is one).
    int yanlisSay = 0;
    int ucYanlisSay = 0;
    int levelSoruSayisi = 0;
    /// Index in the current level's levelSoru of the question being asked, and its word.
    int rndSoru = 0;
    std::optional<std::string> dogruCevap;
    /// Set by a right answer, consumed when the next word is asked.
    bool cevapDogruMu = false;
    bool isDoorOpen = false;
    /// The door-open effect of the current level, removed on the level change.
    engine::Handle<engine::GameObject> doorFxAdded;

    // ---- Scene objects ----

    engine::Handle<engine::Text> soruText;
    engine::Handle<engine::AudioSource> soruAS, sfx;
    std::shared_ptr<engine::AudioClip> yes, no;
    /// Heard when the exit door opens, and when the next level comes in.
    std::shared_ptr<engine::AudioClip> doorSound, levelSound;
    engine::Template correctFx, wrongFx, openDoorFx;
    /// The on-screen controls group, hidden until play starts.
    engine::Handle<engine::GameObject> UIButton;
    /// The level-transition overlay ("marioLevelGecis"), hidden at start.
    engine::Handle<engine::GameObject> levelGecisAnim;
    /// The start panel under this controller's name.
    engine::Handle<engine::GameObject>& PlayPanel = playPanel;

    // ---- Hearts ----

    /// The row the heart icons live in (built by the scene).
    Hearts hearts{3};
    int playerCan = 3;
    /// Heart 0 goes first, heart 2 last.
    std::array<engine::Handle<engine::GameObject>, 3> playerCanSprite;
    engine::Template& kalpExpFx = hearts.burst;

    // ---- Operations ----

    /// Deals the questions to the three levels and places their pictures, then asks a word.
    void itemAdd();
    /// Places the picture of `data` at `pos`, as its child named after the word.
    void itemSpawn(engine::GameObject& pos, const soruClass& data);
    /// Asks the current level's next word after 1 s (or ends once every question is answered).
    engine::Task next();
    /// Judges the touched picture item `other`.
    void cevapVer(engine::GameObject& other);
    /// One heart less; the last one ends the activity.
    void canAzalt();
    /// Closes the door and moves to the next level (as entering the open door does).
    void sonrakiLevelYukle();
    /// The level change behind the transition overlay.
    engine::Task nextLevel();
    /// Starts play (the play entry).
    void playButton();
    /// Bound to the word at the top: says the asked word again.
    void soruTekrar();

    /// A burst from `tmpl` (drawn in reference units) at the world `pos` in the effects layer,
    /// removed after 2 s.
    void spawnWorldEffect(const engine::Template& tmpl, engine::Vec3 pos);
    /// Whether the pupil is playing: past the play button and not yet at the end.
    bool inPlay() const { return oyunBasladiMi && !oyunBitti; }

    /// The current level's picture items still in play.
    std::vector<engine::GameObject*> levelItems() const;

  protected:
    void afterPrune() override;
    void playEntry() override { playButton(); }
    int computeScore() override { return scoreHesaplaQuiz(soruSayisi, dogruSayisi - ucYanlisSay); }
    void afterStart() override;
    void onPause() override;
    void onResume() override;

  private:
    void placeOnLevel(int level, size_t count);
    levelSoruClass* currentLevel();
    // Play was running when the side menu opened: resume lets the countdown go on only then.
    bool runningBeforePause_ = false;
};

/// Builds the "PGG02" scene (the kinds table registers it).
void buildScene(engine::Scene& scene, const ActivityKind& kind);

}  // namespace game::platformer
