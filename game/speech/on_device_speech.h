#pragma once
// The program's own speech plugin: PocketSphinx with a grammar of the activity's phrases as the
// recognizer, flite as the synthesizer, both working on threads of their own.
#include <memory>

#include "engine/core/scene.h"
#include "game/speech/speech_plugin.h"

namespace game {

/// A new on-device plugin (what speechPlugin() is unless a test installs another). Its model
/// loads on its worker at the first grammar or recognition.
std::unique_ptr<SpeechPlugin> makeOnDeviceSpeechPlugin();

/// Calls speechPlugin().update() once per frame in the scene it belongs to; the plugin adds it to
/// the active scene when it is used. When the scene closes, the handlers its objects set are
/// cleared and what is in flight is stopped, so no handler outlives its scene.
class SpeechDriver : public engine::SceneService {
  public:
    ~SpeechDriver() override;
    void afterUpdate() override;
    /// Adds the driver to the active scene if it has none. Game thread.
    static void ensure();
};

}  // namespace game
