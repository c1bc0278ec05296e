#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

// The on-device speech plugin: one recognizer and one synthesizer for the whole program.
// Handlers are called on the game thread (from update()), never from a worker.
class SpeechPlugin {
  public:
    virtual ~SpeechPlugin() = default;
    // Recognizer. "en-EN" and any other "en-*" select the English model.
    virtual void setRecognizerLanguage(const std::string& languageCode) = 0;
    // The phrases the next recognitions may return (the activity's answers and their accepted
    // pronunciations); words the dictionary lacks are dropped with a log line.
    virtual void setGrammar(const std::vector<std::string>& phrases) = 0;
    // Listening starts from the default microphone (engine::Microphone, so the file-fed
    // microphone works in tests); stop ends it and the final text follows through onResult
    // (an empty hypothesis is "no result": onResult is not called).
    virtual void startRecognizer(const std::string& prompt) = 0;
    virtual void stopRecognizer() = 0;
    std::function<void(const std::string&)> onResult;         // final text, once per recognition
    std::function<void(const std::string&)> onPartialResult;  // text so far (may never be called)
    // Synthesizer.
    virtual void setSynthesizer(const std::string& languageCode, float pitch, float rate) = 0;
    virtual void speak(const std::string& text) = 0;
    virtual void stopSpeaking() = 0;
    std::function<void()> onSpeakStart, onSpeakDone;  // from playback through the audio engine
    // Game thread, once per frame (the speech library drives it): delivers finished work.
    virtual void update() = 0;
    // Drops what is in flight (a recording, a decode, speech) without calling any handler: the
    // scene whose objects set them is closing.
    virtual void cancel() {
        stopRecognizer();
        stopSpeaking();
    }
};

// The program's single instance (PocketSphinx + flite); tests may install their own.
SpeechPlugin& speechPlugin();
void setSpeechPlugin(std::unique_ptr<SpeechPlugin> plugin);  // nullptr restores the real one

}  // namespace game
