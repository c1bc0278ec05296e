#pragma once
// The voice answer activity ("HSS01"): one question picture at a time; the pupil holds the voice
// button and says the word. The recording goes to the cloud speech service or to the on-device
// recognizer ("selectPlugin"), and the heard text is compared with the answer and its accepted
// pronunciations after a normalisation that ignores blanks, punctuation, case and the dotless i.
// Each question has 30 s; a wrong answer offers a replay of the word and the pass button.
// Game thread, except the cloud request, which runs on a thread of its own per recording.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/microphone.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/activity/question_controller.h"

namespace game::voice_answer {

/// The question card's picture, in reference units: the only place a question picture is shown.
inline constexpr float kPictureSide = 350;

class SpeechButton;

/// One question of the voice answer activity (sescontroller::sorular).
struct sorular {
    /// The expected answer: the question's text without its outer blanks.
    std::optional<std::string> cevap;
    std::optional<std::string> key;
    /// Accepted pronunciations; always ends with the answer itself.
    std::vector<std::string> okunuslar;
    engine::SpritePtr soruSprite;
    bool isSprite = false;
    std::shared_ptr<engine::AudioClip> soruSesi;
    bool isSounds = false;
};

/// A recognised text to ignore.
struct karaListClass {
    std::string karaKelime;
};
/// The blacklist resource's root: {"_kara": [...]}.
struct Kara {
    std::vector<std::string> _kara;
};

/// The reply of one cloud recognize request, shared with its worker thread: the worker writes
/// `response`, then sets the flag with release order; the game thread reads the flag with
/// acquire order before it reads `response`.
struct CloudReply {
    std::string response;
    std::atomic<bool> sesKontrolBittiFlag{false};
};

class sescontroller : public ActivityControllerOf<sorular> {
  public:
    explicit sescontroller(const ActivityKind& kind);
    const char* typeName() const override { return "sescontroller"; }

    // ---- Questions ----

    std::vector<std::shared_ptr<sorular>> _soruList;
    /// Index of the current question in the list.
    int rnd = 0;
    /// The current question's answer and a copy of its pronunciations.
    std::string dogruCevap;
    std::vector<std::string> okunuslarList;
    int dogruSay = 0;

    // ---- Scene objects ----

    engine::Handle<engine::Image> soruImage;
    /// The question area, shown at each question.
    engine::Handle<engine::GameObject> soru;
    /// The judged answer, coloured.
    engine::Handle<engine::Text> cevaptext;
    /// The recognised text or the recognition message.
    engine::Handle<engine::Text> speechText;
    std::string speechTextResponse;
    /// The voice button; its first child carries the hold-to-talk control.
    engine::Handle<engine::GameObject> voiceButton;
    engine::Handle<SpeechButton> seppechbutton;
    /// Shown while a recording is being recognised.
    engine::Handle<engine::GameObject> loadingButtonAnim;
    engine::Handle<engine::Button> pasButton;
    /// The replay button's template, where it goes, and the one made for this question.
    engine::Template sesTekrarButton;
    engine::Handle<engine::GameObject> sesTekrarPoint;
    engine::Handle<engine::GameObject> sesTekrarInstance;
    bool buttonEklendiMi = false;
    /// Effect and sound when the replay button comes.
    engine::Template addFX;
    std::shared_ptr<engine::AudioClip> addSFX;
    engine::Handle<engine::AudioSource> sfx;
    /// Right and wrong answer sounds.
    engine::Handle<engine::AudioSource> as_;
    std::shared_ptr<engine::AudioClip> yes, no;
    /// Plays the question's word for the replay button.
    engine::Handle<engine::AudioSource> yonergeAS;
    engine::Handle<engine::GameObject> aciklamaPanel;

    // ---- Countdown and microphone ----

    /// Reset the countdown at each question.
    bool sureBasladiMi = true;
    bool micConnected = false;
    int minFreq = 0, maxFreq = 0;
    /// The clip the microphone records into (7 s, looping).
    std::shared_ptr<engine::MicrophoneClip> mikrofonClip;
    /// Requests from the hold-to-talk control.
    bool isStartRecord = false, isStopRecord = false;
    /// Reply text of the last recognize request handled.
    std::string response;
    /// The request in flight (null when none).
    std::shared_ptr<CloudReply> bekleyenCevap;

    std::vector<karaListClass> _karaList;
    /// The last score computed.
    static inline int puan = 0;

    // ---- Operations ----

    /// The play entry.
    void playButton();
    /// Presents the next question after 2 s, or ends the activity.
    engine::Task next();
    /// Starts or stops the microphone as the hold-to-talk control asked, and sends a finished
    /// recording to the cloud service.
    void sesRecord();
    /// A cloud reply, on the game thread.
    void sesKontrolBitti(const std::string& reply);
    /// Judges a recognised text.
    void soruCevapla(const std::string& cevap);
    /// The comparison form: punctuation and blanks removed, lower case, dotless i made dotted.
    static std::string karsilastirmayaHazirla(const std::string& input);
    /// Skips the current question (the pass button; also when time runs out).
    void pasGec();
    /// Plays the current question's word (the replay button).
    void sesTekrar();
    /// Shows `text` in the recognition label.
    void showHeard(const std::string& text);
    void sonrakiButton();
    /// The explanation panel: "open" holds the game and shows it, "close" hides it.
    void aciklama(engine::GameObject& item);
    /// Loads the blacklist from the text resource "karaliste".
    void karaListeRead();

    void update() override;
    void onDestroy() override;

    /// The phrases the on-device recognizer may return: every answer and pronunciation.
    std::vector<std::string> grammar() const;

  protected:
    ItemPtr makeItem(const questionsModel& question) override;
    void afterPrune() override;
    void beforeStart() override;
    void afterStart() override;
    void playEntry() override { playButton(); }
    int computeScore() override;
    void onQuestionTimeUp() override;
    void endGame() override;

  private:
    void micSetup();
    void capAtFifteen();
    void setVoiceControl(bool on);
    void setPass(bool on);
    void giveVoiceBack();
    void rightAnswer();
    void wrongAnswer(const std::string& heard);
    void removeCurrent();
    void addReplayButton();
    std::shared_ptr<sorular> current() const;
};

/// Lower case as the culture setting does it (Turkish: I to dotless i, dotted I to i), for the
/// Latin letters a word may carry; other characters stay.
std::string lowerByCulture(const std::string& text);
/// Blanks (space, tab, line breaks) removed from both ends.
std::string trimBlanks(const std::string& text);

/// Builds the "HSS01" scene (the kinds table registers it).
void buildScene(engine::Scene& scene, const ActivityKind& kind);

}  // namespace game::voice_answer
