/*
 * Builds two screens for trying speech by hand and runs the components behind them. The cloud
 * screen moves between no microphone, ready and recording: record() opens a clip, stopAndSend()
 * sends it and stores the text, and update() puts that text on the label. The on-device screen
 * passes its buttons to the shared speech plugin and gets text back through handlers set in
 * start(). The scene builders create the widgets and hand them to the components as pointers, and
 * registerSpeechScenes makes both scenes known by name.
 */
#include "game/speech/speech_scenes.h"

#include "engine/audio/microphone.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/catalogue/firebase_controller.h"
#include "game/catalogue/selection_state.h"
#include "game/kit/widgets.h"
#include "game/speech/speech.h"
#include "game/speech/speech_plugin.h"

namespace game {

namespace {

using look::kError;
using look::kErrorLip;
using look::kSuccess;
using look::kSuccessLip;

// Length of the clip buffer in seconds. The whole clip is sent, so it also sets the size of each
// request, however soon Stop is pressed.
constexpr int kClipSec = 7;

engine::GameObject& canvas(engine::Scene& s) {
    // The time scale is global and not part of the scene, so it is set here in case another screen
    // left it changed.
    engine::Time::setTimeScale(1);
    look::camera(s);
    auto& c = s.createObject("Canvas");
    c.tag = "Canvas";
    c.addComponent<engine::Canvas>();
    look::sky(s, c, "background");
    return c;
}

void buildGoogleVoiceSpeech(engine::Scene& s) {
    auto& c = canvas(s);
    look::panel(s, "panel", &c, {1600, 760}, {0, 60});
    auto& text = look::label(s, "speechText", &c, "", {1480, 340}, 30, {0, 240});
    text.style.wrap = true;
    // Centred 200 by 50, and the recording note just below.
    auto& noMic = look::label(s, "noMicrophone", &c, "Microphone not connected!", {200, 50}, 22);
    noMic.style.color = kError;
    auto& rec =
        look::button(s, "Record", &c, "Record", {200, 50}, {0, 0}, kSuccess, kSuccessLip, 24);
    auto& stop = look::button(s, "StopAndPlay", &c, "Stop and Play!", {200, 50}, {0, 0}, kError,
                              kErrorLip, 22);
    auto& note =
        look::label(s, "recording", &c, "Recording in progress...", {200, 50}, 20, {0, -50});
    auto& screen = c.addComponent<GoogleVoiceSpeech>();
    screen.speechText = &text;
    screen.noMicrophone = &noMic.gameObject();
    screen.recordButton = &rec.gameObject();
    screen.stopButton = &stop.gameObject();
    screen.recordingLabel = &note.gameObject();
    // The handlers hold the component by reference, which works because the component and the
    // buttons sit under the same canvas.
    rec.onClick.add([&screen] { screen.record(); });
    stop.onClick.add([&screen] { screen.stopAndSend(); });
    // Both buttons and the microphone message share the same spot, so all start hidden until
    // start() calls showState(), which shows only what fits the state.
    noMic.gameObject().hide();
    rec.gameObject().hide();
    stop.gameObject().hide();
    note.gameObject().hide();
}

// The phrases the test bridge listens for: the project's voice-answer words, else numbers.
std::vector<std::string> bridgePhrases() {
    // Units, activities and questions are each optional, and a missing or empty level is skipped.
    // Only activities with the code "HSS01" add their question texts; repeated texts are kept.
    std::vector<std::string> out;
    const auto& proje = firebaseController::proje;
    if (proje && proje->units)
        for (const auto& unit : *proje->units) {
            if (!unit.csms) continue;
            for (const auto& csm : *unit.csms) {
                if (csm.code.value_or("") != "HSS01" || !csm.questions) continue;
                for (const auto& q : *csm.questions)
                    if (q.text && !q.text->empty()) out.push_back(*q.text);
            }
        }
    // Covers both no project and a project without such questions, so the recognizer always gets a
    // grammar with phrases in it.
    if (out.empty())
        out = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
    return out;
}

void buildSpeecController(engine::Scene& s) {
    auto& c = canvas(s);
    look::panel(s, "panel", &c, {1500, 300}, {0, 260});
    auto& text = look::label(s, "UIText", &c, "", {1400, 240}, 56, {0, 260});
    auto& ctl = c.addComponent<SpeecController>();
    ctl.UIText = &text;
    auto& speak = look::button(s, "Speak", &c, "Speak", {340, 110}, {-570, -160});
    auto& hush = look::button(s, "StopSpeech", &c, "Stop speaking", {340, 110}, {-190, -160});
    auto& listen =
        look::button(s, "Listen", &c, "Listen", {340, 110}, {190, -160}, kSuccess, kSuccessLip);
    auto& stop = look::button(s, "StopListening", &c, "Stop listening", {340, 110}, {570, -160},
                              kError, kErrorLip);
    speak.onClick.add([&ctl] {
        // Speaks whatever the label shows, so after a recognition this button reads the heard text
        // back. The fixed sentence is used only while the label is empty.
        ctl.StartSpeech(ctl.UIText && !ctl.UIText->text().empty() ? ctl.UIText->text()
                                                                  : "Hello! Say a word.");
    });
    hush.onClick.add([&ctl] { ctl.StopSpeech(); });
    listen.onClick.add([&ctl] { ctl.StartListening(); });
    stop.onClick.add([&ctl] { ctl.StopListening(); });
}

}  // namespace

void GoogleVoiceSpeech::start() {
    if (engine::Microphone::devices().empty()) {
        engine::log::warning("Microphone not connected!");
        micConnected_ = false;
        showState();
        return;
    }
    micConnected_ = true;
    engine::Microphone::getDeviceCaps("", minFreq_, maxFreq_);
    // Two zeros are taken as a device that reports no limits, and 44100 is used as the maximum.
    if (minFreq_ == 0 && maxFreq_ == 0) maxFreq_ = 44100;
    if (speechText)
        speechText->setText("minFreq: " + std::to_string(minFreq_) +
                            " maxFreq: " + std::to_string(maxFreq_));
    // From here on minFreq_ is the rate record() uses: a range of 0 to 48000 records at 48000, one
    // of 8000 to 48000 at 8000. The label was filled before this, so it still shows the reported
    // minimum, 0 in the first case.
    if (minFreq_ == 0) minFreq_ = maxFreq_;
    showState();
}

void GoogleVoiceSpeech::update() {
    // The flag stays set while there is no label, so the text is not lost and appears at the first
    // update that has one.
    if (resultChanged_ && speechText) {
        speechText->setText(resultText_);
        resultChanged_ = false;
    }
}

void GoogleVoiceSpeech::record() {
    if (!micConnected_ || recording_) return;
    clip_ = engine::Microphone::start("", true, kClipSec, minFreq_);
    // If the microphone gives no clip, the screen stays in the ready state and Record can be
    // pressed again. This also keeps the rule that recording_ is true only while clip_ is set.
    recording_ = clip_ != nullptr;
    showState();
}

void GoogleVoiceSpeech::stopAndSend() {
    // Makes the clip_ dereference below valid, since record() sets recording_ only with a clip. It
    // also ignores a second press once the first has finished.
    if (!recording_) return;
    resultText_.clear();
    // Recording ends before the clip is read, so the samples are complete when fromClip copies
    // them.
    engine::Microphone::end("");
    engine::log::info("Recording Stopped");
    const Speech speech = Speech::fromClip(*clip_);
    std::string reply;
    // The screen waits for the reply on the game thread: it is a tool, not a game.
    speech.sendToApi(speechBaseUri(), recognizeUrl(DBMenager::voiceAPIKey.value_or("")), reply);
    resultText_ = " 1-" + reply;
    std::string error;
    // The raw reply is always shown first. A transcript or the decoding error follows it; a valid
    // reply without results adds nothing.
    if (auto transcript = readTranscript(reply, &error))
        resultText_ += *transcript;
    else if (!error.empty())
        resultText_ += error;
    resultChanged_ = true;
    recording_ = false;
    clip_.reset();
    showState();
}

void GoogleVoiceSpeech::showState() {
    // The three faces exclude each other: without a microphone only the message shows, otherwise
    // either Record, or Stop with the note. Call this after each change of micConnected_ or
    // recording_, as nothing else refreshes the widgets.
    if (noMicrophone) noMicrophone->setActive(!micConnected_);
    if (recordButton) recordButton->setActive(micConnected_ && !recording_);
    if (stopButton) stopButton->setActive(micConnected_ && recording_);
    if (recordingLabel) recordingLabel->setActive(micConnected_ && recording_);
}

void SpeecController::start() {
    SpeechPlugin& p = speechPlugin();
    p.setRecognizerLanguage(languageCode);
    p.setSynthesizer(languageCode, 1.0f, 1.0f);
    p.setGrammar(bridgePhrases());
    // The plugin is shared by the whole program and has one slot per handler, so these replace any
    // set earlier. They capture this and must be cleared before the component goes; SpeechDriver
    // does that for the on-device plugin when the scene closes.
    p.onResult = [this](const std::string& t) { OnFinalSpeechResult(t); };
    p.onPartialResult = [this](const std::string& t) { OnPartialSpeechResult(t); };
    p.onSpeakStart = [this] { OnSpeakStart(); };
    p.onSpeakDone = [this] { OnSpeakStop(); };
    // The desktop has no run-time microphone permission to ask for.
}

void SpeecController::StartSpeech(const std::string& message) {
    speechPlugin().speak(message);
}

void SpeecController::StopSpeech() {
    speechPlugin().stopSpeaking();
}

void SpeecController::StartListening() {
    // Returns without a result: the text arrives later through onResult, after StopListening(),
    // and an empty hypothesis leaves the label as it was.
    speechPlugin().startRecognizer("");
}

void SpeecController::StopListening() {
    speechPlugin().stopRecognizer();
}

void SpeecController::OnFinalSpeechResult(const std::string& text) {
    if (UIText) UIText->setText(text);
}

void SpeecController::OnPartialSpeechResult(const std::string& text) {
    // Writes to the same label as the final result, which then replaces the partial text. The
    // plugin calls its handlers from update() on the game thread, so the label needs no lock.
    if (UIText) UIText->setText(text);
}

void SpeecController::OnSpeakStart() {
    engine::log::info("Talking started....");
}

void SpeecController::OnSpeakStop() {
    engine::log::info("Talking stoped ....");
}

void registerSpeechScenes() {
    // Only the builder is stored under the name here.
    engine::SceneManager::registerScene(kGoogleVoiceSpeechScene, buildGoogleVoiceSpeech);
    engine::SceneManager::registerScene(kSpeecControllerScene, buildSpeecController);
}

}  // namespace game
