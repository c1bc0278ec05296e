#pragma once
// The matching activity ("HWL01"): up to four word cards and their pictures are dealt at a time,
// each in its own shuffled grid. A voice says one of the words; the pupil drags that word card
// onto its picture. A right drop locks the card into the picture with praise and confetti; a
// wrong drop buzzes and the card glides home, and every third wrong drop costs one right answer.
// A finished board closes and the next one is dealt, until the questions or the time bar run
// out. Game thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/math.h"
#include "game/activity/drag_glide.h"
#include "game/activity/question_controller.h"

namespace engine {
class Collider;
}

namespace game::matching {

/// One question of the matching activity (eslestirController::sorular).
struct eslestirSorular {
    /// The question's text: the name both cards carry and the answer a drop must match.
    std::optional<std::string> soru;
    /// The question's text again: the word written on the word card.
    std::optional<std::string> cevap;
    std::optional<std::string> key;
    /// The spoken word, once loaded.
    std::shared_ptr<engine::AudioClip> soruSesi;
    /// The picture, once loaded; konumImage is the same picture.
    engine::SpritePtr soruImage;
    engine::SpritePtr konumImage;
    bool isSprite = false;
    bool isSound = false;
    /// Carried by the record; the game does not read it.
    int sıra = 0;
};

class eslestirController : public ActivityControllerOf<eslestirSorular> {
  public:
    using sorular = eslestirSorular;

    explicit eslestirController(const ActivityKind& kind);
    const char* typeName() const override { return "eslestirController"; }

    /// Questions not dealt yet (a dealt question leaves it).
    std::vector<std::shared_ptr<sorular>> _soruList;
    /// Questions of the current board not answered yet.
    std::vector<std::shared_ptr<sorular>> _soruListTMP;
    /// Index in _soruListTMP of the question being asked.
    int rnd = 0;
    /// `soru` of the question being asked: the name a right drop must carry. Unset before the
    /// first question.
    std::optional<std::string> dogruCevap;
    /// Right answers on the current board; the next board comes at 4.
    int cevapSay = 0;
    /// Cards of the current board still waiting for their opening animation.
    std::vector<engine::Handle<engine::GameObject>> objList;

    /// The word card: an Image with a Text as its second child, a trigger, an eslestirDrag and
    /// the states "itemOpenAnim" / "itemCloseAnim". Its layer sets it apart from the pictures.
    engine::Template txtItem;
    /// The picture card: an Image, the drop slot as its first child, the picture on a child named
    /// "resim", a trigger and the same two states.
    engine::Template imgItem;
    /// The grids of word cards ("textParent") and picture cards ("imgParent").
    engine::Handle<engine::GameObject> txtItemParent, imgItemParent;
    /// The last rightly dropped word card and the picture card it went onto.
    engine::Handle<engine::GameObject> dragObje, konumObje;
    /// Praise displays: the answered picture (state "dogru", the picture on a child named
    /// "resim") and a praise image (state "muhtesem", same layout).
    engine::Handle<engine::GameObject> dogru, muhtesem;
    /// Praise images; one drawn at random per right answer.
    std::vector<engine::SpritePtr> _dogruAnimSpriteList;
    /// The small confetti burst of a right answer, and the four world points it bursts at.
    engine::Template confeti;
    std::vector<engine::Vec3> confetiPositions;
    /// Plays the instruction voice, `yes` and `no`.
    engine::Handle<engine::AudioSource> as_;
    /// Plays the word being asked.
    engine::Handle<engine::AudioSource> soruAS;
    std::shared_ptr<engine::AudioClip> yonerge, yes, no;
    /// A word landing in its slot, and a word flying home from a drop on no picture.
    std::shared_ptr<engine::AudioClip> pop, whoosh;

    /// Right answers in the whole activity.
    int dogruSayisi = 0;
    /// Wrong drops since the last penalty (0 to 2), and the penalties.
    int yanlisSay = 0;
    int ucluYanlisSay = 0;
    /// Set with oyunBasladiMi at the first question: the time bar runs from then on.
    bool sureBasladiMi = false;

    /// The play entry: panels, the time bar's length, the first board.
    void oyunBaslat();
    /// Deals one board of up to four pairs, shuffles both grids and opens them.
    engine::Task itemEkle();
    /// Opens the board's cards one by one in random order, takes the word cards' home
    /// positions, then asks the first question.
    engine::Task wordsAnimPlay();
    /// Starts next().
    void soruGetir();
    /// Asks one question of the board after 1 s; an empty board ends the activity.
    engine::Task next();
    /// The praise of a right answer: confetti, the answered picture, a praise image, `yes`.
    void confetiPatlat();
    /// Books a right answer and starts cevapDogruItemAdd.
    void cevapDogru();
    /// After the praise: the word again, then the next question or, after the fourth pair, the
    /// board change.
    engine::Task cevapDogruItemAdd();
    /// Bound to the repeat button: the asked word again, unless paused.
    void sesTekrar();
    /// Counts one wrong drop; every third is a penalty.
    void yanlisCevap();

    void update() override;

  protected:
    void playEntry() override { oyunBaslat(); }
    int computeScore() override;
    void afterStart() override;

  private:
    void finish();
    void setGrids(bool on);
    void shuffle(engine::GameObject* grid);
    /// Every word card's home (ba) is where it stands now, except for cards gliding home.
    void takeHomes();
    engine::GameObject* deal(const sorular& q, bool wordCard);
};

/// On every word card, dragged as a DragGlide: judges what the card overlaps at each physics
/// step, and on release locks the card into its picture, or sends it home.
class eslestirDrag : public DragGlide {
  public:
    const char* typeName() const override { return "eslestirDrag"; }

    /// The objects named "control" (the controller's), "Canvas", "textParent", "imgParent".
    engine::Handle<engine::GameObject> control, canvas, textParent, imgParent;
    /// Verdict of the current overlap: 1 right, -1 wrong, 0 none.
    int ansright = 0;
    /// The picture card's shape that gave the verdict 1.
    engine::Handle<engine::Collider> col;

    void awake() override;
    void onTriggerEnter(engine::Collider& other) override { judge(other); }
    void onTriggerStay(engine::Collider& other) override { judge(other); }
    void onTriggerExit(engine::Collider& other) override;

  protected:
    bool canDrag() const override;
    void onLift() override;
    void onRelease() override;

  private:
    eslestirController* controller() const;
    void judge(engine::Collider& other);
};

/// Builds the "HWL01" scene (the kinds table registers it).
void buildScene(engine::Scene& scene, const ActivityKind& kind);

}  // namespace game::matching
