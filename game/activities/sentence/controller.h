#pragma once
// The sentence building activity ("COW01"): each question's text is a sentence whose words are
// dealt, shuffled, as word cards into a tray. The pupil drags them one after another onto the
// answer row, which lines them up in drop order and judges the sentence once it holds every
// word: a right sentence bursts into confetti, is read aloud and shown, and the next one is
// dealt; a wrong one sends the cards back to the tray, and every third wrong sentence costs one
// right answer. Up to 10 sentences; the time bar can end it early. Game thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/math.h"
#include "engine/ui/text.h"
#include "game/activity/drag_glide.h"
#include "game/activity/question_controller.h"

namespace engine {
class Collider;
}

namespace game::sentence {

/// An alternative answer of a sentence (heceCumleController::alternatifClass): the question's
/// whole description.
struct heceCumleAlternatif {
    std::optional<std::string> dogruCevap;
    /// Filled as the sentence's own lists are; the game does not read them.
    std::vector<std::string> _kelimeler;
    std::vector<std::string> _indexID;
};

/// One sentence (heceCumleController::soruClass).
struct heceCumleSoru {
    /// The words in shuffled order, one word card each, dealt in this order.
    std::vector<std::string> _kelimeler;
    /// Filled while shuffling (the drawn indices); the game does not read it.
    std::vector<std::string> _indexID;
    int kelimeSayisi = 0;
    /// The sentence read aloud, once loaded.
    std::shared_ptr<engine::AudioClip> cumleSesi;
    /// The question's text: the right sentence.
    std::optional<std::string> dogruCevap;
    std::optional<std::string> key;
    bool isSound = false;
    /// Empty, or the one alternative answer the description gives.
    std::vector<heceCumleAlternatif> alternatif;
};

class kelimeKonumController;

class heceCumleController : public ActivityControllerOf<heceCumleSoru> {
  public:
    using soruClass = heceCumleSoru;
    using alternatifClass = heceCumleAlternatif;

    explicit heceCumleController(const ActivityKind& kind);
    const char* typeName() const override { return "heceCumleController"; }

    /// Sentences not built right yet; the answer row removes one when it is built right.
    std::vector<std::shared_ptr<soruClass>> _soruList;
    /// Index in _soruList of the sentence being asked.
    int rndSoru = 0;
    /// The tray ("ItemParent"), with a grid layout, and the word card template: a text label as
    /// its first child, a trigger shape and a heceCumleDrag (both off until dealt), the state
    /// "heceCumleGirisAnim".
    engine::Handle<engine::GameObject> itemParent;
    engine::Template Item;
    /// The answer row ("konum"), carrying the kelimeKonumController and a grid layout.
    engine::Handle<engine::GameObject> ItemKonum;

    /// Sentences built right, wrong sentences since the last penalty (wraps at 3), penalties.
    int dogruSay = 0;
    int yanlisSay = 0;
    int ucluYanlisSay = 0;
    bool sureBasladiMi = false;
    /// Scratch lists of the shuffle; empty between sentences.
    std::vector<std::string> charList, charListTMP, charListTMP2;

    /// Splits `metin` at every single space (two spaces in a row give an empty word) and deals
    /// the words into `newItem._kelimeler` in random order, each drawn once.
    void stringListeKaristir(const std::string& metin, soruClass& newItem);
    /// Gives `newItem` its alternative answer: the whole description `metin`.
    void alternatifMetinReplace(const std::string& metin, alternatifClass& newItemAlternatif,
                                soruClass& newItem);
    /// Keeps 10 sentences, in random order (only called with more than 10).
    void pickFifteen();
    /// Asks the next sentence, or ends the activity when none is left.
    void soruEkle();
    /// Deals the word cards of sentence `deger` and hands the sentence to the answer row.
    engine::Task itemAdd(int deger);
    /// The play entry: panels, the time bar's length, the first sentence.
    void playButton();

    kelimeKonumController* row() const;

  protected:
    void playEntry() override { playButton(); }
    int computeScore() override;
    void afterStart() override;
    ItemPtr makeItem(const questionsModel& question) override;
    void afterPrune() override;

  private:
    void setTrayGrid(bool on);
};

/// On every word card: follows the pointer while dragged (DragGlide), judges what the card
/// overlaps at each physics step, and on release hands the word to the answer row or jumps back
/// to where its drag began.
class heceCumleDrag : public DragGlide {
  public:
    const char* typeName() const override { return "heceCumleDrag"; }

    /// The objects named "konum", "Canvas", "ItemParent" and "heceCumleController".
    engine::Handle<engine::GameObject> konum, canvas, itemParent, control;
    /// Verdict of the current overlap: 1 over the answer row, -1 over something else, 0 none.
    int ansright = 0;
    /// The answer row's shape that gave the verdict 1.
    engine::Handle<engine::Collider> col;
    /// Filled when the card is dealt; the game does not read it.
    std::vector<int> neededindex;

    void awake() override;
    void onTriggerEnter(engine::Collider& other) override { judge(other); }
    void onTriggerStay(engine::Collider& other) override { judge(other); }
    void onTriggerExit(engine::Collider& other) override;
    /// While gliding home the card keeps the tray's card size.
    void update() override;

    /// Switches the card's trigger shape and its drag handling on or off together.
    void setLive(bool on);

  protected:
    bool canDrag() const override;
    void onLift() override;
    void onRelease() override;

  private:
    heceCumleController* controller() const;
    void judge(engine::Collider& other);
};

/// The answer row ("konum"): collects the dropped words in drop order, judges the sentence once
/// it is complete, and runs the right and the wrong outcome; its take-back button sends every
/// word home without judging.
class kelimeKonumController : public engine::Behaviour {
  public:
    const char* typeName() const override { return "kelimeKonumController"; }

    engine::Handle<engine::GameObject> controller;
    int kelimSayisi = 0;
    int cevapSayisi = 0;
    /// The dropped words joined in drop order, without separators.
    std::string metin;
    /// The current sentence's right answer, taken at every drop.
    std::optional<std::string> dogruCevap;
    int rndSoruIndex = 0;
    std::shared_ptr<engine::AudioClip> ses;
    /// Homes (in the tray) of the words on the row, in drop order.
    std::vector<engine::Vec2> _konumList;
    /// The sentence's answer followed by its alternatives' answers: what a built sentence may
    /// equal, spaces left out.
    std::vector<std::string> cokluDogruCevap;
    engine::Handle<engine::GameObject> itemParent;
    /// Shows the right sentence after a right answer and " " otherwise.
    engine::Handle<engine::Text> dogruCevapText;
    /// The take-back button; not clickable while a sentence is judged.
    engine::Handle<engine::GameObject> returnButton;
    /// `yes` and `no`; the sentence itself on gs; the cards' own taps on efektAS.
    engine::Handle<engine::AudioSource> as_, gs, efektAS;
    std::shared_ptr<engine::AudioClip> yes, no, tap, pop;
    engine::Template confettiFx, wrongFx;
    int dogruSayisi = 0;

    /// One dropped word (the text of the card's label); judges once every word is down.
    void cevapVer(const std::string& data);
    /// Judges the complete sentence.
    void textHesapla();
    /// The right or the wrong outcome for the built sentence `cevap`.
    engine::Task controlMetin(std::string cevap, std::string dogru);
    /// Sends `other` back to a home drawn at random from _konumList (each used once).
    void cevaplarYanlis(engine::GameObject& other, int index = 0);
    /// Bound to the take-back button: every word on the row goes back to its own home.
    void yenileButton();

    /// The cards on the row, in child order.
    std::vector<engine::GameObject*> cards() const;
    /// True while the cards of a wrong sentence are still being sent back.
    bool sendingBack() const { return sendingBack_; }
    /// True from a complete sentence until its outcome is over.
    bool judging() const { return judging_; }

  private:
    heceCumleController* ctrl() const;
    void setReturnClickable(bool on);
    /// A burst from `fx` on `card`, in the controller's effects layer, gone after 3 s.
    void burst(const engine::Template& fx, engine::GameObject& card);
    void setRowGrid(bool on);
    /// Moves `card` into the tray (kept where it is on screen) and glides it from there to ba.
    void sendHome(engine::GameObject& card, engine::Vec2 home);
    engine::Task rightOutcome();
    engine::Task wrongOutcome();
    bool sendingBack_ = false;
    bool judging_ = false;
};

/// Removes every space character: the judged form of a sentence.
std::string withoutSpaces(const std::string& s);

/// Builds the "COW01" scene (the kinds table registers it).
void buildScene(engine::Scene& scene, const ActivityKind& kind);

}  // namespace game::sentence
