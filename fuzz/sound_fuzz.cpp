// Question sounds as the media workers decode them (WAV, OGG or MP3 by content).
#include <cstddef>
#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "fuzz/scratch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::setStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto clip = engine::AudioClip::loadMemory(data, size, error, "sound.mp3");
    if (clip) {
        if (clip->channels() != 2 || clip->frequency() != 44100)
            fuzz::finding("a decoded sound is not in the mixer's format");
        // Touch the last sample so a clip shorter than it claims shows.
        if (clip->frames() > 0)
            (void)*(volatile const int16_t*)(clip->data() + clip->frames() * 2 - 1);
    } else if (error.empty()) {
        fuzz::finding("a sound that does not decode gave no reason");
    }
    return 0;
}
