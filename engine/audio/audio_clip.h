#pragma once
// A decoded sound, kept in the mixer's format (16-bit stereo, 44.1 kHz) so playing it costs no
// conversion. Decoding is safe on any thread; a clip is immutable once made and may be shared.
#include <SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
  public:
    /// Decodes a WAV, OGG (Vorbis) or MP3 file; the format is taken from the content, not the
    /// name. Null with `error` set when the file is missing, unreadable or not a sound. Any thread.
    static std::shared_ptr<AudioClip> loadFile(const std::string& path, std::string& error);
    /// Same as loadFile, from bytes in memory (copied as needed; `data` may be freed afterwards).
    static std::shared_ptr<AudioClip> loadMemory(const void* data, size_t size, std::string& error,
                                                 std::string name = {});
    /// A clip from one channel of float samples in -1..1 at `rateHz` (a microphone recording).
    static std::shared_ptr<AudioClip> fromSamples(const float* samples, size_t count, int rateHz,
                                                  std::string name = {});

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// Length in seconds.
    double length() const { return double(frames()) / frequency(); }
    /// Sample frames (one per channel pair).
    size_t frames() const { return samples_.size() / 2; }
    /// Always the mixer's rate, 44100 Hz.
    int frequency() const;
    /// Always 2: interleaved left, right.
    int channels() const { return 2; }
    /// Interleaved 16-bit samples, frames() * 2 of them.
    const int16_t* data() const { return samples_.data(); }
    /// The file or caller-given name, for log lines.
    const std::string& name() const { return name_; }

    /// Mixer-facing: the chunk SDL_mixer plays. It points into this clip's samples, so the
    /// clip must outlive every channel playing it (AudioPlayer holds it for that long).
    Mix_Chunk* chunk() { return &chunk_; }

  private:
    AudioClip(std::vector<int16_t> samples, std::string name);
    static bool decode(const uint8_t* p, size_t size, std::vector<int16_t>& samples,
                       std::string& error);
    std::vector<int16_t> samples_;
    std::string name_;
    Mix_Chunk chunk_{};
};

}  // namespace engine
