/*
 * Opens and closes the SDL_mixer output and hands out its channels. open() and close() set kind_
 * and raise generation_ when the mixer starts or ends, so a channel number from an earlier mixer
 * can be told apart. gTaken holds one flag per mixer channel and has to grow together with
 * Mix_AllocateChannels.
 */
#include "engine/audio/audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <vector>

#include "engine/audio/pcm_convert.h"
#include "engine/core/log.h"

namespace engine {

namespace {
std::vector<bool> gTaken;  // by mixer channel index
constexpr int kInitialChannels = 16;
}  // namespace

AudioBackendKind AudioBackend::open(AudioBackendKind wanted) {
    // Sets kind_ to Null, so the early returns below report the null backend.
    close();
    if (wanted == AudioBackendKind::Null) return kind_;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::warning(std::string("audio: no sound output, SDL audio failed: ") + SDL_GetError());
        SDL_ClearError();
        return kind_;
    }
    // The exact format is forced (no allowed changes): clips are decoded into it once and SDL
    // converts for the device if it must.
    if (Mix_OpenAudioDevice(kMixerRate, AUDIO_S16SYS, kMixerChannels, 1024, nullptr, 0) != 0) {
        log::warning(std::string("audio: no sound output, mixer failed: ") + Mix_GetError());
        SDL_ClearError();
        // Balances the SDL_InitSubSystem above, since SDL counts the uses of a subsystem.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return kind_;
    }
    Mix_AllocateChannels(kInitialChannels);
    gTaken.assign(kInitialChannels, false);
    kind_ = AudioBackendKind::Mixer;
    ++generation_;
    log::info(std::string("audio: mixer open at 44100 Hz on ") + SDL_GetCurrentAudioDriver());
    return kind_;
}

void AudioBackend::close() {
    if (kind_ != AudioBackendKind::Mixer) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gTaken.clear();
    kind_ = AudioBackendKind::Null;
    ++generation_;
}

int AudioBackend::acquireChannel() {
    if (kind_ != AudioBackendKind::Mixer) return -1;
    for (size_t i = 0; i < gTaken.size(); ++i) {
        if (!gTaken[i]) {
            gTaken[i] = true;
            return int(i);
        }
    }
    // All are taken: with 16 in use the mixer grows to 32 and channel 16 is returned.
    const int had = int(gTaken.size());
    Mix_AllocateChannels(had * 2);
    gTaken.resize(size_t(had) * 2, false);
    gTaken[size_t(had)] = true;
    return had;
}

void AudioBackend::releaseChannel(int channel, uint32_t generation) {
    // Without the generation check a late release could halt a channel that now belongs to another
    // source.
    if (channel < 0 || generation != generation_ || kind_ != AudioBackendKind::Mixer) return;
    if (size_t(channel) >= gTaken.size()) return;
    Mix_HaltChannel(channel);
    // Volume stays with the channel, so it is reset for the next owner.
    Mix_Volume(channel, MIX_MAX_VOLUME);
    gTaken[size_t(channel)] = false;
}

int AudioBackend::allocatedChannels() {
    // Passing -1 asks for the count without changing it.
    return kind_ == AudioBackendKind::Mixer ? Mix_AllocateChannels(-1) : 0;
}

}  // namespace engine
