#pragma once
// The program's own speech plugin: PocketSphinx with a grammar of the activity's phrases as the
// recognizer, flite as the synthesizer, both working on threads of their own.
#include <functional>
#include <memory>

#include "engine/core/scene.h"
#include "game/speech/speech_plugin.h"

namespace game {

struct SphinxLibrary;
struct FliteLibrary;

/// Where the on-device plugin gets the recognizer's and the synthesizer's libraries: called on
/// its workers at the first recognition and the first sentence; nullptr means not available.
struct SpeechLibraries {
    std::function<const SphinxLibrary*()> sphinx;
    std::function<const FliteLibrary*()> flite;
    /// The system's libraries (SphinxLibrary::system(), FliteLibrary::system()).
    SpeechLibraries();
};

/// A new on-device plugin (what speechPlugin() is unless a test installs another). Its model
/// loads on its worker at the first grammar or recognition. Without a library the recognizer
/// gives no result and the synthesizer no sound, as with no on-device speech.
std::unique_ptr<SpeechPlugin> makeOnDeviceSpeechPlugin(SpeechLibraries libraries = {});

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
