#pragma once
// The program's sound output, opened once: SDL_mixer at 44.1 kHz 16-bit stereo, or the null
// backend that plays nothing and keeps each source's position on the engine clock (headless
// runs and tests). Until open() is called the null backend is in use. Game thread only.
#include <cstdint>

namespace engine {

enum class AudioBackendKind { Null, Mixer };

class AudioBackend {
  public:
    /// Opens `wanted`. If SDL_mixer cannot open, logs a warning and falls back to the null
    /// backend. Returns the backend now in use. Opening again first closes the current one.
    static AudioBackendKind open(AudioBackendKind wanted);
    /// Halts every channel and closes the mixer; the null backend is in use afterwards.
    static void close();
    static AudioBackendKind kind() { return kind_; }

    /// Player-facing: a mixer channel for one source, allocating more channels when all are
    /// taken. -1 with the null backend.
    static int acquireChannel();
    /// Player-facing: halts `channel` and gives it back. Ignores -1 and channels of a mixer that
    /// has since been closed (see generation()).
    static void releaseChannel(int channel, uint32_t generation);
    /// Changes each time the mixer opens or closes; a channel taken under another generation is
    /// no longer valid.
    static uint32_t generation() { return generation_; }
    /// Channels allocated in the mixer (0 with the null backend).
    static int allocatedChannels();

  private:
    static inline AudioBackendKind kind_ = AudioBackendKind::Null;
    static inline uint32_t generation_ = 1;
};

}  // namespace engine
