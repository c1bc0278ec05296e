#pragma once
// The component that gives a scene object a sound: an AudioPlayer that stops when its object
// is switched off or destroyed. Game thread only.
#include <memory>

#include "engine/audio/audio_player.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource : public Component {
  public:
    const char* typeName() const override { return "AudioSource"; }

    /// Plays the clip (looping if loop is set) at start and each time the source is switched on
    /// again.
    bool playOnAwake = false;

    void setClip(std::shared_ptr<AudioClip> clip) { player_.setClip(std::move(clip)); }
    const std::shared_ptr<AudioClip>& clip() const { return player_.clip(); }
    /// See AudioPlayer: play from the start, pause/unPause holding the position, stop.
    void play() { player_.play(); }
    void pause() { player_.pause(); }
    void unPause() { player_.unPause(); }
    void stop() { player_.stop(); }
    bool isPlaying() const { return player_.isPlaying(); }
    /// Plays `clip` once over the main clip, at volume() * `volumeScale`.
    void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f) {
        player_.playOneShot(std::move(clip), volumeScale);
    }
    void setLoop(bool loop) { player_.setLoop(loop); }
    bool loop() const { return player_.loop(); }
    /// 0..1.
    void setVolume(float volume) { player_.setVolume(volume); }
    float volume() const { return player_.volume(); }
    void setMute(bool mute) { player_.setMute(mute); }
    bool mute() const { return player_.mute(); }
    /// Seconds into the main clip.
    double time() const { return player_.time(); }
    /// Effect, Voice (one at a time, queued) or Music (ducks under a voice); see AudioRole.
    void setRole(AudioRole role) { player_.setRole(role); }
    AudioRole role() const { return player_.role(); }
    /// A voice waiting for the one speaking to finish.
    bool isQueued() const { return player_.isQueued(); }
    AudioPlayer& player() { return player_; }

    void start() override;
    void update() override { player_.update(); }
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    AudioPlayer player_;
    bool started_ = false;
};

}  // namespace engine
