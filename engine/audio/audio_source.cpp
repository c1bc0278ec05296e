#include "engine/audio/audio_source.h"

namespace engine {

// Builders set the clip after adding the component, so the first play waits for start().
void AudioSource::start() {
    started_ = true;
    if (playOnAwake && player_.clip()) player_.play();
}

void AudioSource::onEnable() {
    if (started_ && playOnAwake && player_.clip()) player_.play();
}

void AudioSource::onDisable() {
    player_.stop();
}

void AudioSource::onDestroy() {
    player_.stop();
}

}  // namespace engine
