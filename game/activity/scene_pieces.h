#pragma once
// The pieces every activity scene is made of, one builder call each: the camera, background and
// canvas with its layers, the start panel with the play button, the game panel, the pause
// button, the side menu, the time bar, the scoreboard, the tutorial panel and its
// hints, the controller's sounds. Each builder also sets the controller fields that point at
// what it made and binds its buttons to the controller's operations, so a scene builder only
// arranges its own objects.
//
// Sizes and positions are canvas reference units (1080 to the view height). Game thread.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene.h"
#include "engine/render/sprite.h"
#include "engine/ui/bind.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/activity/activity_controller.h"
#include "game/activity/tutorial_controller.h"

namespace game {

enum class Backdrop { Sky, Space };

/// The scene's frame: the canvas and its layers, in drawing order (later on top). Every layer is
/// a container stretched over the whole canvas.
struct ActivityScene {
    engine::GameObject* camera = nullptr;
    engine::GameObject* canvas = nullptr;
    engine::GameObject* background = nullptr;
    engine::GameObject* play = nullptr;      ///< the activity's own objects
    engine::GameObject* hud = nullptr;       ///< pause button, time bar, hearts
    engine::GameObject* effects = nullptr;   ///< bursts and dragged cards, under every panel
    engine::GameObject* panels = nullptr;    ///< start panel, scoreboard
    engine::GameObject* tutorial = nullptr;  ///< tutorial panel and hints
    engine::GameObject* menu = nullptr;      ///< the side menu, over everything
};

/// Camera, background and canvas with its layers.
ActivityScene buildActivityScene(engine::Scene& scene, Backdrop backdrop = Backdrop::Sky);

// ---- Small parts ----

/// A UI container named `name` stretched over `parent`.
engine::GameObject& makeStretched(engine::Scene& scene, std::string name,
                                  engine::GameObject* parent);
/// A text label of `size` at its parent's centre.
engine::Text& makeLabel(engine::Scene& scene, std::string name, engine::GameObject* parent,
                        engine::Vec2 size, std::string text, float fontSize = 48,
                        engine::Color color = engine::Color::hex(0x2B2D42));
/// A cream panel with an ink outline.
engine::GameObject& makePanel(engine::Scene& scene, std::string name, engine::GameObject* parent,
                              engine::Vec2 size, float radius = 36);
/// A rounded button with a lip: `icon` on a child named "icon" (left of the caption when both
/// are given), `caption` on a child named "label".
engine::Button& makeButton(engine::Scene& scene, std::string name, engine::GameObject* parent,
                           engine::Vec2 size, engine::Color face, engine::Color lip,
                           engine::SpritePtr icon, std::string caption = "");
/// Gives `button` an effect source on its object that plays the tap sound on every click.
void addTapSound(engine::Button& button);
/// Places a UI object by an anchor of its parent (0,0 bottom-left .. 1,1 top-right) and an
/// offset from that anchor.
void placeAt(engine::GameObject& obj, engine::Vec2 anchor, engine::Vec2 offset);

// ---- Shared pieces bound to a controller ----

/// "playPanel" with the activity's title and "playbutton" (bound to checkPlayable); the state
/// "play" shrinks the panel away.
engine::GameObject& buildPlayPanel(engine::Scene& scene, const ActivityScene& parts,
                                   ActivityController& ctrl, const std::string& title);
/// "gamePanel", a container for the activity's table in the play layer; the state "gamePanel"
/// brings it in from below.
engine::GameObject& buildGamePanel(engine::Scene& scene, const ActivityScene& parts,
                                   ActivityController& ctrl);
/// The pause button at the top left, bound to pause.
engine::Button& buildPauseButton(engine::Scene& scene, const ActivityScene& parts,
                                 ActivityController& ctrl, std::string name = "pause");
/// "solMenu": child 0 the dimming cover, then the panel, "resume", the music button (named
/// after its state), "retryGame", "anaMenu", and the title last. States "solMenuOpen" and
/// "solMenuExit" slide it in and out; its buttons start switched off.
engine::GameObject& buildSideMenu(engine::Scene& scene, const ActivityScene& parts,
                                  ActivityController& ctrl);
/// "timeBar" at the top centre: the slider, its fill coloured green to red, "sureText".
timeBar& buildTimeBar(engine::Scene& scene, const ActivityScene& parts, ActivityController& ctrl);
/// "scoreboard" (hidden): "scoreImage", "scoreText", "stars" (base and three stars with
/// "scoreStarsAnim"), "retryGame" and "anaMenu"; "confetiFxPos1"/"confetiFxPos2" and the
/// grading pictures. Sets the controller's end-of-activity fields.
engine::GameObject& buildScoreboard(engine::Scene& scene, const ActivityScene& parts,
                                    ActivityController& ctrl);
/// "temeAS" (the theme, looping) and "confettiSound" under `owner`, and the shared effect
/// templates (confetiFX, starsFX) with the canvas as their parent.
void buildControllerSounds(engine::Scene& scene, const ActivityScene& parts,
                           ActivityController& ctrl, engine::GameObject& owner);

// ---- Tutorials ----

/// One line of a tutorial script as a scene builder gives it.
struct TutorialLine {
    std::string text;
    std::string voiceFile;  ///< under assets/voice; "" for none
    engine::GameObject* animation = nullptr;
    bool isStop = false;
};

/// The lines of the tutorial with settings key `key` in assets/text/tutorials.txt (the list the
/// voices are made from), each with its voice KEY-N.mp3; empty, logged, if the key has none.
std::vector<TutorialLine> tutorialLines(std::string_view key);

/// A tutorial line's animation: shown while line `line` (from 1) plays.
struct TutorialAnimation {
    int line;
    engine::GameObject* animation;
};

/// "tutorialPanel" (hidden) at the bottom with a guide picture and "tutorialText", and
/// "tutorialAS"; fills the tutorial's first script with `lines`.
engine::GameObject& buildTutorialPanel(engine::Scene& scene, const ActivityScene& parts,
                                       TutorialController& tutorial,
                                       const std::vector<TutorialLine>& lines);
/// The same with the tutorial's own lines (tutorialLines of its settings key).
engine::GameObject& buildTutorialPanel(engine::Scene& scene, const ActivityScene& parts,
                                       TutorialController& tutorial,
                                       std::initializer_list<TutorialAnimation> animations = {});
/// Where an information panel sits and how big its parts are, in canvas reference units.
struct InfoPanelLook {
    engine::Vec2 size{1100, 620};
    engine::Vec2 textSize{960, 420};
    float fontSize = 50;
    float textY = 40;
    float closeSide = 120;
    engine::Vec2 closeAt{490, 250};
    /// Over the tutorial (a tutorial's panel) or in the panels layer (an activity's own).
    bool overTutorial = true;
};
/// The buttons of an information panel built by buildInfoPanelParts.
struct InfoPanelParts {
    engine::GameObject* panel;
    engine::Button* open;
    engine::Button* close;
};
/// An information panel "infoPanel" (hidden) with `text` and its "close" button, and the "open"
/// button at the top right; the caller binds the two buttons.
InfoPanelParts buildInfoPanelParts(engine::Scene& scene, const ActivityScene& parts,
                                   const std::string& text, const InfoPanelLook& style = {});
/// An information panel whose buttons call `target.info(item)` ("open" shows it, "close" hides
/// it), and sets `target.infoPanel`: the tutorial's, or an activity's own second one.
template <class T>
engine::GameObject& buildInfoPanel(engine::Scene& scene, const ActivityScene& parts, T& target,
                                   const std::string& text, const InfoPanelLook& style = {}) {
    InfoPanelParts p = buildInfoPanelParts(scene, parts, text, style);
    auto onInfo = [](T& t, engine::GameObject& item) { t.info(item); };
    engine::bindClick(*p.open, target, p.open->gameObject(), onInfo);
    engine::bindClick(*p.close, target, p.close->gameObject(), onInfo);
    target.infoPanel = p.panel;
    return *p.panel;
}
/// A pointing hand (hidden) that taps at `at` over and over, in `parent`'s space.
engine::GameObject& buildTapHint(engine::Scene& scene, engine::GameObject* parent, engine::Vec2 at,
                                 std::string name = "tapHint");
/// A pointing hand (hidden) that drags from `from` to `to` over and over.
engine::GameObject& buildDragHint(engine::Scene& scene, engine::GameObject* parent,
                                  engine::Vec2 from, engine::Vec2 to,
                                  std::string name = "dragHint");

}  // namespace game
