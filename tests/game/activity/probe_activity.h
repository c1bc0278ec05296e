#pragma once
// A small activity built on the shared skeleton and the shared scene pieces, with its traits
// chosen by each test: what every real activity does, without any one activity's rules.
#include "engine/core/scene_manager.h"
#include "game/activity/question_controller.h"
#include "game/activity/scene_pieces.h"

namespace acttest {

struct probeItem {
    std::optional<std::string> soru;
    std::optional<std::string> key;
    engine::SpritePtr resim;
    std::shared_ptr<engine::AudioClip> ses;
    bool isSprite = false;
    bool isSound = false;
};

class probeController : public game::ActivityControllerOf<probeItem> {
  public:
    /// The traits the next probe scene's controller is built with.
    static inline game::ActivityTraits nextTraits;
    static game::ActivityTraits defaults() {
        game::ActivityTraits t;
        t.sceneName = "TST01";
        t.usesSounds = false;
        t.needs = {true, false, true};
        return t;
    }

    std::vector<std::shared_ptr<probeItem>> soruList;
    int plays = 0;
    int total = 1, right = 0;
    int questionTimeUps = 0;
    /// Game seconds the step between the score and the scoreboard takes (0: none).
    static inline double stepBeforeBoardSec = 0;

    probeController()
        : ActivityControllerOf<probeItem>(nextTraits, soruList,
                                          {.key = &probeItem::key,
                                           .texts = {&probeItem::soru},
                                           .pictures = {&probeItem::resim},
                                           .pictureFlag = &probeItem::isSprite,
                                           .sound = &probeItem::ses,
                                           .soundFlag = &probeItem::isSound}) {}
    const char* typeName() const override { return "probeController"; }

  protected:
    void playEntry() override {
        ++plays;
        startPlayPanels(true, true);
        currentTime = maxTime;
        if (timeBar) timeBar->SetMaxTime(maxTime);
    }
    int computeScore() override { return scoreHesaplaQuiz(total, right); }
    engine::Task beforeScoreboard() override {
        if (stepBeforeBoardSec > 0) co_await engine::wait(stepBeforeBoardSec);
    }
    void onQuestionTimeUp() override {
        ++questionTimeUps;
        currentTime = maxTime;
    }
};

inline void registerProbeScene() {
    engine::SceneManager::registerScene("TST01", [](engine::Scene& scene) {
        game::ActivityScene parts = game::buildActivityScene(scene);
        auto& obj = scene.createObject("controller");
        auto& ctrl = obj.addComponent<probeController>();
        game::buildControllerSounds(scene, parts, ctrl, obj);
        game::buildPlayPanel(scene, parts, ctrl, "Deneme");
        game::buildGamePanel(scene, parts, ctrl);
        game::buildPauseButton(scene, parts, ctrl);
        game::buildSideMenu(scene, parts, ctrl);
        game::buildScoreboard(scene, parts, ctrl);
        if (ctrl.traits().countdown != game::Countdown::None)
            game::buildTimeBar(scene, parts, ctrl);
    });
}

/// The probe controller of the running scene.
inline probeController& probe() {
    return *engine::SceneManager::active()->find("controller")->getComponent<probeController>();
}

}  // namespace acttest
