#pragma once
// Two small screens for trying speech by hand: the cloud client's record-and-send screen and the
// on-device recognizer and synthesizer on a text label.
#include <memory>
#include <string>

#include "engine/core/component.h"

namespace engine {
class GameObject;
class MicrophoneClip;
class Text;
}  // namespace engine

namespace game {

/// Scene names.
inline constexpr const char* kGoogleVoiceSpeechScene = "GoogleVoiceSpeech";
inline constexpr const char* kSpeecControllerScene = "SpeecController";

/// Records 7 s from the default microphone, sends it to the cloud service on the game thread and
/// shows the reply and its transcript in `speechText`.
class GoogleVoiceSpeech : public engine::Component {
  public:
    const char* typeName() const override { return "GoogleVoiceSpeech"; }
    engine::Text* speechText = nullptr;
    // The screen's three faces: found by name under the canvas.
    engine::GameObject* noMicrophone = nullptr;
    engine::GameObject* recordButton = nullptr;
    engine::GameObject* stopButton = nullptr;
    engine::GameObject* recordingLabel = nullptr;

    void start() override;
    void update() override;
    /// "Record": a looping 7 s clip at the recording rate.
    void record();
    /// "Stop and Play!": stops, sends, and shows what came back.
    void stopAndSend();

    bool micConnected() const { return micConnected_; }
    bool recording() const { return recording_; }
    int recordingRate() const { return minFreq_; }
    const std::string& resultText() const { return resultText_; }

  private:
    void showState();
    bool micConnected_ = false;
    bool recording_ = false;
    int minFreq_ = 0, maxFreq_ = 0;
    std::shared_ptr<engine::MicrophoneClip> clip_;
    std::string resultText_;
    bool resultChanged_ = false;
};

/// The on-device recognizer and synthesizer wired to a text label, for trying them by hand.
class SpeecController : public engine::Component {
  public:
    const char* typeName() const override { return "SpeecController"; }
    engine::Text* UIText = nullptr;
    std::string languageCode = "en-EN";

    void start() override;
    void StartSpeech(const std::string& message);
    void StopSpeech();
    void StartListening();
    void StopListening();
    void OnFinalSpeechResult(const std::string& text);
    void OnPartialSpeechResult(const std::string& text);
    void OnSpeakStart();
    void OnSpeakStop();
};

/// Registers both screens. Game thread, before the first scene opens.
void registerSpeechScenes();

}  // namespace game
