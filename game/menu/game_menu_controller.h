#pragma once
// The menu scene's controller: the unit list and the activity list, their buttons filled from the
// catalogue, the transitions between them, the music toggles, and the launch checks that decide
// whether a chosen activity opens at once, needs its media first, or cannot be played.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/json/date_time.h"
#include "engine/render/sprite.h"
#include "game/catalogue/firebase_controller.h"

namespace engine {
class AudioSource;
class GameObject;
class Text;
}  // namespace engine

namespace game {

class csmsDataDownload;

class gameMenuController : public engine::Behaviour {
  public:
    using unitsModel = firebaseController::unitsModel;
    using csmModel = firebaseController::csmModel;
    using questionsModel = firebaseController::questionsModel;

    /// Clouds behind the activity list; the transition overlay (animation state "sahneGecis").
    engine::Handle<engine::GameObject> bulutMove;
    engine::Handle<engine::GameObject> sahneGecis;
    /// The two screens.
    engine::Handle<engine::GameObject> menuCanvas;
    engine::Handle<engine::GameObject> etkinlikCanvas;
    /// Busy indicator while an activity is prepared.
    engine::Handle<engine::GameObject> loadingBar;
    /// Shows the chosen unit's name.
    engine::Handle<engine::Text> unitID;
    /// The last chosen unit; outlives scene changes (game thread).
    static inline std::string unitName;
    /// One picture per activity kind, each named after its activity code.
    std::vector<engine::SpritePtr> gameNameSpriteList;
    /// Complete questions of the chosen activity for its kind (fileControl).
    int AvailableCounter = 0;
    /// Unit and activity buttons in catalogue order.
    std::vector<engine::Handle<engine::GameObject>> uniteButtonList;
    std::vector<engine::Handle<engine::GameObject>> etkinlikButtonList;
    /// The per-activity downloader.
    engine::Handle<csmsDataDownload> downloadControl;
    /// Warning panel for launch problems, and its message.
    engine::Handle<engine::GameObject> uyariPanel;
    engine::Handle<engine::Text> uyariText;
    /// The quit question ("Çıkmak istiyor musun?").
    engine::Handle<engine::GameObject> cikisPanel;
    /// Music-on and music-off pictures.
    engine::SpritePtr acikSprite;
    engine::SpritePtr kapaliSprite;
    /// The menu's theme music.
    engine::Handle<engine::AudioSource> temeAS;
    /// Music button of the activity list, and of the unit list.
    engine::Handle<engine::GameObject> sesKontrolButton;
    engine::Handle<engine::GameObject> muzikAnaMenuButton;

    /// Messages of the warning panel.
    static constexpr const char* kNoConnectionText =
        "Bu etkinliğin ilk açılışı için internet bağlantısı gerekmektedir. Lütfen bağlantınızı "
        "kontrol edip tekrar deneyiniz.";
    static constexpr const char* kDownloadFailedText =
        "Etkinliğin bazı resim ve sesleri indirilemedi. Lütfen bağlantınızı kontrol edip tekrar "
        "deneyiniz.";

    void start() override;

    /// Names and labels the unit buttons after the catalogue's units, in order.
    void uniteNameAta();
    /// The unit's own picture on the device: the cache path of its image's file name (the last
    /// part of its address), or "" when it has none or the file is not there.
    static std::string unitPicturePath(const unitsModel& unit);
    /// The activity code whose kind art stands for a unit without a picture: its first activity
    /// of a known kind, or "" when it has none.
    static std::string unitArtCode(const unitsModel& unit);
    /// Fills the activity buttons with the activities of the first unit named `data`.
    void etkinlikButtonNameAta(const std::string& data);
    /// A unit button: chooses its unit and moves to the activity list.
    void uniteButton(engine::GameObject& button);
    /// An activity button: stores the choice and runs the launch checks.
    void sahneYukle(engine::GameObject& button);
    /// Back to the unit list.
    void homeButton();
    /// Shows the activity list at once (no transition), warning hidden.
    void pencereKonum();
    /// Applies the stored music setting to both music buttons and the theme.
    void sesOpenAndClose();
    /// The activity list's music button: toggles for this visit only.
    void muzikKapat();
    /// The unit list's music button: toggles and stores the setting.
    void muzikKapatAnaMenu();
    /// Quits the application.
    void exitGame();
    /// True for a code with no activity scene of its own yet (or no kind at all).
    static bool lockedKind(const std::string& code);
    /// The quit question's answers: "Evet" quits, "Hayır" closes the question.
    void cikisEvet();
    void cikisHayir();
    /// The back key: closes an open panel, goes back from the activity list to the units, and on
    /// the units screen asks before quitting.
    void update() override;
    /// Hides the warning panel (its close button).
    void uyariKapat();

    /// Transition to the activity list (0.6 s, swap, 0.8 s) and back to the unit list.
    engine::Task sahneGecisAnim();
    engine::Task homeAnim();

    // ---- Launch checks. ----

    /// The launch of the activity button `button` (its tag is the activity code).
    void urlListAdd(engine::GameObject& button);
    /// Counts the chosen activity's questions that are complete for its kind into
    /// AvailableCounter (catalogue only; files are not looked at).
    void fileControl();
    /// True when the question's media must be downloaded again: no record for it, or its
    /// recorded picture date is not later than the catalogue's `_date`. Adds missing unit and
    /// activity records in memory.
    bool lastDateUpdateControl(const unitsModel& projeUnite, const csmModel& projeCsm,
                               const questionsModel& projeQuestion, const std::string& _key,
                               const engine::DateTime& _date);
    /// Probes the network, then hands over to the downloader (or shows the warning).
    engine::Task internetConnectionCheck(engine::Handle<engine::GameObject> button);
    /// Waits 1 s, stores `sahneName` under "SceneName" and opens the loading scene.
    engine::Task loadingPlay(std::string sahneName);

    const char* typeName() const override { return "gameMenuController"; }

  private:
    /// Warning shown: the launch is over and the activity buttons take taps again.
    void launchFailed(const std::string& text);
    /// From an activity tap until its scene opens or a warning shows.
    bool launching_ = false;
    // The launch list holds only outdated files (every one is on the device).
    bool onlyOutdated_ = false;
    /// The unit button's picture: the unit's own, else its activities' kind art (null: none).
    engine::SpritePtr unitSprite(const unitsModel& unit);
    void setMusicLook(engine::GameObject* button, bool on);
    void music(bool on);
};

}  // namespace game
