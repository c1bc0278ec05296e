#include "engine/audio/audio_source.h"

namespace engine {

void AudioSource::onEnable() {
    if (playOnAwake && player_.clip()) player_.play();
}

void AudioSource::onDisable() {
    player_.stop();
}

void AudioSource::onDestroy() {
    player_.stop();
}

}  // namespace engine
