#pragma once
// The card memory activity ("MGL01"): four picture cards and the four word cards of the same
// questions are shown for five seconds, then covered; the pupil uncovers two at a time to find
// the pairs. A found pair leaves the table, a wrong pair is covered again, and every third wrong
// pair costs one found pair in the score. Game thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/button.h"
#include "game/activity/question_controller.h"

namespace game::card_memory {

/// The picture face of a card, in reference units: the largest a question picture is shown at
/// (the flip only narrows the card).
inline constexpr float kPictureSide = 180;

/// One question of the card memory activity (controller::kartlar).
struct cardMemoryKartlar {
    /// The question's picture, once loaded.
    engine::SpritePtr KartImg;
    /// The question's text: the word card's word and the name both cards of the pair share.
    std::optional<std::string> kartCevapText;
    std::optional<std::string> key;
    /// Set when the picture has loaded.
    bool isSprite = false;
};

class controller : public ActivityControllerOf<cardMemoryKartlar> {
  public:
    using kartlar = cardMemoryKartlar;

    explicit controller(const ActivityKind& kind);
    const char* typeName() const override { return "controller"; }

    /// The question list, in catalogue order after pruning.
    std::vector<std::shared_ptr<kartlar>> _kartList;

    /// One card: child 0 holds the picture (an Image as its first child), child 1 the word (a
    /// Text as its first child); states "itemKapakOpen" and "itemKapakClose".
    engine::Template item;
    /// The table: the dealt cards' parent, with a grid layout.
    engine::Handle<engine::GameObject> itemParent;
    /// Pairs dealt; 4 from scene start.
    int kartSayisi = 4;
    /// The dealt cards in dealing order.
    std::vector<engine::Handle<engine::GameObject>> KartObj;
    /// The cards uncovered in the current turn.
    std::vector<engine::Handle<engine::GameObject>> secilenKartlar;
    /// Cards uncovered in the current turn (0, 1 or 2).
    int secilenKartSay = 0;
    /// The name of the turn's first card.
    std::optional<std::string> dogruCevap;
    /// Pairs found; wrong pairs since the last penalty (0 to 2); penalties.
    int dogruCevapSay = 0;
    int yanlisSay = 0;
    int ucluYanlisSay = 0;
    /// Set once the preview is over and the cards are covered.
    bool oyunBaladiIsOpen = false;
    engine::Handle<engine::Button> pauseBtn;
    /// Right and wrong pair sounds and their player.
    std::shared_ptr<engine::AudioClip> yes, no;
    /// A card turning over, either way.
    std::shared_ptr<engine::AudioClip> flip;
    engine::Handle<engine::AudioSource> _as;
    engine::Template correctFX, wrongFX;
    engine::Handle<engine::GameObject> infoPanel;

    /// Plays "play" and "gamePanel", then deals.
    void playButton();
    /// Deals the four picture cards, then the four word cards, and starts the preview.
    void kartEkle();
    /// The preview: 0.5 s, shuffle, all faces shown 5 s, covered, taps on.
    engine::Task kapakOpenAnim();
    /// A card was tapped.
    void clickItem(engine::GameObject& card);
    /// Ends a turn: every card locked 3 s, then the turn's cards covered (and removed when
    /// `deger`, a found pair), then taps on again.
    engine::Task secilenKartCevir(engine::Handle<engine::GameObject> card, bool deger);
    /// Bound to the information buttons: "open" shows infoPanel, "close" hides it.
    void info(engine::GameObject& button);

    void update() override;

  protected:
    void playEntry() override { playButton(); }
    int computeScore() override;
    void beforeStart() override;
    void beforePause() override;
    void onPause() override;
    void beforeResume() override;
    void onResume() override;

  private:
    void setTaps(bool on);
    void playFlip();
    void playOnAllCards(const char* state);
    engine::GameObject* deal(const kartlar& k, bool wordCard);
};

/// Builds the "MGL01" scene (the kinds table registers it).
void buildScene(engine::Scene& scene, const ActivityKind& kind);

}  // namespace game::card_memory
