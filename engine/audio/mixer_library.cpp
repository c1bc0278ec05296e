// SDL_mixer is opened when the sound device is, once the first frame is on screen, instead of
// by the dynamic linker at program start: it brings a dozen libraries of its own (MIDI synths,
// tracker and codec libraries this program never uses) that cost milliseconds before `main`.
// These are the SDL_mixer calls the program makes; each forwards to the library, loaded on the
// first call. Without the library the sound device does not open (the null backend is used)
// and every other call is a harmless no-op, as with a closed mixer.
#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

#include "engine/platform/dynamic_library.h"

namespace {

const engine::DynamicLibrary& library() {
    static const engine::DynamicLibrary lib{"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"};
    return lib;
}

template <class Fn>
Fn resolve(const char* name) {
    return reinterpret_cast<Fn>(library().symbol(name));
}

}  // namespace

// Defines `name` with its SDL_mixer signature, forwarding to the library's own; `fallback` is
// what it gives when the library is missing.
#define KELIME_MIX_FORWARD(ret, name, params, args, fallback)          \
    extern "C" ret SDLCALL name params {                               \
        static const auto real = resolve<ret(SDLCALL*) params>(#name); \
        return real ? real args : fallback;                            \
    }

#define KELIME_MIX_FORWARD_VOID(name, params, args)                     \
    extern "C" void SDLCALL name params {                               \
        static const auto real = resolve<void(SDLCALL*) params>(#name); \
        if (real) real args;                                            \
    }

// Opening is where a missing library shows: it fails with a reason.
extern "C" int SDLCALL Mix_OpenAudioDevice(int frequency, Uint16 format, int channels,
                                           int chunksize, const char* device, int allowed_changes) {
    static const auto real =
        resolve<int(SDLCALL*)(int, Uint16, int, int, const char*, int)>("Mix_OpenAudioDevice");
    if (!real) {
        const auto& lib = library();
        const std::string why = lib.loaded() ? "it lacks Mix_OpenAudioDevice" : lib.error();
        return SDL_SetError("SDL_mixer (%s) cannot be loaded: %s", lib.name().c_str(), why.c_str());
    }
    return real(frequency, format, channels, chunksize, device, allowed_changes);
}

KELIME_MIX_FORWARD(int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
                   (frequency, format, channels, chunksize), -1)

KELIME_MIX_FORWARD(int, Mix_AllocateChannels, (int numchans), (numchans), 0)
KELIME_MIX_FORWARD(Mix_Chunk*, Mix_LoadWAV_RW, (SDL_RWops * src, int freesrc), (src, freesrc),
                   nullptr)
KELIME_MIX_FORWARD(Mix_Chunk*, Mix_LoadWAV, (const char* file), (file), nullptr)
KELIME_MIX_FORWARD_VOID(Mix_FreeChunk, (Mix_Chunk * chunk), (chunk))
KELIME_MIX_FORWARD(int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops),
                   (channel, chunk, loops), -1)
KELIME_MIX_FORWARD(int, Mix_PlayChannelTimed, (int channel, Mix_Chunk* chunk, int loops, int ticks),
                   (channel, chunk, loops, ticks), -1)
KELIME_MIX_FORWARD(int, Mix_Volume, (int channel, int volume), (channel, volume), 0)
KELIME_MIX_FORWARD(int, Mix_HaltChannel, (int channel), (channel), 0)
KELIME_MIX_FORWARD_VOID(Mix_Pause, (int channel), (channel))
KELIME_MIX_FORWARD_VOID(Mix_Resume, (int channel), (channel))
KELIME_MIX_FORWARD(int, Mix_Paused, (int channel), (channel), 0)
KELIME_MIX_FORWARD(int, Mix_Playing, (int channel), (channel), 0)
KELIME_MIX_FORWARD_VOID(Mix_CloseAudio, (void), ())
