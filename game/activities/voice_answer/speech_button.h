#pragma once
// The hold-to-talk control of the voice button and its bridge to the on-device recognizer.
// Which recognizer listens is read once at scene start from "selectPlugin": 2 the cloud service
// (the controller records and sends), anything else the on-device plugin through the bridge,
// whose final text goes straight to the judge. Game thread.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene.h"

namespace game::voice_answer {

class sescontroller;

/// The recognizer bridge of the scene: language, grammar, start and stop, and the result
/// handed to `soruCevapla`.
class SpeechBridge : public engine::Behaviour {
  public:
    const char* typeName() const override { return "SpeechBridge"; }

    /// Shown while the recognizer works (hidden at start).
    engine::Handle<engine::GameObject> loading;
    /// Synthesizer settings.
    float pitch = 1, rate = 1;
    /// The object that carries the voice answer controller.
    engine::Handle<engine::GameObject> controller;

    void StartRecording();
    void StopRecording();
    /// The recognizer's final text: judged unchanged.
    void OnResultSpeech(const std::string& text);

    void start() override;
    void update() override;
    void onDestroy() override;

  private:
    bool installed_ = false;
};

/// Press and hold on the voice button's first child.
class SpeechButton : public engine::Behaviour {
  public:
    const char* typeName() const override { return "SpeechButton"; }

    engine::Handle<SpeechBridge> sample;
    /// The ring that pulses while the control is held.
    engine::Handle<engine::GameObject> effect;
    /// Pulse speed (scale units per second) and its upper limit; the lower limit is 0.1 below.
    float speedEffect = 1;
    float scaleEffect = 1.2f;
    float speed = 0;
    float scale = 1;
    /// Seconds left of the current cloud recording.
    float speechTimer = 5;
    bool startTimer = false;
    int selectPlugin = 1;
    engine::Handle<sescontroller> controller;

    void mobileDownControl();
    void upMobileControl();
    void exeDownControl();
    void upExeControl();
    /// Hides the ring (a reply has been judged).
    void efektKapat();
    /// The question's time is up.
    void sureBitti();
    /// The scene-start steps (the controller runs them before it switches the control off,
    /// so they happen once whatever the start order).
    void prepare();

    bool wantsPointer() const override { return true; }
    void onPointerDown(const engine::PointerEvent&) override { mobileDownControl(); }
    void onPointerUp(const engine::PointerEvent&) override { upMobileControl(); }

    void start() override;
    void update() override;

  private:
    void stopCloudRecording();
    /// A press reached the recognizer (a release without one does nothing).
    bool pressed_ = false;
    bool prepared_ = false;
};

}  // namespace game::voice_answer
