#pragma once
// The loading scene's controller and three small scene controllers: a two-screen switch behind a
// transition overlay, two scene jumps, and a swipe reporter.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class AsyncSceneLoad;
class GameObject;
class Slider;
}  // namespace engine

namespace game {

class loadingManager : public engine::Behaviour {
  public:
    /// The progress bar (0 to 1).
    engine::Handle<engine::Slider> progressBar;
    /// The scene being opened.
    std::string sceneName;
    /// Seconds the loading screen shows before the scene starts to load.
    static constexpr float kShortestShow = 0.5f;

    /// The loading controller of the current loading scene; null, with the error logged, when
    /// there is none. Game thread.
    static loadingManager* LInstance();

    void awake() override;
    void start() override;
    void onDestroy() override;
    /// The background load in flight (null before start or when the name is unknown).
    const std::shared_ptr<engine::AsyncSceneLoad>& load() const { return load_; }

    const char* typeName() const override { return "loadingManager"; }

  private:
    engine::Task loadSequence();
    static inline loadingManager* instance = nullptr;
    std::shared_ptr<engine::AsyncSceneLoad> load_;
};

class SceneDemo : public engine::Behaviour {
  public:
    /// The first and the second screen, and the transition overlay.
    engine::Handle<engine::GameObject> menuCanvas;
    engine::Handle<engine::GameObject> EtkinlikCanvas;
    engine::Handle<engine::GameObject> sahneGecisAnim;

    void start() override;
    /// Switch to the first / the second screen.
    void menu();
    void etkinlik();
    /// Overlay, 0.6 s, swap to `location` (1 or 2; others change nothing), 0.6 s, overlay off.
    engine::Task sahneGecic(int location);

    const char* typeName() const override { return "SceneDemo"; }
};

class menu : public engine::Behaviour {
  public:
    /// Opens "kartgame".
    void gameButton();
    /// Opens "menu".
    void anaMenu();
    const char* typeName() const override { return "menu"; }
};

class swipeMoveController : public engine::Behaviour {
  public:
    /// Pointer x at press and at release, screen pixels.
    float x1 = 0;
    float x2 = 0;
    engine::Handle<engine::GameObject> eventCanvas;

    void start() override;
    void update() override;
    /// The paged view's page-change notice: logs "panel" and the page index.
    void OnPanelSelected(int currentPage);

    const char* typeName() const override { return "swipeMoveController"; }
};

}  // namespace game
