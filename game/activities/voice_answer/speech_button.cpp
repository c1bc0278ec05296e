#include "game/activities/voice_answer/speech_button.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/platform/settings.h"
#include "engine/ui/text.h"
#include "game/activities/voice_answer/controller.h"
#include "game/catalogue/settings_keys.h"
#include "game/speech/speech_plugin.h"

namespace game::voice_answer {

namespace {

constexpr float kCloudSeconds = 5;
// A cloud release is taken only while more than this is left of the 5 s: a late release lets
// the recording run to its end.
constexpr float kReleaseMargin = 1;
constexpr const char* kNoMicrophone = "Mikrafona eri\xC5\x9Fim sa\xC4\x9Flanamad\xC4\xB1.";

}  // namespace

// ---- SpeechBridge ----

void SpeechBridge::start() {
    SpeechPlugin& plugin = speechPlugin();
    plugin.setRecognizerLanguage("en-EN");
    plugin.setSynthesizer("en-EN", pitch, rate);
    if (loading) loading->hide();
    engine::Handle<SpeechBridge> self(this);
    plugin.onResult = [self](const std::string& text) {
        if (auto* bridge = self.get()) bridge->OnResultSpeech(text);
    };
    installed_ = true;
}

void SpeechBridge::update() {}

void SpeechBridge::onDestroy() {
    // The plugin outlives the scene: its handler must not point at a bridge that is gone.
    if (installed_) speechPlugin().onResult = nullptr;
    installed_ = false;
}

void SpeechBridge::StartRecording() {
    speechPlugin().startRecognizer("Speak any");
}

void SpeechBridge::StopRecording() {
    speechPlugin().stopRecognizer();
}

void SpeechBridge::OnResultSpeech(const std::string& text) {
    if (!controller) return;
    if (auto* c = controller->getComponent<sescontroller>()) c->soruCevapla(text);
}

// ---- SpeechButton ----

void SpeechButton::prepare() {
    if (prepared_) return;
    prepared_ = true;
    if (effect) effect->hide();
    selectPlugin = engine::Settings::instance().getInt(settingsKey::selectPlugin,
                                                       settingsKey::selectPluginDefault);
    speed = speedEffect;
}

void SpeechButton::start() {
    prepare();
}

void SpeechButton::mobileDownControl() {
    sescontroller* c = controller.get();
    if (!c || c->currentTime <= 0) return;
    if (!c->micConnected) {
        // Nothing can be heard: the pupil is told (the cloud path tells it itself) and no ring
        // or timer starts for a recording that never runs.
        if (selectPlugin == 2)
            c->sesRecord();
        else
            c->showHeard(kNoMicrophone);
        return;
    }
    if (effect) effect->show();
    scale = 1;
    pressed_ = true;
    if (selectPlugin == 2)
        exeDownControl();
    else if (auto* bridge = sample.get())
        bridge->StartRecording();
}

void SpeechButton::exeDownControl() {
    sescontroller* c = controller.get();
    if (!c || c->currentTime <= 0) return;
    startTimer = true;
    speechTimer = kCloudSeconds;
    c->isStartRecord = true;
    c->isStopRecord = false;
    c->sesRecord();
    if (effect) effect->show();
    scale = 1;
}

void SpeechButton::upMobileControl() {
    if (effect) effect->hide();
    if (!pressed_) return;
    pressed_ = false;
    if (selectPlugin == 2)
        upExeControl();
    else if (auto* bridge = sample.get())
        bridge->StopRecording();
}

void SpeechButton::upExeControl() {
    if (speechTimer > kReleaseMargin) stopCloudRecording();
}

void SpeechButton::stopCloudRecording() {
    startTimer = false;
    speechTimer = kCloudSeconds;
    sescontroller* c = controller.get();
    if (!c) return;
    if (c->loadingButtonAnim) c->loadingButtonAnim->show();
    c->isStartRecord = false;
    c->isStopRecord = true;
    c->sesRecord();
}

void SpeechButton::update() {
    const float dt = static_cast<float>(engine::Time::deltaTime());
    if (startTimer) {
        speechTimer -= dt;
        if (speechTimer <= 0) stopCloudRecording();
    }
    if (effect && effect->activeSelf()) {
        scale += dt * speed;
        if (scale > scaleEffect) speed = -speedEffect;
        if (scale < scaleEffect - 0.1f) speed = speedEffect;
        effect->transform().localScale = {scale, scale, 1};
    }
}

void SpeechButton::efektKapat() {
    if (effect) effect->hide();
}

void SpeechButton::sureBitti() {
    sescontroller* c = controller.get();
    if (c && c->loadingButtonAnim) c->loadingButtonAnim->hide();
    if (effect) effect->hide();
    // Nothing of this question's recording may reach the next one: the 5 s timer stops and an
    // on-device recognition ends now (its text comes while the time is up and is ignored).
    startTimer = false;
    speechTimer = kCloudSeconds;
    if (pressed_ && selectPlugin != 2)
        if (auto* bridge = sample.get()) bridge->StopRecording();
    pressed_ = false;
    if (c) c->sesRecord();
}

}  // namespace game::voice_answer
