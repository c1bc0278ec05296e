#pragma once
// The cargo letters activity ("KKW01"): a word is spoken and its picture shown faintly; its
// letters come as crates in shuffled order under a row of empty slots, one slot per character (a
// space gets one too). The pupil taps the crates in the word's order and each right one flies
// into the next slot. Wrong taps clear the picture and, at a third, two thirds and the whole of
// the word's length, cost the three hearts; with the last one the word is shown written out and
// is lost. The activity ends when every word has been played. Game thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/image.h"
#include "game/activity/question_controller.h"

namespace game::cargo {

/// One word of the activity (kargoController::soruClass).
struct kargoSoruClass {
    /// The word's characters, one UTF-8 string each, lower-cased; spaces are taken out when the
    /// word is played.
    std::vector<std::string> letters;
    std::optional<std::string> key;
    /// The question's text without leading and trailing white space.
    std::optional<std::string> soru;
    engine::SpritePtr soruSprite;
    /// The spoken word.
    std::shared_ptr<engine::AudioClip> soruSesi;
    bool isSprite = false;
    bool isSound = false;
};

/// `text` without leading and trailing white space (ASCII white space and U+00A0).
std::string trimText(std::string_view text);
/// `text` lower-cased by English rules whatever the device's language: "I" and "İ" both give
/// "i" (the words taught are English; a Turkish mapping would deal "Ice" as "ıce").
std::string englishLower(std::string_view text);
/// The characters of `text` (one code point each), lower-cased by English rules; any white space
/// inside becomes " ".
std::vector<std::string> harfler(std::string_view text);

/// Glides a letter crate from where it was tapped into its slot (on every crate).
class kargoItemMove : public engine::Behaviour {
  public:
    engine::Vec3 startPos, endPos;
    bool shouldLerp = false;
    /// Game time the glide began, seconds.
    float timeStartedLerping = 0;
    /// Seconds a glide takes.
    float lerpTime = 0.5f;

    const char* typeName() const override { return "kargoItemMove"; }

    /// Sets both ends (world positions), notes the time and starts gliding.
    void startLerping(engine::Vec3 start, engine::Vec3 end);
    /// start + (end - start) * clamp01((now - timeStartedLerping) / lerpTime), game time.
    static engine::Vec3 Lerp(engine::Vec3 start, engine::Vec3 end, float timeStartedLerping,
                             float lerpTime);
    void update() override;
};

class kargoController : public ActivityControllerOf<kargoSoruClass> {
  public:
    using soruClass = kargoSoruClass;

    /// The picture's alpha (0-255) at the start of each word.
    static constexpr std::uint8_t kStartAlpha = 70;
    /// Name of a space's slot.
    static constexpr const char* kBos = "bos";
    /// A crate's and a slot's side, the gap between two, and the widest row, reference units.
    /// Longer words shrink their rows to fit.
    static constexpr float kCell = 150;
    static constexpr float kGap = 16;
    static constexpr float kRowWidth = 1720;

    explicit kargoController(const ActivityKind& kind);
    const char* typeName() const override { return "kargoController"; }

    // ---- Words ----

    /// Words not yet played.
    std::vector<std::shared_ptr<soruClass>> soruList;
    /// Index in soruList of the word being played.
    int rndSoru = 0;
    /// The word being played (also while it leaves the list at its end).
    std::shared_ptr<soruClass> current;

    // ---- Scene objects ----

    /// Shows the word's picture in white with alpha `colorAlpha`.
    engine::Handle<engine::Image> soruImage;
    std::uint8_t colorAlpha = kStartAlpha;
    /// The letter crate: its first child the text label, states "kargoItemKapali" (closed,
    /// invisible), "kargoItemOpenAnim" (it pops open) and "kargoItemSalla" (a wrong tap), and a
    /// kargoItemMove. Answer letters use it too.
    engine::Template item;
    /// The empty slot.
    engine::Template bosObj;
    /// Holders of the crates, the slots (in word order) and the answer letters.
    engine::Handle<engine::GameObject> ItemParent, konumParent, cevapYanlisParent;
    /// Effects are put under it.
    engine::Handle<engine::GameObject> canvas;
    /// Its first three children hold the heart icons (a full heart over an empty one each).
    engine::Handle<engine::GameObject> canlar;
    /// Where a completed word bursts.
    engine::Handle<engine::GameObject> finishPos;
    /// Plays the spoken word, `yes` and `no`.
    engine::Handle<engine::AudioSource> as_;
    std::shared_ptr<engine::AudioClip> yes, no;
    /// Heard with the burst of a completed word.
    std::shared_ptr<engine::AudioClip> finishSound;
    engine::Template correctFX, worngFX, addFX, finishFX, kalpFX;

    // ---- Counts of the word being played ----

    /// Characters of the word, spaces included / excluded.
    int letterCount = 0;
    int letterSayisi = 0;
    int wrongCount = 0;
    int cevapSayisi = 0;
    /// Index of the next expected letter in `letters` (spaces excluded).
    int lettersCevapSayisi = 0;
    /// Index of the next slot in konumParent (spaces included).
    int lettersKonumSayisi = 0;
    /// Characters not yet made into crates.
    std::vector<std::string> lettersClone;
    /// Every character of the word, spaces included (the slots are made from it).
    std::vector<std::string> lettersClone2;
    /// The crates of the current word, in the order they were made.
    std::vector<engine::Handle<engine::GameObject>> objList;
    /// Words completed; the score's numerator.
    int dogruSayisi = 0;
    /// The slots exist: crates take taps from then on.
    bool slotsReady = false;
    /// The word is complete or lost: no crate takes a tap until the next one.
    bool kelimeBitti = false;

    // ---- Operations ----

    /// The play entry: panels, then the first word.
    void playButton();
    /// Starts one word: its picture, answer letters and sound, then the crates.
    engine::Task soruAdd();
    /// Makes the crates one at a time in random order, opens them, then the slots.
    engine::Task listeChange();
    /// Makes one slot per character ("bos" for a space) and lets the crates take taps.
    engine::Task bosObjAdd();
    /// Judges a tap on the crate `box`.
    void cevapVer(engine::GameObject& box);
    /// After a completed word (`deger` "dogru", `time` 5 s): clears the word, then the next.
    engine::Task sonrakiSoru(std::string deger, double time);
    /// After a lost word: shows it written out for 3 s, then the next.
    engine::Task yanlisCevapKonumla();
    /// Bound to the repeat button: says the current word again.
    void sesTekrar();

    /// N(x): the nearest integer, a half going to the even neighbour.
    static int yuvarla(float x);
    /// The heart a wrong tap hides when the word has `L` characters and `w` wrong taps (after
    /// this one): 0 or 1 by the thirds of L, 2 when w reaches L (the word is lost), -1 for none.
    static int kaybedilenKalp(int L, int w);
    /// What each wrong tap adds to the picture's alpha: 185 div L.
    static int alphaAdimi(int L) { return L > 0 ? 185 / L : 185; }
    /// True while heart `i` (0-2) shows full.
    bool kalpVar(int i) const;

  protected:
    void playEntry() override { playButton(); }
    int computeScore() override;
    ItemPtr makeItem(const questionsModel& question) override;
    bool keepItem(const soruClass& word) const override;
    void beforePrune() override;
    void beforePause() override;
    void beforeResume() override;

  private:
    void showPicture();
    void hideHeart(int i);
    void showHearts();
    void fitRows(int cells);
    engine::GameObject& makeFromItem(engine::GameObject* parent, const std::string& ch, int index,
                                     int count);
    bool dealtInOwnOrder() const;
    bool canComeOutOtherwise() const;
    void removeChildren(engine::GameObject* parent);
    void afterWord();
    /// Crates whose click handling the side menu switched off, to be switched on at resume.
    std::vector<engine::Handle<engine::GameObject>> pausedBoxes_;
    /// The word without its spaces: the order the crates must not come out in.
    std::vector<std::string> ownOrder_;
};

/// The crate's text label (its first child).
engine::Text* crateLabel(engine::GameObject& box);

/// Builds the "KKW01" scene (the kinds table registers it).
void buildScene(engine::Scene& scene, const ActivityKind& kind);

}  // namespace game::cargo
