#pragma once
// The picture-word board ("VL01"): nine pictures in a 3 x 3 grid. A tap turns a picture to its
// word and says it, a second tap turns it back; "listen to all" says the nine in order with
// each picture lit while its word plays. It is for looking and listening: no score, no stars.
// Game thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/button.h"
#include "game/activity/question_controller.h"
#include "game/activity/tutorial_controller.h"

namespace game::word_board {

/// The settings key that records the board's tutorial as seen.
inline constexpr const char* kTutorialKey = "resimliKelimeTutorial";

/// A card's picture face, in reference units, and how far the card grows when it lights up:
/// together the largest a question picture is shown at.
inline constexpr float kPictureFace = 170;
inline constexpr float kGlowScale = 1.08f;
inline constexpr float kPictureSide = kPictureFace * kGlowScale;

/// One question of the board.
struct kelimeKart {
    std::optional<std::string> key;
    /// The word shown on the card's back, and the card's name.
    std::optional<std::string> kelime;
    engine::SpritePtr resim;
    bool isSprite = false;
    /// The word said aloud; null when the question has none (the card only shows the word).
    std::shared_ptr<engine::AudioClip> ses;
    bool isSound = false;
};

class kelimeTahtasiController : public ActivityControllerOf<kelimeKart> {
  public:
    /// A board shows at most this many pictures (the activity has exactly nine).
    static constexpr size_t kBoardSize = 9;
    /// How long a card stays lit in "listen to all" when its question has no sound.
    static constexpr double kSilentCardSec = 1.2;
    /// The pause between two words of "listen to all".
    static constexpr double kGapSec = 0.35;

    explicit kelimeTahtasiController(const ActivityKind& kind);
    const char* typeName() const override { return "kelimeTahtasiController"; }

    std::vector<std::shared_ptr<kelimeKart>> kartList;

    /// One card: child 0 the picture face (an Image first child), child 1 the word face (a Text
    /// first child), child 2 the light ring; states "kartCevir" (a flip) and "kartParla".
    engine::Template kart;
    /// The board: the cards' parent, with a 3-column grid.
    engine::Handle<engine::GameObject> kartParent;
    /// The dealt cards in board order.
    std::vector<engine::Handle<engine::GameObject>> kartlar;
    /// "listen to all".
    engine::Handle<engine::Button> hepsiniDinle;
    /// The word voice and the tap sound.
    engine::Handle<engine::AudioSource> kelimeAS, tikAS;
    std::shared_ptr<engine::AudioClip> tik;
    /// Index of the card "listen to all" is on; -1 while it does not run.
    int dinlenen = -1;

    /// Deals the board.
    void kartlariDiz();
    /// A card was tapped: picture to word (and its sound), or word back to picture.
    void kartTiklandi(engine::GameObject& card);
    /// True while the card shows its word.
    static bool kelimeGorunuyor(const engine::GameObject& card);
    /// Reads every card in board order, lighting each while its word plays.
    void hepsiniOku();

  protected:
    void playEntry() override;
    int computeScore() override { return 0; }
    void onPause() override;

  private:
    engine::Task okuma();
    void light(engine::GameObject* card, bool on);
    void say(size_t index);
    engine::CoroutineId reading_ = 0;
};

/// The board's spoken tutorial.
class kelimeTahtasiTutorial : public TutorialController {
  public:
    kelimeTahtasiTutorial() : TutorialController(kTutorialKey, TutorialInfo::None) {}
    const char* typeName() const override { return "kelimeTahtasiTutorial"; }
};

/// Builds the "VL01" scene (the kinds table registers it).
void buildScene(engine::Scene& scene, const ActivityKind& kind);

}  // namespace game::word_board
